// The one viewer of a run: it owns all run-time state (the pacing fields,
// the settings, the scene with the character model and the action table,
// the balloon, the head tracker, the sounds, the feed, the window) and hands
// it out through PlimboViewerIF. Start-up and the window build loop are
// runViewer's (RunViewer.h); the window's events, commands and frames reach
// the viewer through the small adapters it holds.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animation/ActionPlayer.h"
#include "animation/FeedItems.h"
#include "app/CommandMenu.h"
#include "app/DisplaySizes.h"
#include "app/DroppedFileLoader.h"
#include "app/FramePacer.h"
#include "app/MainWindowEvents.h"
#include "app/MainWindowHost.h"
#include "app/MyDropTarget.h"
#include "app/RunState.h"
#include "app/ViewerServices.h"
#include "app/WiimoteDialog.h"
#include "balloon/CTextMessageWin.h"
#include "feed/FeedDownloader.h"
#include "feed/MyInternetClass.h"
#include "platform/MailSocket.h"
#include "platform/MainWindow.h"
#include "platform/TrayIcon.h"
#include "render/ActionPlayerIF.h"
#include "render/MouseFollowIF.h"
#include "render/SceneState.h"
#include "render/StillFrameGate.h"
#include "render/WiiHeadTracker.h"
#include "render/context/AntialiasMode.h"
#include "resources/ResourceIds.h"
#include "sound/SoundBank.h"
#include "viewer/MouseState.h"
#include "viewer/PlimboViewerIF.h"
#include "wii/WiiRemoteControl.h"

namespace plimbo {

class PlimboViewer final : public PlimboViewerIF {
  public:
    static constexpr std::array<std::int32_t, 6> kFrameRateTable{10, 15, 20, 25, 30, 60};
    static constexpr std::int32_t kFrameRateCommandBase = 40100;

    explicit PlimboViewer(ViewerServices services);
    ~PlimboViewer() override;
    PlimboViewer(const PlimboViewer&) = delete;
    PlimboViewer& operator=(const PlimboViewer&) = delete;

    // The drawing rate of frameRateTable[index] (0..5): the main loop's
    // interval and threshold and the animation manager's rate fields.
    void setFrameRate(std::size_t index);

    // Stops (true) or resumes the animation clock and, unless quiet, the
    // current action's sound.
    void stopTime(bool stopped);

    // One frame now: the renderer with everything this viewer plugs in.
    // Left out while the character is hidden, and while the animation is
    // stopped and nothing it shows has changed (stillFrames).
    void renderFrame();
    // The end-of-action check of the main loop, then one frame.
    void paceFrame();
    // Something the pictures are drawn from changed where neither the
    // still-frame gate nor the kept pictures can see it: the next frame is
    // drawn afresh.
    void picturesChanged();

    // PlimboViewerIF
    InstanceHandle instanceHandle() const override { return instance; }
    platform::WindowHandle* mainWindow() const override { return window.get(); }
    WiiRemoteControl& headTracker() override { return headTracker_; }
    const WiiRemoteControl& headTracker() const override { return headTracker_; }
    CTextMessageWin& balloon() override { return balloon_; }
    ViewerSettings& settings() override { return settings_; }
    const ViewerSettings& settings() const override { return settings_; }
    bool isMenuOpen() const override { return menuOpen; }
    WindowPosition& windowPosition() override { return windowPosition_; }
    DisplayGeometry& displayGeometry() override { return geometry; }
    const DisplayGeometry& displayGeometry() const override { return geometry; }
    ViewControl& viewControl() override { return sceneState.viewControl; }
    const ViewControl& viewControl() const override { return sceneState.viewControl; }
    const std::string& pendingMessage() const override { return pendingMessage_; }
    void setPendingMessage(const std::string& text) override { pendingMessage_ = text; }
    void clearPendingMessage() override { pendingMessage_.clear(); }
    std::int32_t pendingMessageSeconds() const override { return pendingMessageSeconds_; }
    void setPendingMessageSeconds(std::int32_t seconds) override {
        pendingMessageSeconds_ = seconds;
    }
    std::uint32_t messageExpiry() const override { return messageExpiry_; }
    void setMessageExpiry(std::uint32_t stampMs) override { messageExpiry_ = stampMs; }
    bool isLoading() const override { return loading_; }
    void setLoading(bool loading) override { loading_ = loading; }
    std::int32_t loadProgress() const override { return loadProgress_; }
    void setLoadProgress(std::int32_t percent) override { loadProgress_ = percent; }
    CharacterModel& characterModel() override { return sceneState.model; }
    const CharacterModel& characterModel() const override { return sceneState.model; }
    AnimationManager& animationManager() override { return sceneState.animation; }
    const AnimationManager& animationManager() const override { return sceneState.animation; }
    SoundBank& soundSlots() override { return soundBank; }
    const SoundBank& soundSlots() const override { return soundBank; }
    MyDropTarget* dropTarget() const override { return dropTarget_; }
    MyDropTarget*& dropTarget() override { return dropTarget_; }
    MyInternetClass& feedReader() override { return feedReader_; }
    const MyInternetClass& feedReader() const override { return feedReader_; }
    const std::string& feedUrl() const override { return feedUrl_; }
    void setFeedUrl(const std::string& url) override { feedUrl_ = url; }
    ViewTranslation& viewTranslation() override { return sceneState.viewTranslation; }
    void setViewTranslation(const ViewTranslation& value) override {
        sceneState.viewTranslation = value;
    }
    float rotationX() const override { return sceneState.rotX; }
    float rotationY() const override { return sceneState.rotY; }
    void setRotationX(float degrees) override { sceneState.rotX = degrees; }
    void setRotationY(float degrees) override { sceneState.rotY = degrees; }

