/*
 * Runs the viewer from start to end. startUp does the one-time work, loading the character,
 * settings, sound and messages. runViewer then repeats runWindowBuildPass until the run state is
 * Quit. Each pass builds a window, runs the main loop and tears the window down. A pass resets
 * runState to Running, so what the main loop leaves there decides whether another pass follows.
 * The drop target and the display mode are set up and undone by paired helpers.
 */
#include "app/RunViewer.h"

#include <algorithm>

#include "app/CharacterMonitor.h"
#include "app/DisplaySizes.h"
#include "app/MainLoop.h"
#include "app/MainWindowPlacement.h"
#include "app/MyDropTarget.h"
#include "app/PlimboViewer.h"
#include "app/SettingsCheck.h"
#include "app/SettingsStore.h"
#include "app/ViewerCommands.h"
#include "app/ViewerTray.h"
#include "data/DataFileReader.h"
#include "grammar/CharacterLoad.h"
#include "platform/CharacterFileName.h"
#include "platform/DebugLog.h"
#include "platform/DisplayMode.h"
#include "platform/MailSocket.h"
#include "platform/MainWindowFactory.h"
#include "render/RenderContext.h"
#include "render/context/PixelFormatProbe.h"
#include "xml/MyInternetClass2.h"

namespace plimbo {
namespace {

// A top-most error box for the failures that end start-up or a build.
void showFatal(PlimboViewer& viewer, const char* text) {
    platform::MessageBoxRequest box;
    box.text = text;
    box.caption = "ERROR";
    box.topMost = true;
    viewer.services.platform.messageBox.show(box);
}

void openSound(PlimboViewer& viewer) {
    if (viewer.services.audioOutput == nullptr) {
        return;
    }
    // No device is no error: the character is silent then.
    if (openSoundDevice(viewer.soundBank, *viewer.services.audioOutput) ==
        platform::AudioOpenResult::SetupFailed) {
        platform::MessageBoxRequest box;
        box.text = kSoundSetupMessage;
        box.caption = kSoundSetupCaption;
        viewer.services.platform.messageBox.show(box);
    }
}

bool loadWithProgress(PlimboViewer& viewer, const std::string& path) {
    bool loaded = false;
    // The load is the first function and the second is polled for the progress state. loaded is
    // captured by reference, so it holds the load's result once runWhile returns.
    viewer.services.platform.startupProgress.runWhile(
        [&] {
            DataFileReader reader;
            loaded = loadCharacterData(reader, path, viewer, viewer.services.platform.messageBox);
        },
        [&] {
            return platform::ProgressState{viewer.isLoading(), viewer.loadProgress()};
        });
    return loaded;
}

void readMessageXml(PlimboViewer& viewer) {
    MyInternetClass2 reader;
    reader.clearBuffer();
    // A missing file is normal: the tree stays empty.
    reader.readFile(platform::findCharacterFile("message.xml"));
    MyXML& tree = viewer.sceneState.animation.messageTree;
    // The tree is dumped only after a successful parse and with debug output on.
    if (reader.parseInto(&tree) && platform::debugEnabled()) {
        tree.dump(stderr);
    }
}

// The last mode whose samples are not above the setting; with none, the
// previous choice stays.
void chooseAntialiasMode(PlimboViewer& viewer) {
    // Walking from the end picks the last mode that fits. Modes with 0, 2, 4 and 8 samples and a
    // setting of 4 select the 4-sample mode's pixel format.
    for (auto mode = viewer.antialiasModes.rbegin(); mode != viewer.antialiasModes.rend(); ++mode) {
        if (mode->samples <= viewer.settings_.antialiasSamples) {
            viewer.selectedPixelFormat = mode->pixelFormat;
            return;
        }
    }
}

// Dropped text reaches the feed download through the window's drop target.
void registerDropTarget(PlimboViewer& viewer) {
    viewer.dropTargetOwner = std::make_unique<MyDropTarget>(viewer.window.get());
    // The viewer is the callback's user pointer, so onTextDropped can reach its feed download.
    viewer.dropTargetOwner->setCallback(&onTextDropped, &viewer);
    // dropTarget() returns a reference to the pointer, so this sets dropTarget_.
    viewer.dropTarget() = viewer.dropTargetOwner.get();
}

void releaseDropTarget(PlimboViewer& viewer) {
    // The pointer is cleared before the object is freed, so it never refers to freed storage.
    viewer.dropTarget() = nullptr;
    viewer.dropTargetOwner.reset();
}

// A full-screen start switches the screen to the window's size, only when
// the screen has a mode of exactly that size; otherwise nothing changes.
void changeDisplayMode(PlimboViewer& viewer) {
    platform::DisplayModes* modes = viewer.services.displayModes;
    if (modes != nullptr) {
        // The flag records whether switchTo changed the mode, so restoreDisplayMode undoes only a
        // real change.
        viewer.displayModeChanged =
            modes->switchTo(viewer.geometry.windowWidth, viewer.geometry.windowHeight);
    }
}

void restoreDisplayMode(PlimboViewer& viewer) {
    if (viewer.displayModeChanged && viewer.services.displayModes != nullptr) {
        viewer.services.displayModes->restore();
    }
    // Cleared even when nothing was restored, ready for the next build.
    viewer.displayModeChanged = false;
}

// The check marks of the tray menu that follow the settings.
void checkSettingItems(PlimboViewer& viewer) {
    CommandMenu& tray = viewer.trayMenu;
    const ViewerSettings& settings = viewer.settings_;
    tray.setChecked(command::kQuiet, settings.quiet);
    tray.setChecked(command::kMouseChase, settings.mouseChase);
    tray.setChecked(command::kHeadTracking, settings.headTracking);
    tray.setChecked(command::kTranslucent, settings.translucent);
    tray.setChecked(command::kTopMost, settings.topMost);
    // The two head-tracking items come inactive from the menu resource, yet
    // their commands are complete and head tracking can be reached from
    // nowhere else: they are made choosable here.
    tray.setEnabled(command::kHeadTracking, true);
    tray.setEnabled(command::kHeadTrackingSettings, true);
}

// False when there is no window factory or it made no window. The viewer's window listener, the
// event handling with its tray fallback, receives the new window's events.
bool createMainWindow(PlimboViewer& viewer) {
    platform::MainWindowFactory* factory = viewer.services.mainWindows;
    if (factory == nullptr) {
        return false;
    }
    platform::MainWindowOptions options;
    options.title = kWindowTitle;
    options.className = kWindowClass;
    options.x = viewer.settings_.winX;
    options.y = viewer.settings_.winY;
    options.width = viewer.geometry.windowWidth;
    options.height = viewer.geometry.windowHeight;
    viewer.window = factory->createMainWindow(options, viewer.windowListener());
    if (!viewer.window) {
        return false;
    }
    // Attached at once, so events of the new window find it during the setup that follows.
    viewer.windowEvents().attach(viewer.window.get());
    // The creation handler: the rendering context with its textures, then
    // the saved position kept on the screen.
    onCreateContext(viewer.sceneState, viewer.geometry.windowWidth, viewer.geometry.windowHeight,
                    viewer.selectedPixelFormat, viewer.window.get(),
                    viewer.services.platform.messageBox);
    registerDropTarget(viewer);
    addTrayIcon(viewer);
    placeMainWindow(viewer.settings_, viewer.geometry, viewer.services.platform.screen.monitors(),
                    *viewer.window);
    // windowPosition_ takes the frame's actual corner after the move, not the values read from the
    // settings.
    const platform::WindowRect frame = viewer.window->frameRect();
    viewer.windowPosition_ = WindowPosition{frame.left, frame.top};
    return true;
}

}  // namespace

// Reads the primary screen size and seeds both random sources from the same wall-clock seconds. It
// then opens sound, reads the settings and loads the data file. It returns false only when the
// load fails, after a fatal box.
bool startUp(PlimboViewer& viewer, const std::string& dataFilePath) {
    const platform::Services& platform = viewer.services.platform;
    viewer.dataFilePath = dataFilePath;
    const platform::ScreenSize screen = platform.screen.primarySize();
    viewer.geometry.screenWidth = screen.width;
    viewer.geometry.screenHeight = screen.height;

    const auto seconds = static_cast<std::uint32_t>(platform.wallClock.secondsSinceEpoch());
    platform.random.seed(seconds);
    viewer.sceneState.animation.seedGenerator(static_cast<std::int32_t>(seconds));
    openSound(viewer);
    viewer.sceneState.viewControl.actionSounds = true;
    readSettings(viewer.settings_, viewer.services.settingsRegistry);
    viewer.feedDownloader.setRefreshMinutes(
        static_cast<std::uint32_t>(std::max(0, viewer.settings_.feedRefreshMinutes)));

    if (!loadWithProgress(viewer, dataFilePath)) {
        showFatal(viewer, kLoadFailedMessage);
        return false;
    }
    viewer.sceneState.model.applyEquipment();
    readMessageXml(viewer);
    // Captured here, before the first build overwrites the geometry's window size with a scaled
    // one; the display sizes come from it.
    viewer.baseWindowSize = {viewer.geometry.windowWidth, viewer.geometry.windowHeight};
    replaceUnusableSizeFactor(viewer.settings_, viewer.baseWindowSize,
                              {screen.width, screen.height});
    viewer.displaySizes = buildDisplaySizes(viewer.baseWindowSize, {screen.width, screen.height});
    return true;
}

bool runWindowBuildPass(PlimboViewer& viewer) {
    viewer.runState = RunState::Running;
    // sizeFactor is in tenths: 15 gives scale 1.5.
    viewer.scale = static_cast<float>(viewer.settings_.sizeFactor) / 10.0f;
    measureMonitorForBuild(viewer);
    const PixelSize size =
        windowSizeFor(viewer.settings_.sizeFactor, viewer.baseWindowSize,
                      {viewer.geometry.screenWidth, viewer.geometry.screenHeight});
    viewer.geometry.windowWidth = size.width;
    viewer.geometry.windowHeight = size.height;

    // A failed search and an empty list are both fatal.
    if (!findPixelFormats(viewer.antialiasModes) || viewer.antialiasModes.empty()) {
        showFatal(viewer, kNoPixelFormatMessage);
        return false;
    }
    replaceUnusableAntialias(viewer.settings_, viewer.antialiasModes);
    chooseAntialiasMode(viewer);
    if (!createMainWindow(viewer)) {
        std::fprintf(stderr, "plimbo: the window system made no window for the character\n");
        return false;
    }
    if (viewer.sceneState.viewControl.fullscreen) {
        changeDisplayMode(viewer);
    }
    // The window stays hidden while the balloon, commands and menus are set up, and is shown after
    // the opening action starts.
    viewer.window->hide();
    // Monitors added, removed or resized while the window stands.
    viewer.services.platform.screen.setChangeListener(
        [&viewer] { keepCharacterOnMonitors(viewer); });
    viewer.balloon_.create(viewer.window.get());
    viewer.balloon_.render(BalloonRender::Layout);
    // placeMainWindow stored the kept position into winX and winY, so the balloon goes next to
    // where the window really is.
    viewer.balloon_.place(viewer.settings_.winX, viewer.settings_.winY);
    registerCommands(viewer);

    // Every build fetches the feed again; the download runs off the main
    // thread and its results are applied between frames.
    if (!viewer.feedUrl().empty()) {
        viewer.feedDownloader.request(viewer.feedUrl(), FeedVariant::kStandard);
        addConnectNowItem(viewer);
    }
    if (viewer.trayMenu.isLoaded()) {
        buildRunTimeSubmenus(viewer);
    }
    if (!viewer.sceneState.viewControl.playing) {
        viewer.trayMenu.setChecked(command::kStopTime, true);
    }
    if (viewer.settings_.topMost) {
        viewer.trayMenu.setChecked(command::kTopMost, true);
    }

    viewer.headTracker_.applySettings(viewer.settings_);
    if (viewer.settings_.headTracking) {
        // A failed connection turns the setting off, and the menu item stays unchecked.
        viewer.settings_.headTracking =
            viewer.headTracker_.connectOrWarn(viewer.services.platform.messageBox);
        if (viewer.settings_.headTracking) {
            viewer.trayMenu.setChecked(command::kHeadTracking, true);
        }
    }
    checkSettingItems(viewer);
    // Above other windows at every build, whatever the setting says; the
    // top-most command lets it go back among them.
    viewer.window->setStaysOnTop(true);
    viewer.actionPlayer.startOpeningAction();
    viewer.window->show();

    // The loop runs while runState is Running and calls paceFrame for each paced frame.
    runMainLoop({viewer.runState, viewer.pacer, viewer.services.platform.eventLoop,
                 viewer.services.platform.clock, [&viewer] { viewer.paceFrame(); }});

    viewer.window->hide();
    teardownWindow(viewer);
    return true;
}

// Undoes a build. The change listener goes first, so no monitor change reaches a window being
// removed. Then come the display mode, tray icon, context, head tracker, balloon and drop target,
// and the window itself last.
void teardownWindow(PlimboViewer& viewer) {
    viewer.services.platform.screen.setChangeListener({});
    if (viewer.sceneState.viewControl.fullscreen) {
        restoreDisplayMode(viewer);
    }
    removeTrayIcon(viewer);
    releaseContext(viewer.sceneState, viewer.services.platform.messageBox);
    if (viewer.headTracker_.connected()) {
        viewer.headTracker_.disconnect();
    }
    viewer.balloon_.destroyWindows();
    releaseDropTarget(viewer);
    // The window's destruction ends the program unless this is a restart.
    viewer.window.reset();
    // The event handling is detached from the destroyed window, then hears of the destruction
    // directly.
    viewer.windowEvents().attach(nullptr);
    viewer.windowEvents().windowDestroyed();
}

// Returns -1 when start-up or a build fails and 0 when the passes end on Quit. After the passes,
// failed or not, the sound device is released.
int runViewer(PlimboViewer& viewer, const std::string& dataFilePath) {
    if (!startUp(viewer, dataFilePath)) {
        return -1;
    }
    if (viewer.services.mailSocket != nullptr) {
        std::string error;
        // Failure to listen is reported on the error stream, and the viewer runs without mail
        // notifications.
        if (!viewer.services.mailSocket->listen(viewer.mailListener(), error)) {
            std::fprintf(stderr, "plimbo: new-mail notifications are off: %s\n", error.c_str());
        }
    }
    int result = 0;
    while (viewer.runState != RunState::Quit) {
        // A failed pass ends the loop even though runState is not Quit.
        if (!runWindowBuildPass(viewer)) {
            result = -1;
            break;
        }
    }
    releaseSoundDevice(viewer.soundBank);
    return result;
}

}  // namespace plimbo
