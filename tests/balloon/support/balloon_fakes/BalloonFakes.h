// Fakes for headless balloon tests: windows that record what they were told,
// text metrics with fixed-width glyphs, a recording link opener and a viewer
// whose accessors return what the test put in.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/BalloonTextMetrics.h"
#include "platform/BalloonWindowFactory.h"
#include "platform/LinkOpener.h"
#include "viewer/PlimboViewerIF.h"

namespace plimbo::testing {

// Shared record of every call made on one window pair; the defaults are what a freshly made pair
// reports, and only showBody, showTail and hideBoth change the shown flags.
struct BalloonWindowState {
    int bodyX = 0;
    int bodyY = 0;
    int bodyWidth = 10;
    int bodyHeight = 10;
    int tailX = 0;
    int tailY = 0;
    bool bodyShown = false;
    bool tailShown = false;
    platform::BalloonTailSide tailSide = platform::BalloonTailSide::ToLeft;
    // Counts paintTail calls; tailSide keeps only the last side painted.
    int tailPaints = 0;
    std::vector<platform::BalloonPicture> pictures;  // every paintBody, in order
    std::vector<std::uint32_t> timerRestarts;        // periods, in order
    // Set by the windows' destructor, so a test can tell that the balloon released them.
    bool destroyed = false;
};

// Writes into a state block that outlives it, so a test can look after the
// balloon destroyed its windows.
class FakeBalloonWindows final : public platform::BalloonWindows {
  public:
    explicit FakeBalloonWindows(BalloonWindowState& state) : state_(state) {}
    ~FakeBalloonWindows() override { state_.destroyed = true; }
    void moveBody(int x, int y) override;
    void setBodyGeometry(int x, int y, int width, int height) override;
    void moveTail(int x, int y) override;
    void paintTail(platform::BalloonTailSide side) override;
    void paintBody(const platform::BalloonPicture& picture) override;
    void showBody() override { state_.bodyShown = true; }
    void showTail() override { state_.tailShown = true; }
    void hideBoth() override;
    // Records the period only; nothing fires on its own, and tests fire the timer through the
    // captured events.
    void restartTimer(std::uint32_t periodMs) override { state_.timerRestarts.push_back(periodMs); }

  private:
    // Reference into factory-owned state, so the factory must outlive these windows.
    BalloonWindowState& state_;
};

class FakeBalloonWindowFactory final : public platform::BalloonWindowFactory {
  public:
    std::unique_ptr<platform::BalloonWindows> createBalloonWindows(
        platform::WindowHandle* owner, platform::BalloonWindowEvents& events) override;

    bool refuse = false;  // return no windows, as a failed creation would
    // Counts successful creations only.
    int created = 0;
    platform::WindowHandle* lastOwner = nullptr;
    platform::BalloonWindowEvents* events = nullptr;  // of the last windows made
    BalloonWindowState state;                         // of the last windows made
};

// Every code point is kGlyphWidth wide; lines are 12 (body) or 16 (title) high.
class FixedWidthTextMetrics final : public platform::BalloonTextMetrics {
  public:
    static constexpr int kGlyphWidth = 6;
    static constexpr int kBodyHeight = 12;
    static constexpr int kTitleHeight = 16;
    // Records each string it is asked to measure, so a test can check that nothing was measured.
    platform::BalloonTextSize measure(platform::BalloonFont font,
                                      std::string_view utf8) const override;
    mutable std::vector<std::string> measured;  // every line measured, in order
};

class RecordingLinkOpener final : public platform::LinkOpener {
  public:
    // Always reports success and keeps the URL, so tests compare opened against the links the
    // balloon should have opened.
    bool openLink(std::string_view url) override {
        opened.emplace_back(url);
        return true;
    }
    std::vector<std::string> opened;
};

// Accessors of objects the test did not provide abort: their use is a bug.
class ScriptedViewer final : public PlimboViewerIF {
  public:
    // Plain accessors return the public fields below, so a test steers the viewer by assigning
    // them.
    InstanceHandle instanceHandle() const override { return nullptr; }
    platform::WindowHandle* mainWindow() const override { return nullptr; }
    // headTracker and feedReader have no backing field and abort on any use.
    WiiRemoteControl& headTracker() override { std::abort(); }
    const WiiRemoteControl& headTracker() const override { std::abort(); }
    // Pointer-backed accessors go through need, which aborts when the test left the pointer null.
    CTextMessageWin& balloon() override { return *need(balloonObject); }
    ViewerSettings& settings() override { return settingsBlock; }
    const ViewerSettings& settings() const override { return settingsBlock; }
    bool isMenuOpen() const override { return menuOpen; }
    // The tests set position to put the character on one screen half or the other.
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
    // Loading is fixed at false, and the loading setters discard their values.
    bool isLoading() const override { return false; }
    void setLoading(bool) override {}
    std::int32_t loadProgress() const override { return 0; }
    void setLoadProgress(std::int32_t) override {}
    CharacterModel& characterModel() override { return *need(model); }
    const CharacterModel& characterModel() const override { return *need(model); }
    AnimationManager& animationManager() override { return *need(animation); }
    const AnimationManager& animationManager() const override { return *need(animation); }
    SoundBank& soundSlots() override { return *need(sounds); }
    const SoundBank& soundSlots() const override { return *need(sounds); }
    MyDropTarget* dropTarget() const override { return drop; }
    MyDropTarget*& dropTarget() override { return drop; }
    MyInternetClass& feedReader() override { std::abort(); }
    const MyInternetClass& feedReader() const override { std::abort(); }
    const std::string& feedUrl() const override { return url; }
    void setFeedUrl(const std::string& value) override { url = value; }
    ViewTranslation& viewTranslation() override { return translation; }
    void setViewTranslation(const ViewTranslation& value) override { translation = value; }
    float rotationX() const override { return rotX; }
    float rotationY() const override { return rotY; }
    void setRotationX(float degrees) override { rotX = degrees; }
    void setRotationY(float degrees) override { rotY = degrees; }

    // Must be set for balloon() to work; BalloonTest points it at its own balloon.
    CTextMessageWin* balloonObject = nullptr;
    CharacterModel* model = nullptr;
    AnimationManager* animation = nullptr;
    SoundBank* sounds = nullptr;
    ViewerSettings settingsBlock;
    // Read by isMenuOpen; tests toggle it to hold back the balloon's rendering.
    bool menuOpen = false;
    WindowPosition position;
    DisplayGeometry geometry;
    ViewControl view;
    std::string pending;
    std::int32_t pendingSeconds = 0;
    std::uint32_t expiry = 0;
    MyDropTarget* drop = nullptr;
    std::string url;
    ViewTranslation translation;
    float rotX = 0.0f;
    float rotY = 0.0f;

  private:
    // Returns the pointer unchanged when it is set and aborts otherwise, so a missing collaborator
    // fails at once instead of being dereferenced as null.
    template <typename T>
    static T* need(T* object) {
        if (object == nullptr) {
            std::abort();
        }
        return object;
    }
};

}  // namespace plimbo::testing
