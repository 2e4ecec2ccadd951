// A viewer over a renderer's scene state, as the program's viewer is: the
// data-file load writes the model, the action table, the view control and
// the view translation of the scene it renders. The parts a headless test
// has no use for (balloon, head tracker, feed reader) abort with a message
// when asked for.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "render/SceneState.h"
#include "sound/SoundBank.h"
#include "viewer/PlimboViewerIF.h"

namespace plimbo::test {

// Model, animation manager, view control, view translation and rotations are forwarded to the
// scene passed in, so whatever a load writes through this interface lands in the state the
// renderer draws. Settings, window position, display geometry, sounds, messages and load progress
// live in the viewer's own members.
class SceneViewer final : public PlimboViewerIF {
  public:
    // Holds a reference only, so the scene must outlive the viewer.
    explicit SceneViewer(SceneState& scene) : scene_(scene) {}

    // Neither an instance nor a main window exists headlessly; callers get null.
    InstanceHandle instanceHandle() const override { return nullptr; }
    platform::WindowHandle* mainWindow() const override { return nullptr; }
    // missing is [[noreturn]], so these accessors need no return statement and never hand back a
    // reference.
    WiiRemoteControl& headTracker() override { missing("head tracker"); }
    const WiiRemoteControl& headTracker() const override { missing("head tracker"); }
    CTextMessageWin& balloon() override { missing("balloon"); }
    ViewerSettings& settings() override { return settings_; }
    const ViewerSettings& settings() const override { return settings_; }
    bool isMenuOpen() const override { return false; }
    WindowPosition& windowPosition() override { return position_; }
    DisplayGeometry& displayGeometry() override { return geometry_; }
    const DisplayGeometry& displayGeometry() const override { return geometry_; }
    ViewControl& viewControl() override { return scene_.viewControl; }
    const ViewControl& viewControl() const override { return scene_.viewControl; }
    const std::string& pendingMessage() const override { return pending_; }
    void setPendingMessage(const std::string& text) override { pending_ = text; }
    void clearPendingMessage() override { pending_.clear(); }
    std::int32_t pendingMessageSeconds() const override { return pendingSeconds_; }
    void setPendingMessageSeconds(std::int32_t seconds) override { pendingSeconds_ = seconds; }
    std::uint32_t messageExpiry() const override { return expiry_; }
    void setMessageExpiry(std::uint32_t stampMs) override { expiry_ = stampMs; }
    // Starts true, so the viewer reports a load in progress until something calls
    // setLoading(false).
    bool isLoading() const override { return loading_; }
    void setLoading(bool value) override { loading_ = value; }
    std::int32_t loadProgress() const override { return progress_; }
    void setLoadProgress(std::int32_t percent) override { progress_ = percent; }
    CharacterModel& characterModel() override { return scene_.model; }
    const CharacterModel& characterModel() const override { return scene_.model; }
    AnimationManager& animationManager() override { return scene_.animation; }
    const AnimationManager& animationManager() const override { return scene_.animation; }
    SoundBank& soundSlots() override { return sounds_; }
    const SoundBank& soundSlots() const override { return sounds_; }
    MyDropTarget* dropTarget() const override { return drop_; }
    MyDropTarget*& dropTarget() override { return drop_; }
    MyInternetClass& feedReader() override { missing("feed reader"); }
    const MyInternetClass& feedReader() const override { missing("feed reader"); }
    const std::string& feedUrl() const override { return feed_; }
    void setFeedUrl(const std::string& url) override { feed_ = url; }
    // Returns the scene's own translation, so a caller may change it in place as well as through
    // setViewTranslation.
    ViewTranslation& viewTranslation() override { return scene_.viewTranslation; }
    void setViewTranslation(const ViewTranslation& value) override {
        scene_.viewTranslation = value;
    }
    // These read and write the scene's rotX and rotY directly, in degrees.
    float rotationX() const override { return scene_.rotX; }
    float rotationY() const override { return scene_.rotY; }
    void setRotationX(float degrees) override { scene_.rotX = degrees; }
    void setRotationY(float degrees) override { scene_.rotY = degrees; }

    // Not part of the interface: lets a test read the display geometry a load wrote through
    // displayGeometry().
    const DisplayGeometry& geometry() const { return geometry_; }

  private:
    // Ends the whole test process rather than throwing, so a load that reaches one of these parts
    // stops the run with the part's name on stderr.
    [[noreturn]] static void missing(const char* part) {
        std::fprintf(stderr, "SceneViewer: a headless load asked for the %s\n", part);
        std::abort();
    }

    SceneState& scene_;
    ViewerSettings settings_;
    WindowPosition position_;
    DisplayGeometry geometry_;
    SoundBank sounds_;  // no device: nothing is played
    std::string pending_;
    std::int32_t pendingSeconds_ = 0;
    std::uint32_t expiry_ = 0;
    bool loading_ = true;
    std::int32_t progress_ = 0;
    // The non-const dropTarget returns this pointer by reference, so a caller can set it through
    // the interface.
    MyDropTarget* drop_ = nullptr;
    std::string feed_;
};

}  // namespace plimbo::test
