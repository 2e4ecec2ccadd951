/*
 * Wires the tray and developer menus to the viewer. Each handler is a free function registered
 * under a command identifier. It receives the identifier, the item's check state before the click
 * and the viewer as an untyped pointer. registerCommands installs the fixed items.
 * buildRunTimeSubmenus and refreshDisplaySizeItems add the anti-aliasing and display-size entries
 * at tray positions 7 and 8. The developer menu is loaded again, with the equipment tree, each
 * time it opens. A chosen identifier goes to the tray menu first and to the developer menu only
 * when the tray menu does not take it. Size and anti-aliasing handlers only record the new setting
 * and request a restart.
 */
#include "app/ViewerCommands.h"

#include <cassert>
#include <cmath>
#include <optional>
#include <string>

#include "app/PlimboViewer.h"
#include "app/SettingsStore.h"
#include "app/StartupShortcut.h"
#include "platform/PopupMenus.h"
#include "scene/CharacterModel.h"
#include "scene/EquipmentCategory.h"
#include "sound/SoundBank.h"
#include "xml/CodePageConversion.h"

namespace plimbo {
namespace {

PlimboViewer& viewerOf(void* user) {
    // The assert holds because every registration in this file passes the viewer's address.
    assert(user != nullptr);
    return *static_cast<PlimboViewer*>(user);
}

platform::WindowHandle* owner(PlimboViewer& viewer) {
    return viewer.window.get();
}

int currentSoundSlot(const PlimboViewer& viewer) {
    return viewer.sceneState.animation.soundSlot;
}

void onAbout(std::uint16_t, bool, void* user) {
    PlimboViewer& viewer = viewerOf(user);
    platform::MessageBoxRequest box;
    box.owner = owner(viewer);
    box.text = kAboutText;
    box.caption = kAboutCaption;
    viewer.services.platform.messageBox.show(box);
}

void onStopTime(std::uint16_t id, bool wasChecked, void* user) {
    PlimboViewer& viewer = viewerOf(user);
    // The handler gets the state before the click, so the new state is its inverse, and the check
    // mark is set by hand.
    const bool stopped = !wasChecked;
    viewer.trayMenu.setChecked(id, stopped);
    viewer.sceneState.viewControl.playing = !stopped;
    viewer.stopTime(stopped);
}

void onQuiet(std::uint16_t id, bool wasChecked, void* user) {
    PlimboViewer& viewer = viewerOf(user);
    const bool quiet = !wasChecked;
    // The setting and the check mark change even when the current slot has no sound loaded.
    viewer.settings_.quiet = quiet;
    viewer.trayMenu.setChecked(id, quiet);
    const int slot = currentSoundSlot(viewer);
    if (!isSoundLoaded(slot, viewer.soundBank)) {
        return;
    }
    // Both ways the sound starts over: from the beginning when it may be
    // heard again, rewound when it falls silent.
    if (quiet) {
        stopSound(slot, viewer.soundBank);
    } else {
        playSound(slot, viewer.soundBank);
    }
}

void onTopMost(std::uint16_t id, bool wasChecked, void* user) {
    PlimboViewer& viewer = viewerOf(user);
    viewer.settings_.topMost = !wasChecked;
    if (viewer.window) {
        // Without a window only the setting changes.
        viewer.window->setStaysOnTop(viewer.settings_.topMost);
    }
    viewer.trayMenu.setChecked(id, viewer.settings_.topMost);
}

void onTranslucent(std::uint16_t id, bool wasChecked, void* user) {
    PlimboViewer& viewer = viewerOf(user);
    viewer.settings_.translucent = !wasChecked;
    viewer.trayMenu.setChecked(id, viewer.settings_.translucent);
    // The renderer presents with the new constant alpha at once.
    viewer.mouseState.refresh = true;
    viewer.renderFrame();
}

void onMouseChase(std::uint16_t id, bool wasChecked, void* user) {
    PlimboViewer& viewer = viewerOf(user);
    viewer.settings_.mouseChase = !wasChecked;
    viewer.trayMenu.setChecked(id, viewer.settings_.mouseChase);
}

// The new window appears where the current one is.
void restartAtSamePlace(PlimboViewer& viewer) {
    // The position comes from windowPosition_, the last position the viewer recorded, not from
    // asking the window.
    viewer.settings_.winX = viewer.windowPosition_.x;
    viewer.settings_.winY = viewer.windowPosition_.y;
    // This only requests the restart; the current pass ends and the next one builds the new
    // window.
    viewer.runState = RunState::Restart;
}

void onAntialiasMode(std::uint16_t id, bool, void* user) {
    PlimboViewer& viewer = viewerOf(user);
    // The subtraction happens in int and can go negative. The id < base test runs first and
    // rejects that case before j is used. For example, base + 2 gives j 2, the third mode.
    const std::size_t j = static_cast<std::size_t>(id - command::kAntialiasBase);
    if (id < command::kAntialiasBase || j >= viewer.antialiasModes.size() ||
        viewer.antialiasModes[j].pixelFormat == viewer.selectedPixelFormat) {
        return;
    }
    // The setting keeps the mode's sample count, not its pixel format.
    viewer.settings_.antialiasSamples = viewer.antialiasModes[j].samples;
    restartAtSamePlace(viewer);
}

void onDisplaySize(std::uint16_t id, bool, void* user) {
    PlimboViewer& viewer = viewerOf(user);
    const std::size_t j = static_cast<std::size_t>(id - command::kDisplaySizeBase);
    if (id < command::kDisplaySizeBase || j >= viewer.displaySizes.size() ||
        std::fabs(viewer.displaySizes[j].scale - viewer.scale) < 1e-6f) {
        return;
    }
    // The factor is tenths of the scale, so scale 1.5 gives 15. The cast truncates, so scale 1.25
    // stores 12.
    viewer.settings_.sizeFactor = static_cast<std::int32_t>(viewer.displaySizes[j].scale * 10.0f);
    restartAtSamePlace(viewer);
}

void onHeadTracking(std::uint16_t id, bool wasChecked, void* user) {
    PlimboViewer& viewer = viewerOf(user);
    bool tracking = false;
    // Unchecking always disconnects. Checking tries to connect, and if the connection fails the
    // item stays unchecked and the setting false.
    if (wasChecked) {
        viewer.headTracker_.disconnect();
    } else {
        tracking = viewer.headTracker_.connectOrWarn(viewer.services.platform.messageBox);
    }
    viewer.settings_.headTracking = tracking;
    viewer.trayMenu.setChecked(id, tracking);
}

void onHeadTrackingSettings(std::uint16_t, bool, void* user) {
    PlimboViewer& viewer = viewerOf(user);
    // With no dialog service the command does nothing.
    if (viewer.services.dialogs != nullptr) {
        viewer.wiimoteDialog.runModal(*viewer.services.dialogs, owner(viewer));
    }
}

void onStartupShortcut(std::uint16_t, bool, void* user) {
    PlimboViewer& viewer = viewerOf(user);
    // With no autostart service the command does nothing, and the toggle's result is ignored.
    if (viewer.services.autostart != nullptr) {
        toggleStartupShortcut(viewer.dataFilePath, *viewer.services.autostart,
                              viewer.services.platform.messageBox);
    }
}

void onSaveSettings(std::uint16_t, bool, void* user) {
    PlimboViewer& viewer = viewerOf(user);
    // The saved flags come from the tray menu's check marks, not from the settings fields.
    const CommandMenu& menu = viewer.trayMenu;
    SaveInputs inputs;
    inputs.mouseChaseChecked = menu.isChecked(command::kMouseChase);
    inputs.headTrackingChecked = menu.isChecked(command::kHeadTracking);
    inputs.translucentChecked = menu.isChecked(command::kTranslucent);
    inputs.topMostChecked = menu.isChecked(command::kTopMost);
    inputs.quietChecked = menu.isChecked(command::kQuiet);
    inputs.noConnectChecked = menu.isChecked(command::kNoConnect);
    // With a window, its frame's top-left corner is saved; without one, the last recorded position
    // is used.
    if (viewer.window) {
        const platform::WindowRect frame = viewer.window->frameRect();
        inputs.windowLeft = frame.left;
        inputs.windowTop = frame.top;
    } else {
        inputs.windowLeft = viewer.windowPosition_.x;
        inputs.windowTop = viewer.windowPosition_.y;
    }
    inputs.rotX = viewer.sceneState.rotX;
    inputs.rotY = viewer.sceneState.rotY;
    saveSettingsCommand(viewer.settings_, inputs, viewer.services.settingsRegistry,
                        viewer.services.platform.messageBox, owner(viewer));
}

void onDeleteSettings(std::uint16_t, bool, void* user) {
    PlimboViewer& viewer = viewerOf(user);
    deleteSettingsCommand(viewer.services.settingsRegistry, viewer.services.platform.messageBox,
                          owner(viewer));
}

void onQuit(std::uint16_t, bool, void* user) {
    // This only marks the run state; the main loop acts on it after the handler returns.
    viewerOf(user).runState = RunState::Quit;
}

void onConnectNow(std::uint16_t, bool, void* user) {
    PlimboViewer& viewer = viewerOf(user);
    // Downloaded off the main thread like the start-up fetch, so the
    // character keeps moving; the result is applied between frames.
    if (!viewer.feedUrl().empty()) {
        viewer.feedDownloader.request(viewer.feedUrl(), FeedVariant::kStandard);
    }
}

void onPlay(std::uint16_t, bool, void* user) {
    PlimboViewer& viewer = viewerOf(user);
    // The clock resumes only when the animation was stopped, so a second Play does not shift its
    // time.
    if (!viewer.sceneState.viewControl.playing) {
        // Time goes on from the frame on screen, not from where the clock
        // would have run meanwhile.
        viewer.sceneState.animation.resumeClock(viewer.services.platform.clock.nowMs());
    }
    viewer.sceneState.viewControl.playing = true;
    if (!viewer.settings_.quiet) {
        // Sound resumes only when quiet mode is off.
        resumeSound(currentSoundSlot(viewer), viewer.soundBank);
    }
}

void onStop(std::uint16_t, bool, void* user) {
    PlimboViewer& viewer = viewerOf(user);
    // Unlike onStopTime, this changes no check mark and does not call stopTime.
    viewer.sceneState.viewControl.playing = false;
    if (!viewer.settings_.quiet) {
        pauseSound(currentSoundSlot(viewer), viewer.soundBank);
    }
}

void onFrameRate(std::uint16_t id, bool, void* user) {
    PlimboViewer& viewer = viewerOf(user);
    // The identifier is remembered so the next opening of the developer menu checks it again. Only
    // kFrameRateTable.size() identifiers are registered, so the offset always indexes the table.
    viewer.frameRateCommand = id;
    viewer.setFrameRate(static_cast<std::size_t>(id - command::kFrameRateBase));
}

void onEquipmentItem(std::uint16_t id, bool, void* user) {
    PlimboViewer& viewer = viewerOf(user);
    CharacterModel& model = viewer.sceneState.model;
    // The identifier must fall within the root's item count before findItem searches for it.
    if (!model.equipmentRoot || id < command::kEquipmentBase ||
        static_cast<std::size_t>(id - command::kEquipmentBase) >=
            model.equipmentRoot->countItems()) {
        return;
    }
    EquipmentItem* item = model.equipmentRoot->findItem(id);
    assert(item != nullptr && "pItem");
    if (item == nullptr) {
        return;
    }
    EquipmentCategory* parent = item->parent;
    assert(parent != nullptr && "pParent");
    if (parent == nullptr) {
        return;
    }
    // The item is selected by name inside its own category, then the model applies the changed
    // equipment.
    parent->select(item->name);
    model.applyEquipment();
}

std::string displayText(const std::string& cp932) {
    // Equipment names are stored in Shift JIS and converted to UTF-8 for display in the menu.
    return codePageToUtf8(kCodePageShiftJis, cp932);
}

}  // namespace

void registerCommands(PlimboViewer& viewer) {
    CommandMenu& tray = viewer.trayMenu;
    void* user = &viewer;
    // Every handler receives the same viewer pointer as its user data.
    tray.registerCommand(command::kDeleteSettings, &onDeleteSettings, user);
    tray.registerCommand(command::kSaveSettings, &onSaveSettings, user);
    tray.registerCommand(command::kMouseChase, &onMouseChase, user);
    tray.registerCommand(command::kHeadTracking, &onHeadTracking, user);
    tray.registerCommand(command::kTranslucent, &onTranslucent, user);
    tray.registerCommand(command::kTopMost, &onTopMost, user);
    tray.registerCommand(command::kStopTime, &onStopTime, user);
    tray.registerCommand(command::kStartupShortcut, &onStartupShortcut, user);
    tray.registerCommand(command::kAbout, &onAbout, user);
    tray.registerCommand(command::kQuiet, &onQuiet, user);
    tray.registerCommand(command::kHeadTrackingSettings, &onHeadTrackingSettings, user);
    tray.registerCommand(command::kQuit, &onQuit, user);

    CommandMenu& developer = viewer.developerMenu;
    developer.registerCommand(command::kPlay, &onPlay, user);
    developer.registerCommand(command::kStop, &onStop, user);
    // One identifier per frame-rate table entry, counting up from kFrameRateBase.
    for (std::uint16_t k = 0; k < PlimboViewer::kFrameRateTable.size(); ++k) {
        developer.registerCommand(static_cast<std::uint16_t>(command::kFrameRateBase + k),
                                  &onFrameRate, user);
    }
}

void addConnectNowItem(PlimboViewer& viewer) {
    if (viewer.feedUrl().empty()) {
        return;
    }
    // The command is registered even when submenuAt finds no popup, so dispatching it still works.
    if (std::vector<platform::MenuItem>* popup = viewer.trayMenu.submenuAt({})) {
        CommandMenu::insertItem(*popup, command::kConnectNow, kConnectNowText);
    }
    viewer.trayMenu.registerCommand(command::kConnectNow, &onConnectNow, &viewer);
}

namespace {
// The display-size entries after the resource's first one, with their
// commands and the current scale's check mark.
void buildDisplaySizeItems(PlimboViewer& viewer);
}  // namespace

void buildRunTimeSubmenus(PlimboViewer& viewer) {
    CommandMenu& tray = viewer.trayMenu;
    void* user = &viewer;
    // Index 7 of the tray menu holds the anti-aliasing submenu. Its first entry comes from the
    // resource, so insertion starts at j = 1 while registration covers j = 0.
    constexpr std::size_t kAntialiasPath[] = {7};

    const std::vector<AntialiasMode>& modes = viewer.antialiasModes;
    // Identifiers stay within the 100 the submenu has room for.
    const std::size_t modeCount = std::min<std::size_t>(modes.size(), 100);
    for (std::size_t j = 1; j < modeCount; ++j) {
        tray.insertItemAt(kAntialiasPath, static_cast<int>(command::kAntialiasBase + j),
                          modes[j].name);
    }
    for (std::size_t j = 0; j < modeCount; ++j) {
        const auto id = static_cast<std::uint16_t>(command::kAntialiasBase + j);
        tray.registerCommand(id, &onAntialiasMode, user);
        // Every mode is registered, but only the one whose pixel format is in use gets the check
        // mark.
        if (modes[j].pixelFormat == viewer.selectedPixelFormat) {
            tray.setChecked(id, true);
        }
    }

    buildDisplaySizeItems(viewer);
}

void refreshDisplaySizeItems(PlimboViewer& viewer) {
    constexpr std::size_t kDisplaySizePath[] = {8};
    std::vector<platform::MenuItem>* submenu = viewer.trayMenu.submenuAt(kDisplaySizePath);
    if (submenu == nullptr) {
        return;
    }
    // The first entry is the resource's own item; the others were added.
    std::erase_if(*submenu, [](const platform::MenuItem& item) {
        return item.kind == platform::MenuItem::Kind::Command &&
               item.id > command::kDisplaySizeBase && item.id < command::kDisplaySizeBase + 100;
    });
    // The erase kept the first entry, so its old mark is cleared here; buildDisplaySizeItems sets
    // the marks again.
    viewer.trayMenu.setChecked(command::kDisplaySizeBase, false);
    if (viewer.displaySizes.size() == 1) {
        // The one entry is the fit entry, with the monitor's numbers.
        viewer.trayMenu.setItemText(command::kDisplaySizeBase, viewer.displaySizes[0].label);
    }
    buildDisplaySizeItems(viewer);
}

namespace {

void buildDisplaySizeItems(PlimboViewer& viewer) {
    CommandMenu& tray = viewer.trayMenu;
    void* user = &viewer;
    constexpr std::size_t kDisplaySizePath[] = {8};
    const std::vector<DisplaySize>& sizes = viewer.displaySizes;
    const std::size_t sizeCount = std::min<std::size_t>(sizes.size(), 100);
    // With a single size nothing is inserted and the first entry keeps its text.
    if (sizeCount > 1) {
        tray.setItemText(command::kDisplaySizeBase, sizes[0].label);
        for (std::size_t j = 1; j < sizeCount; ++j) {
            tray.insertItemAt(kDisplaySizePath, static_cast<int>(command::kDisplaySizeBase + j),
                              sizes[j].label);
        }
    }
    for (std::size_t j = 0; j < sizeCount; ++j) {
        const auto id = static_cast<std::uint16_t>(command::kDisplaySizeBase + j);
        tray.registerCommand(id, &onDisplaySize, user);
        // Every entry whose scale matches the current one within 1e-6 is checked.
        if (std::fabs(viewer.scale - sizes[j].scale) < 1e-6f) {
            tray.setChecked(id, true);
        }
    }
}

}  // namespace

std::int32_t buildEquipmentMenu(PlimboViewer& viewer, const std::vector<std::size_t>& path,
                                EquipmentCategory& category, std::int32_t nextIndex) {
    CommandMenu& menu = viewer.developerMenu;
    // Depth first over the tree without recursion: each level remembers its
    // category, its menu path and the next child to visit.
    struct Level {
        EquipmentCategory* category;
        std::vector<std::size_t> path;
        std::size_t next;
    };
    // The walk starts at the given category, placed at the given menu path.
    std::vector<Level> stack{{&category, path, 0}};
    while (!stack.empty()) {
        Level& level = stack.back();
        // A level whose children are all visited is popped, which resumes its parent.
        if (level.next >= level.category->numEquipments()) {
            stack.pop_back();
            continue;
        }
        const std::size_t i = level.next++;
        EquipmentBase* child = level.category->child(i);
        if (auto* item = dynamic_cast<EquipmentItem*>(child)) {
            const std::int32_t id = command::kEquipmentBase + nextIndex;
            // Identifiers above 0xFFFF do not fit the 16-bit command type. Such items are skipped
            // without advancing nextIndex.
            if (id > 0xFFFF) {
                continue;
            }
            item->identifier = id;
            menu.insertItemAt(level.path, id, displayText(item->name));
            menu.registerCommand(static_cast<std::uint16_t>(id), &onEquipmentItem, &viewer);
            // Items named in the category's selection are checked.
            if (level.category->selected.contains(item->name)) {
                menu.setChecked(id, true);
            }
            ++nextIndex;
        } else if (auto* sub = dynamic_cast<EquipmentCategory*>(child)) {
            // A subcategory whose path is already kMaxEquipmentMenuDepth long gets no submenu, and
            // none of its items appear.
            if (level.path.size() >= kMaxEquipmentMenuDepth) {
                continue;
            }
            // The submenu goes at the child's own index i within the current level.
            menu.insertSubmenuAt(level.path, i, displayText(sub->name));
            std::vector<std::size_t> subPath = level.path;
            subPath.push_back(i);
            stack.push_back({sub, std::move(subPath), 0});
        }
    }
    // Returns the next unused index, so numbering can go on from there.
    return nextIndex;
}

void dispatchMenuCommand(PlimboViewer& viewer, int id) {
    // Identifiers outside the 16-bit command range are ignored.
    if (id < 0 || id > 0xFFFF) {
        return;
    }
    const auto command = static_cast<std::uint16_t>(id);
    // An identifier the tray menu does not handle is offered to the developer menu.
    if (!viewer.trayMenu.dispatchCommand(command)) {
        viewer.developerMenu.dispatchCommand(command);
    }
}

namespace {

std::optional<int> track(PlimboViewer& viewer, const CommandMenu& menu, platform::ScreenPoint at) {
    // Without a popup service or a loaded popup nothing is shown and nothing is chosen.
    if (viewer.services.popupMenus == nullptr || menu.popup() == nullptr) {
        return std::nullopt;
    }
    // The balloon and the random actions hold back while a menu is open.
    viewer.menuOpen = true;
    // menuOpen is true only for the duration of this call; nullopt means nothing was chosen.
    const std::optional<int> chosen =
        viewer.services.popupMenus->track(*menu.popup(), at, owner(viewer));
    viewer.menuOpen = false;
    return chosen;
}

}  // namespace

void openDeveloperMenu(PlimboViewer& viewer, platform::ScreenPoint at) {
    CommandMenu& menu = viewer.developerMenu;
    // The menu is loaded on each opening and destroyed afterwards, so the equipment submenu and
    // check marks are rebuilt every time.
    if (!menu.loadMenu()) {
        return;
    }
    // The remembered frame-rate item is checked again in the freshly loaded menu.
    menu.setChecked(viewer.frameRateCommand, true);
    CharacterModel& model = viewer.sceneState.model;
    if (model.equipmentRoot) {
        // The equipment tree becomes a submenu at top-level position 3, with its items numbered
        // from index 0.
        constexpr std::size_t kEquipmentPosition = 3;
        menu.insertSubmenuAt({}, kEquipmentPosition, displayText(model.equipmentRoot->name));
        buildEquipmentMenu(viewer, {kEquipmentPosition}, *model.equipmentRoot, 0);
    }
    const std::optional<int> chosen = track(viewer, menu, at);
    // The menu is gone before its command runs, as with a posted command.
    menu.destroyMenu();
    if (chosen) {
        dispatchMenuCommand(viewer, *chosen);
    }
}

void openTrayMenu(PlimboViewer& viewer, platform::ScreenPoint at) {
    if (viewer.window) {
        // The character window is raised before the menu opens.
        viewer.window->raise();
    }
    // Without a compositing manager translucency cannot show: the item says
    // so by being unavailable, and is available again once one runs.
    viewer.trayMenu.setEnabled(command::kTranslucent,
                               !viewer.window || viewer.window->showsTranslucency());
    const std::optional<int> chosen = track(viewer, viewer.trayMenu, at);
    if (chosen) {
        dispatchMenuCommand(viewer, *chosen);
    }
}

}  // namespace plimbo
