// A viewer for headless tests of loading and animation: it holds a real
// character model, action table and sound bank (without a device unless the
// test gives one) and the plain value blocks, and records load progress,
// the loading flag and window titles. The parts a test viewer does not have
// (balloon, head tracker, feed reader) abort with a message when asked for.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "animation/AnimationManager.h"
#include "platform/WindowHandle.h"
#include "scene/CharacterModel.h"
#include "sound/SoundBank.h"
#include "viewer/PlimboViewerIF.h"

namespace plimbo::testing {

// Keeps every title set on the window, in order, for tests to check.
class TestWindow final : public platform::WindowHandle {
  public:
    void setTitle(const std::string& utf8) override { titles.push_back(utf8); }
    std::vector<std::string> titles;
};

// Each accessor hands out a public field, so a test arranges state by assigning fields and checks
// it by reading them back; accessors for parts a test viewer lacks abort instead.
class TestViewer final : public PlimboViewerIF {
  public:
    // No instance handle: code under test must not need one.
    InstanceHandle instanceHandle() const override { return nullptr; }
    // Returns null until a test assigns a TestWindow, as before the main window exists.
    platform::WindowHandle* mainWindow() const override { return window; }
    // missing never returns, so these reference-returning overrides need no return statement.
    WiiRemoteControl& headTracker() override { missing("headTracker"); }
    const WiiRemoteControl& headTracker() const override { missing("headTracker"); }
    CTextMessageWin& balloon() override { missing("balloon"); }
    ViewerSettings& settings() override { return settingsBlock; }
    const ViewerSettings& settings() const override { return settingsBlock; }
    bool isMenuOpen() const override { return false; }
    WindowPosition& windowPosition() override { return position; }
    DisplayGeometry& displayGeometry() override { return geometry; }
    const DisplayGeometry& displayGeometry() const override { return geometry; }
    ViewControl& viewControl() override { return view; }
    const ViewControl& viewControl() const override { return view; }
    const std::string& pendingMessage() const override { return pending; }
    void setPendingMessage(const std::string& text) override { pending = text; }
    void clearPendingMessage() override { pending.clear(); }
    std::int32_t pendingMessageSeconds() const override { return pendingSeconds; }
    void setPendingMessageSeconds(std::int32_t seconds) override { pendingSeconds = seconds; }
    std::uint32_t messageExpiry() const override { return expiry; }
    void setMessageExpiry(std::uint32_t stampMs) override { expiry = stampMs; }
    bool isLoading() const override { return loading; }
    void setLoading(bool value) override { loading = value; }
    // Reports the last recorded percent, or 0 before any: after setLoadProgress(10) and
    // setLoadProgress(50), progress is {10, 50} and this returns 50.
    std::int32_t loadProgress() const override { return progress.empty() ? 0 : progress.back(); }
    void setLoadProgress(std::int32_t percent) override { progress.push_back(percent); }
    CharacterModel& characterModel() override { return model; }
    const CharacterModel& characterModel() const override { return model; }
    AnimationManager& animationManager() override { return animation; }
    const AnimationManager& animationManager() const override { return animation; }
    SoundBank& soundSlots() override { return sounds; }
    const SoundBank& soundSlots() const override { return sounds; }
    MyDropTarget* dropTarget() const override { return drop; }
    // Returns a reference to the pointer, so callers can replace the drop target the viewer holds.
    MyDropTarget*& dropTarget() override { return drop; }
    MyInternetClass& feedReader() override { missing("feedReader"); }
    const MyInternetClass& feedReader() const override { missing("feedReader"); }
    const std::string& feedUrl() const override { return feed; }
    void setFeedUrl(const std::string& url) override { feed = url; }
    ViewTranslation& viewTranslation() override { return translation; }
    void setViewTranslation(const ViewTranslation& value) override { translation = value; }
    // rotation[0] holds X and rotation[1] holds Y, both in degrees.
    float rotationX() const override { return rotation[0]; }
    float rotationY() const override { return rotation[1]; }
    void setRotationX(float degrees) override { rotation[0] = degrees; }
    void setRotationY(float degrees) override { rotation[1] = degrees; }

    CharacterModel model;
    AnimationManager animation;
    SoundBank sounds;  // device null: nothing loads unless a test sets one

    // Starts true, so the viewer counts as loading until code calls setLoading(false).
    bool loading = true;
    std::vector<std::int32_t> progress;  // every setLoadProgress, in order
    TestWindow* window = nullptr;        // null: no main window yet

    ViewerSettings settingsBlock;
    WindowPosition position;
    DisplayGeometry geometry;
    ViewControl view;
    ViewTranslation translation;
    std::string pending;
    std::int32_t pendingSeconds = 0;
    std::uint32_t expiry = 0;
    MyDropTarget* drop = nullptr;
    std::string feed;
    float rotation[2] = {0.0f, 0.0f};

  private:
    // Prints which part was asked for before aborting, so the failing test's output names it.
    [[noreturn]] static void missing(const char* part) {
        std::fprintf(
            stderr, "TestViewer: the test asked for %s, which a test viewer does not have\n", part);
        std::abort();
    }
};

}  // namespace plimbo::testing
