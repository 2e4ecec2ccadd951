/*
 * Edits the head-tracking measurements in a working copy. onInit copies the settings into working_
 * and fills the five edit controls and the size labels. Each edit writes the typed number back
 * into working_, and the millimetre sizes are refreshed when the picture height changes. onOk
 * copies the five values into the settings and into the tracker. The handlers are registered only
 * when both settings and tracker are given; otherwise none of them runs.
 */
#include "app/WiimoteDialog.h"

#include <cmath>
#include <string>

#include "resources/WiimoteDialogTemplate.h"
#include "viewer/Decimal.h"

namespace plimbo {
namespace {

namespace ids = resources;

// Maps an edit control to its field in the given settings. Controls other than the five give null,
// which onEdit skips.
float* fieldFor(ViewerSettings& settings, int id) {
    switch (id) {
        case ids::kWiiPictureHeight:
            return &settings.wiiDisplayHeight;
        case ids::kWiiDistanceHeight:
            return &settings.wiiDistanceHeight;
        case ids::kWiiDistanceDepth:
            return &settings.wiiDistanceDepth;
        case ids::kWiiAngle:
            return &settings.wiiAngle;
        case ids::kWiiLedDistance:
            return &settings.wiiLedDistance;
        default:
            return nullptr;
    }
}

// Bound for the shown millimetre values, kept inside the range of a 32-bit integer.
constexpr float kLargestShown = 2.0e9f;

// The five controls that get onEdit; fieldFor covers the same set.
constexpr int kEditControls[] = {ids::kWiiPictureHeight, ids::kWiiDistanceHeight,
                                 ids::kWiiDistanceDepth, ids::kWiiAngle, ids::kWiiLedDistance};

}  // namespace

WiimoteDialog::WiimoteDialog(ViewerSettings* settings, WiiRemoteControlParamIF* tracker,
                             const DisplayGeometry* geometry)
    : Dialog(resources::kWiimoteDialog),
      settings_(settings),
      tracker_(tracker),
      geometry_(geometry) {
    // With either pointer missing, no handler is registered, since onInit and onOk dereference
    // them.
    if (settings_ == nullptr || tracker_ == nullptr) {
        return;
    }
    setInitHandler(&WiimoteDialog::onInit, this);
    for (const int id : kEditControls) {
        registerControl(static_cast<std::uint16_t>(id), &WiimoteDialog::onEdit, this);
    }
    registerControl(kIdOk, &WiimoteDialog::onOk, this);
}

void WiimoteDialog::onInit(platform::DialogWindow& dialog, void* user) {
    auto& self = *static_cast<WiimoteDialog*>(user);
    // The copy is taken at each opening, so values left behind by a Cancel do not carry over to
    // the next opening.
    self.working_ = *self.settings_;
    setItemNumber(dialog, ids::kWiiPictureHeight, self.working_.wiiDisplayHeight);
    setItemNumber(dialog, ids::kWiiDistanceHeight, self.working_.wiiDistanceHeight);
    setItemNumber(dialog, ids::kWiiDistanceDepth, self.working_.wiiDistanceDepth);
    setItemNumber(dialog, ids::kWiiAngle, self.working_.wiiAngle);
    setItemNumber(dialog, ids::kWiiLedDistance, self.working_.wiiLedDistance);
    self.fillSizes(dialog);
}

void WiimoteDialog::onEdit(platform::DialogWindow& dialog, std::uint32_t command, void* user) {
    auto& self = *static_cast<WiimoteDialog*>(user);
    const int id = platform::commandControl(command);
    if (float* field = fieldFor(self.working_, id)) {
        *field = static_cast<float>(getItemNumber(dialog, id));
    }
    // Only the picture height changes the millimetre sizes; the other four measurements leave the
    // labels as they are.
    if (id == ids::kWiiPictureHeight) {
        self.fillSizes(dialog);
    }
}

void WiimoteDialog::onOk(platform::DialogWindow& /*dialog*/, std::uint32_t /*command*/,
                         void* user) {
    auto& self = *static_cast<WiimoteDialog*>(user);
    // Only the five measurements go back: they are all the dialog edits, and
    // a value the program changed meanwhile (a mail count that arrived while
    // the dialog was open) must not be overwritten with the copy's.
    ViewerSettings& settings = *self.settings_;
    const ViewerSettings& working = self.working_;
    settings.wiiDisplayHeight = working.wiiDisplayHeight;
    settings.wiiDistanceHeight = working.wiiDistanceHeight;
    settings.wiiDistanceDepth = working.wiiDistanceDepth;
    settings.wiiAngle = working.wiiAngle;
    settings.wiiLedDistance = working.wiiLedDistance;
    // The tracker is given the values from the settings after the copy, so the two agree.
    self.tracker_->setHeightDisplay(settings.wiiDisplayHeight);
    self.tracker_->setDistanceLeds(settings.wiiLedDistance);
    self.tracker_->setDistanceHeight(settings.wiiDistanceHeight);
    self.tracker_->setDistanceDepth(settings.wiiDistanceDepth);
    self.tracker_->setAngle(settings.wiiAngle);
}

void WiimoteDialog::fillSizes(platform::DialogWindow& dialog) const {
    // Without geometry every size is 0, and the zero screen height then makes each millimetre
    // value 0 as well.
    const DisplayGeometry geometry =
        geometry_ != nullptr ? *geometry_ : DisplayGeometry{0, 0, 0, 0};
    const float pictureHeight = working_.wiiDisplayHeight;
    // Millimetres per pixel follow from the picture's height; a screen of no
    // height (unknown) shows 0 instead of dividing by it.
    const auto millimetres = [&](std::int32_t pixels) {
        if (geometry.screenHeight == 0) {
            return 0.0f;
        }
        // Example: a 300 mm picture on a screen 1200 pixels high gives 0.25 mm per pixel. A screen
        // 1600 pixels wide then shows 400 mm, and a window 400 pixels high shows 100 mm.
        const float value =
            static_cast<float>(pixels) * pictureHeight / static_cast<float>(geometry.screenHeight);
        // formatDecimal writes the whole part as a 32-bit integer; an absurd
        // typed height must not push it past that range.
        return std::fmax(-kLargestShown, std::fmin(kLargestShown, value));
    };
    // Pixel counts are shown as plain integers; only the millimetre values go through
    // formatDecimal.
    dialog.setItemText(ids::kWiiScreenWidthPixels, std::to_string(geometry.screenWidth));
    dialog.setItemText(ids::kWiiScreenHeightPixels, std::to_string(geometry.screenHeight));
    dialog.setItemText(ids::kWiiPictureWidth, formatDecimal(millimetres(geometry.screenWidth)));
    dialog.setItemText(ids::kWiiWindowWidthPixels, std::to_string(geometry.windowWidth));
    dialog.setItemText(ids::kWiiWindowHeightPixels, std::to_string(geometry.windowHeight));
    dialog.setItemText(ids::kWiiWindowWidthMm, formatDecimal(millimetres(geometry.windowWidth)));
    dialog.setItemText(ids::kWiiWindowHeightMm, formatDecimal(millimetres(geometry.windowHeight)));
}

}  // namespace plimbo
