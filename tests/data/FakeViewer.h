// A viewer for headless loader tests: records load progress, the loading flag
// and window titles. Accessors the data-file reader never needs abort, since
// their types are only declared here.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/PlimboViewerIF.h"
#include "platform/WindowHandle.h"

namespace plimbo::testing {

// Keeps every title set through the WindowHandle interface in titles, oldest first, so a test can
// check the whole sequence and not only the last title.
class FakeWindow final : public platform::WindowHandle {
  public:
    void setTitle(const std::string& utf8) override { titles.push_back(utf8); }
    std::vector<std::string> titles;
};

// Each getter and setter pairs with a plain member, so whatever the code under test stores it
// reads back unchanged; the loading flag starts true, and progress keeps a history rather than one
// value.
class FakeViewer final : public PlimboViewerIF {
  public:
    // No platform instance exists in these tests, so the handle is always null.
    InstanceHandle instanceHandle() const override { return nullptr; }
    // Hands out the test's FakeWindow through its base type, so titles the code under test sets
    // land in window->titles; it stays null until a test assigns window.
    platform::WindowHandle* mainWindow() const override { return window; }
    // std::abort ends the whole test process, so a test that reaches one of these accessors stops
    // every later test in the binary rather than failing alone.
    WiiRemoteControl& headTracker() override { std::abort(); }
    const WiiRemoteControl& headTracker() const override { std::abort(); }
    CTextMessageWin& balloon() override { std::abort(); }
    ViewerSettings& settings() override { return settings_; }
    const ViewerSettings& settings() const override { return settings_; }
    bool isMenuOpen() const override { return false; }
    WindowPosition& windowPosition() override { return windowPosition_; }
    DisplayGeometry& displayGeometry() override { return displayGeometry_; }
    const DisplayGeometry& displayGeometry() const override { return displayGeometry_; }
    ViewControl& viewControl() override { return viewControl_; }
    const ViewControl& viewControl() const override { return viewControl_; }
    const std::string& pendingMessage() const override { return pendingMessage_; }
    void setPendingMessage(const std::string& text) override { pendingMessage_ = text; }
    void clearPendingMessage() override { pendingMessage_.clear(); }
    std::int32_t pendingMessageSeconds() const override { return pendingMessageSeconds_; }
    void setPendingMessageSeconds(std::int32_t seconds) override {
        pendingMessageSeconds_ = seconds;
    }
    std::uint32_t messageExpiry() const override { return messageExpiry_; }
    void setMessageExpiry(std::uint32_t stampMs) override { messageExpiry_ = stampMs; }
    bool isLoading() const override { return loading; }
    void setLoading(bool value) override { loading = value; }
    // Reports the newest recorded percentage, or 0 before any: after setLoadProgress(10) and
    // setLoadProgress(100), progress holds {10, 100} and this returns 100.
    std::int32_t loadProgress() const override { return progress.empty() ? 0 : progress.back(); }
    void setLoadProgress(std::int32_t percent) override { progress.push_back(percent); }
    CharacterModel& characterModel() override { std::abort(); }
    const CharacterModel& characterModel() const override { std::abort(); }
    AnimationManager& animationManager() override { std::abort(); }
    const AnimationManager& animationManager() const override { std::abort(); }
    SoundBank& soundSlots() override { std::abort(); }
    const SoundBank& soundSlots() const override { std::abort(); }
    MyDropTarget* dropTarget() const override { return dropTarget_; }
    // Returns the stored pointer by reference so a caller can assign a drop target; it starts
    // null.
    MyDropTarget*& dropTarget() override { return dropTarget_; }
    MyInternetClass& feedReader() override { std::abort(); }
    const MyInternetClass& feedReader() const override { std::abort(); }
    const std::string& feedUrl() const override { return feedUrl_; }
    void setFeedUrl(const std::string& url) override { feedUrl_ = url; }
    ViewTranslation& viewTranslation() override { return viewTranslation_; }
    void setViewTranslation(const ViewTranslation& value) override { viewTranslation_ = value; }
    float rotationX() const override { return rotationX_; }
    float rotationY() const override { return rotationY_; }
    void setRotationX(float degrees) override { rotationX_ = degrees; }
    void setRotationY(float degrees) override { rotationY_ = degrees; }

    // Starts true, as if a load were under way, so a test can see the loader turn it off through
    // setLoading.
    bool loading = true;
    std::vector<std::int32_t> progress;  // every setLoadProgress, in order
    FakeWindow* window = nullptr;        // null: no main window yet

  private:
    // Backing state for the pass-through accessors; nothing else in the fake reads or changes it.
    ViewerSettings settings_;
    WindowPosition windowPosition_;
    DisplayGeometry displayGeometry_;
    ViewControl viewControl_;
    std::string pendingMessage_;
    std::int32_t pendingMessageSeconds_ = 0;
    std::uint32_t messageExpiry_ = 0;
    MyDropTarget* dropTarget_ = nullptr;
    std::string feedUrl_;
    ViewTranslation viewTranslation_;
    float rotationX_ = 0.0f;
    float rotationY_ = 0.0f;
};

}  // namespace plimbo::testing
