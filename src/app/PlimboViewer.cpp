/*
 * Implements the viewer. Hooks is one object that answers the window event handling, the file
 * loader, the renderer's mouse-follow and action-player calls, the feed items, the tray and the
 * mail count for the viewer. The constructor wires Hooks, the event handling, its tray fallback
 * and the balloon's key sink together. paceFrame, called by the main loop, applies finished
 * downloads, checks for the end of an action, then calls renderFrame, which the still-frame gate
 * may skip. stopTime and setFrameRate change the animation clock and its pacing.
 */
#include "app/PlimboViewer.h"

#include "app/CharacterMonitor.h"
#include "app/FollowMouse.h"
#include "app/MailNotification.h"
#include "app/TrayMenuFallback.h"
#include "app/ViewerCommands.h"
#include "app/ViewerTray.h"
#include "data/DataFileReader.h"
#include "feed/FeedTargets.h"
#include "grammar/CharacterLoad.h"
#include "platform/AudioOutput.h"
#include "platform/CharacterFileName.h"
#include "platform/DebugLog.h"
#include "render/FrameRenderer.h"
#include "render/FrameServices.h"
#include "render/TextureUpload.h"

namespace plimbo {

// The viewer's side of the interfaces through which the renderer, the
// character window and the action player call back into the program.
class PlimboViewer::Hooks final : public MainWindowHost,
                                  public DroppedFileLoader,
                                  public MouseFollowIF,
                                  public ActionPlayerIF,
                                  public FeedItems,
                                  public platform::TrayIconListener,
                                  public platform::MailCountListener {
  public:
    // Holds a reference only; the viewer owns this object through hooks_, so it never outlives the
    // viewer it points to.
    explicit Hooks(PlimboViewer& viewer) : viewer_(viewer) {}

    // MainWindowHost
    void renderNow() override { viewer_.renderFrame(); }
    void stopTime(bool stopped) override { viewer_.stopTime(stopped); }
    void openDeveloperMenu(int screenX, int screenY) override {
        // The right press captured the mouse for a turn; the menu takes over.
        if (viewer_.window) {
            viewer_.window->releaseMouse();
        }
        plimbo::openDeveloperMenu(viewer_, platform::ScreenPoint{screenX, screenY});
    }
    void repositionBalloon(int x, int y) override {
        followCharactersMonitor(viewer_);
        viewer_.balloon_.reposition(x, y);
    }
    // Between window builds, after the drop target is released, dropped text is discarded here.
    void textDropped(const std::string& utf8) override {
        if (viewer_.dropTarget_ != nullptr) {
            viewer_.dropTarget_->drop(utf8);
        }
    }

    // DroppedFileLoader
    bool loadDataFile(const std::string& path) override {
        DataFileReader reader;
        const bool loaded = loadCharacterData(reader, platform::findCharacterFile(path), viewer_,
                                              viewer_.services.platform.messageBox);
        // The pictures are invalidated whatever the load returned, and the result goes back to the
        // caller unchanged.
        viewer_.picturesChanged();
        return loaded;
    }
    void reloadTextures() override {
        SceneState& scene = viewer_.sceneState;
        // Textures can be uploaded only with a rendering context. Without one, only the kept
        // pictures are dropped.
        if (scene.gl.hasContext()) {
            scene.gl.context.makeCurrent();
            loadTextures(scene.model, scene.textureNames);
        }
        viewer_.picturesChanged();
    }

    // MouseFollowIF
    void followMouse(SceneState& scene) override {
        // With no window there is no frame or cursor to follow, so the rotation stays as it is.
        if (!viewer_.window) {
            return;
        }
        const FollowMouseInput input{viewer_.window->frameRect(), viewer_.window->cursorPosition()};
        plimbo::followMouse(input, scene.viewControl, scene.rotX, scene.rotY,
                            viewer_.services.platform.random);
    }

    // ActionPlayerIF
    void playAction(const char* nodeName, std::int32_t actionIndex, const char* pickName) override {
        // Null C strings become empty optionals, so a missing name stays distinct from an empty
        // one.
        viewer_.actionPlayer.playAction(
            nodeName != nullptr ? std::optional<std::string_view>(nodeName) : std::nullopt,
            actionIndex,
            pickName != nullptr ? std::optional<std::string_view>(pickName) : std::nullopt);
    }

    // FeedItems
    std::size_t feedRecordCount() const override { return viewer_.feedReader_.feedRecordCount(); }
    const std::string* feedItemField(std::size_t n, std::size_t index) const override {
        return viewer_.feedReader_.feedItemField(n, index);
    }

    // TrayIconListener
    void trayLeftPressed(platform::ScreenPoint cursor) override {
        onTrayLeftPressed(viewer_, cursor);
    }
    void trayLeftDoubleClicked() override { onTrayLeftDoubleClicked(viewer_); }

    // MailCountListener
    void mailCountReceived(std::uint32_t count) override { notifyMailCount(viewer_, count); }

  private:
    PlimboViewer& viewer_;
};

// Members are initialised in header order. services comes first, so the balloon, action player and
// feed downloader can take its parts. feedDownloader takes references into sceneState and
// feedReader_, which are declared before it.
PlimboViewer::PlimboViewer(ViewerServices viewerServices)
    : services(viewerServices),
      balloon_(*this, BalloonServices{services.platform.clock, services.platform.random,
                                      services.balloonWindows, services.balloonTextMetrics,
                                      services.linkOpener, &services.platform.screen}),
      headTracker_(services.wiimoteTransport),
      feedReader_(services.http),
      actionPlayer(*this, ActionPlayerServices{services.platform.clock, services.platform.wallClock,
                                               services.platform.random}),
      feedDownloader(FeedTargets{feedReader_, sceneState.model, sceneState.viewControl,
                                 sceneState.animation, services.platform.messageBox},
                     services.http),
      hooks_(std::make_unique<Hooks>(*this)),
      headTrackerView_(headTracker_) {
    // The action player reads feed records through the hooks as FeedItems.
    actionPlayer.setFeed(hooks_.get());
    // Built in the body because it needs hooks_ as host and file loader. TrayMenuFallback wraps it
    // next, so it must exist first.
    windowEvents_ = std::make_unique<MainWindowEvents>(
        MainWindowState{sceneState.viewControl, mouseState, sceneState.rotX, sceneState.rotY,
                        sceneState.dragAxes, sceneState.model, sceneState.animation, soundBank,
                        windowPosition_, runState},
        *hooks_, *hooks_, services.platform.clock);
    windowListener_ = std::make_unique<TrayMenuFallback>(*this, *windowEvents_);
    // Keys typed while the balloon has the keyboard reach the same event handling as the character
    // window's keys.
    balloon_.setKeySink(
        [this](const platform::BalloonKeyEvent& key) { windowEvents_->balloonKey(key); });
}

PlimboViewer::~PlimboViewer() {
    // Cleared first, so a monitor change during destruction no longer calls back into this viewer.
    services.platform.screen.setChangeListener({});
    // The window reports its destruction to the event handling, which goes
    // with it; the balloon's windows go before the character's.
    balloon_.destroyWindows();
    trayIcon.reset();
    if (window) {
        // Detaching before the reset keeps the event handling from pointing at a window being
        // destroyed.
        windowEvents_->attach(nullptr);
        window.reset();
    }
}

void PlimboViewer::setFrameRate(std::size_t index) {
    // Out-of-range indexes are ignored. Index 4 sets 30 fps and a frame duration of 1000 / 30 ≈
    // 33.3 ms.
    if (index >= kFrameRateTable.size()) {
        return;
    }
    const std::int32_t fps = kFrameRateTable[index];
    sceneState.animation.frameRate = fps;
    sceneState.animation.frameDuration = 1000.0 / fps;
    // The pacer's interval comes from the same rate, so drawing and animation time stay in step.
    pacer.setTiming(frameTimingFor(static_cast<std::uint32_t>(fps)));
}

void PlimboViewer::stopTime(bool stopped) {
    AnimationManager& animation = sceneState.animation;
    // One time stamp serves the pause or the resume, from the monotonic clock.
    const std::uint32_t now = services.platform.clock.nowMs();
    if (stopped) {
        animation.pauseClock(now);
        // In quiet mode the sound is left alone in both directions.
        if (!settings_.quiet) {
            pauseSound(animation.soundSlot, soundBank);
        }
    } else {
        animation.resumeClock(now);
        if (!settings_.quiet) {
            resumeSound(animation.soundSlot, soundBank);
        }
    }
    // The check mark is set on every call, even when the clock was already in that state.
    trayMenu.setChecked(command::kStopTime, stopped);
}

platform::MainWindowListener& PlimboViewer::windowListener() {
    return *windowListener_;
}

platform::TrayIconListener& PlimboViewer::trayListener() {
    return *hooks_;
}

platform::MailCountListener& PlimboViewer::mailListener() {
    return *hooks_;
}

void PlimboViewer::renderFrame() {
    // A hidden character draws nothing, not even the gate's bookkeeping.
    if (!shown) {
        return;
    }
    // hooks_ fills two slots of the frame services; the window pointer may be null.
    FrameServices frame{mouseState,   settings_,    &headTrackerView_, &soundBank,
                        hooks_.get(), hooks_.get(), window.get()};
    // frameNeeded and frameDrawn bracket the render: the gate first decides whether this frame may
    // be left out, then records what was drawn.
    if (!stillFrames.frameNeeded(sceneState, frame)) {
        return;
    }
    plimbo::renderFrame(sceneState, frame, services.platform.clock.nowMs());
    stillFrames.frameDrawn(sceneState, frame);
}

void PlimboViewer::picturesChanged() {
    // A model loaded again may have the same parts and texture names as the
    // one before, and textures loaded again keep their names.
    stillFrames.invalidate();
    // The frame cache is emptied along with the gate, so neither hands back a picture of the old
    // data.
    sceneState.frameCache.clear();
}

void PlimboViewer::paceFrame() {
    // Downloads finished since the last frame are applied here, between
    // frames, so the renderer never sees curves or actions change under it.
    feedDownloader.tick(services.platform.clock.nowMs());
    if (feedDownloader.poll()) {
        // Curves and actions may have changed under the pictures.
        picturesChanged();
    }
    AnimationManager& animation = sceneState.animation;
    // Reaching the end frame sets the sound cue. With an idle loop, a random action starts before
    // this frame is drawn.
    if (animation.integerFrame() >= animation.endFrame) {
        animation.soundCue = true;
        if (animation.hasIdleLoop()) {
            actionPlayer.playAction(std::string_view("randomaction"), 0, std::nullopt);
        }
    }
    renderFrame();
    // After the frame, which may have started the action's sound.
    if (services.audioOutput != nullptr) {
        services.audioOutput->restWhenSilent();
    }
    countFrame();
}

// The first counted frame only starts the interval. Once 1000 ms have passed, framesCounted_ - 1
// frames are reported, and the frame that ended the interval starts the next. Start at 0 and 61
// counted frames by 1005 ms log 60 in 1005 ms.
void PlimboViewer::countFrame() {
    // A diagnostic of the paced rate, one line a second.
    if (!platform::debugEnabled()) {
        return;
    }
    const std::uint32_t now = services.platform.clock.nowMs();
    ++framesCounted_;
    if (framesCounted_ == 1) {
        frameCountStart_ = now;
    } else if (now - frameCountStart_ >= 1000) {
        const FrameCache& kept = sceneState.frameCache;
        platform::debugLog("paced frames: %u in %u ms; kept pictures: %zu (%zu kB), %llu shown\n",
                           framesCounted_ - 1, now - frameCountStart_, kept.frames(),
                           kept.bytes() / 1024, static_cast<unsigned long long>(kept.hits()));
        framesCounted_ = 1;
        frameCountStart_ = now;
    }
}

}  // namespace plimbo