    ViewerServices services;

    // The run-time state, in the order it has always been laid out. Members
    // that an accessor of the interface hands out carry a trailing
    // underscore; everything is plain data that the start-up, the window
    // build loop and the commands work on directly.
    InstanceHandle instance = nullptr;
    std::unique_ptr<platform::MainWindow> window;  // null between window builds
    std::string dataFilePath;
    RunState runState = RunState::Running;
    FramePacer pacer;  // lastFrameTime, frameInterval 16, sleepThreshold 14
    std::vector<AntialiasMode> antialiasModes;
    float scale = 1.0f;
    std::vector<DisplaySize> displaySizes;
    bool shown = true;
    std::int32_t frameRateCommand = 40105;
    CommandMenu trayMenu{resources::kTrayMenu};
    CommandMenu developerMenu{resources::kDeveloperMenu};
    WiimoteDialog wiimoteDialog{&settings_, &headTracker_, &geometry};
    CTextMessageWin balloon_;
    WiiRemoteControl headTracker_;
    ViewerSettings settings_;
    bool menuOpen = false;
    WindowPosition windowPosition_;
    DisplayGeometry geometry;
    // The window size at scale 1, captured before the first window build.
    PixelSize baseWindowSize{240, 320};
    MouseState mouseState;
    std::string pendingMessage_;
    std::int32_t pendingMessageSeconds_ = 0;
    std::uint32_t messageExpiry_ = 0;
    // Written by the loading thread, read by the progress window's polls.
    std::atomic<bool> loading_{true};
    std::atomic<std::int32_t> loadProgress_{0};
    SceneState sceneState;
    SoundBank soundBank;
    MyDropTarget* dropTarget_ = nullptr;
    MyInternetClass feedReader_;
    std::string feedUrl_;
    std::int32_t selectedPixelFormat = 0;

    // What decides the next action and what the balloon says.
    ActionPlayer actionPlayer;
    // Runs feed downloads off the main thread; results are applied in
    // paceFrame, between frames.
    FeedDownloader feedDownloader;
    // Which frames of a stopped animation can be left out.
    StillFrameGate stillFrames;
    // The drop target of the current window (dropTarget_ points to it).
    std::unique_ptr<MyDropTarget> dropTargetOwner;
    // The tray icon of the current window; null when the desktop shows none.
    std::unique_ptr<platform::TrayIcon> trayIcon;
    bool noTrayReported = false;
    // Set while a full-screen start has changed the display mode.
    bool displayModeChanged = false;

    // The character window's event handling.
    MainWindowEvents& windowEvents() { return *windowEvents_; }
    // What the character window reports to: the event handling, with the
    // tray menu on Shift + right click while there is no tray icon.
    platform::MainWindowListener& windowListener();
    platform::TrayIconListener& trayListener();
    platform::MailCountListener& mailListener();

  private:
    void countFrame();

    class Hooks;
    std::unique_ptr<Hooks> hooks_;
    WiiHeadTracker headTrackerView_;
    std::unique_ptr<MainWindowEvents> windowEvents_;
    std::unique_ptr<platform::MainWindowListener> windowListener_;
    std::uint32_t framesCounted_ = 0;
    std::uint32_t frameCountStart_ = 0;
};

}  // namespace plimbo
