// A viewer wired to fakes for the command tests: the platform fakes, a
// settings store in a fresh folder, no Wii Remote, no balloon windows, and
// recording fakes of the menus, the tray, dialogs, display modes, the
// start-up entry and the mail socket. The character window is the recording
// fake of the window tests.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/PlimboViewer.h"
#include "app_window/FakeMainWindow.h"
#include "platform/Autostart.h"
#include "platform/BalloonTextMetrics.h"
#include "platform/BalloonWindowFactory.h"
#include "platform/Dialogs.h"
#include "platform/DisplayMode.h"
#include "platform/FileSettingsRegistry.h"
#include "platform/LinkOpener.h"
#include "platform/MailSocket.h"
#include "platform/MainWindowFactory.h"
#include "platform/PopupMenus.h"
#include "platform/TrayIcon.h"
#include "platform/WiimoteTransport.h"
#include "support/FakePlatform.h"

namespace plimbo::testing {

// Reports an enumeration that worked but found no devices, and fails every open with NotFound.
class NoWiimote final : public platform::WiimoteTransport {
  public:
    std::optional<std::vector<platform::HidDeviceInfo>> enumerate() override {
        return std::vector<platform::HidDeviceInfo>{};
    }
    bool supportsOutputReports() const override { return false; }
    std::unique_ptr<platform::WiimoteConnection> open(const std::string&,
                                                      platform::HidResult& error) override {
        error.status = platform::HidStatus::NotFound;
        return nullptr;
    }
};

// No balloon windows are ever created; the viewer is given null for them.
class NoBalloonWindows final : public platform::BalloonWindowFactory {
  public:
    std::unique_ptr<platform::BalloonWindows> createBalloonWindows(
        platform::WindowHandle*, platform::BalloonWindowEvents&) override {
        return nullptr;
    }
};

class FixedTextMetrics final : public platform::BalloonTextMetrics {
  public:
    // Width is 6 per byte of UTF-8, not per character: "abc" measures 18 × 12, and one three-byte
    // Japanese character also measures 18.
    platform::BalloonTextSize measure(platform::BalloonFont, std::string_view utf8) const override {
        return {static_cast<int>(utf8.size()) * 6, 12};
    }
};

class NoLinks final : public platform::LinkOpener {
  public:
    // Every link fails to open.
    bool openLink(std::string_view) override { return false; }
};

// Records every opening; answers from `choices` (none: closed without a choice).
class FakePopupMenus final : public platform::PopupMenus {
  public:
    struct Opening {
        std::vector<platform::MenuItem> items;
        platform::ScreenPoint at;
        bool menuOpenDuring = false;
    };
    std::optional<int> track(const std::vector<platform::MenuItem>& items, platform::ScreenPoint at,
                             platform::WindowHandle*) override {
        // The viewer is asked for its menu-open state during tracking, so a test can see it was
        // marked open while the menu was up; without a viewer this is false.
        openings.push_back({items, at, viewer != nullptr && viewer->isMenuOpen()});
        if (choices.empty()) {
            return std::nullopt;
        }
        // A queued nullopt also means closed without a choice, so the tests can script dismissals
        // between real choices.
        const std::optional<int> choice = choices.front();
        choices.pop_front();
        return choice;
    }
    std::vector<Opening> openings;
    std::deque<std::optional<int>> choices;
    const PlimboViewer* viewer = nullptr;
};

class FakeTrayIcon final : public platform::TrayIcon {};

class FakeTrayIcons final : public platform::TrayIcons {
  public:
    // Setting hasArea to false simulates a desktop with no tray area.
    bool available() const override { return hasArea; }
    std::unique_ptr<platform::TrayIcon> add(const platform::TrayIconOptions& added,
                                            platform::TrayIconListener& to) override {
        // Keeps the last options and listener so a test can inspect them and call tray events as
        // the user would; adds counts every icon added.
        options = added;
        listener = &to;
        ++adds;
        return std::make_unique<FakeTrayIcon>();
    }
    bool hasArea = true;
    int adds = 0;
    platform::TrayIconOptions options;
    platform::TrayIconListener* listener = nullptr;
};

// The dialog as its procedure sees it: texts by identifier, and whether
// and how it was ended.
class FakeDialogWindow final : public platform::DialogWindow {
  public:
    void setItemText(int id, const std::string& utf8) override { texts[id] = utf8; }
    std::string itemText(int id) const override {
        const auto found = texts.find(id);
        // An id that was never set reads as an empty string.
        return found == texts.end() ? std::string() : found->second;
    }
    void end(int result) override { ended = result; }
    std::map<int, std::string> texts;
    std::optional<int> ended;
};

// Runs `script` between the initialisation and the end, as a user would.
class FakeDialogRunner final : public platform::DialogRunner {
  public:
    int runModal(int resourceId, platform::WindowHandle*,
                 platform::DialogProcedure& procedure) override {
        ranResource = resourceId;
        // A fresh window for each run, so texts and the end result never carry over from an
        // earlier dialog; it stays a member so tests can inspect it afterwards.
        window = FakeDialogWindow{};
        procedure.initDialog(window);
        if (script) {
            script(window, procedure);
        }
        // A procedure that never ended the dialog gives -1.
        return window.ended.value_or(-1);
    }
    std::function<void(FakeDialogWindow&, platform::DialogProcedure&)> script;
    FakeDialogWindow window;
    int ranResource = 0;
};

class FakeDisplayModes final : public platform::DisplayModes {
  public:
    bool switchTo(int width, int height) override {
        switches.push_back({width, height});
        // Every request is recorded; accept decides whether the switch succeeds.
        return accept;
    }
    void restore() override { ++restores; }
    bool accept = true;
    std::vector<std::pair<int, int>> switches;
    int restores = 0;
};

class FakeAutostart final : public platform::Autostart {
  public:
    std::optional<std::string> executablePath() const override { return executable; }
    std::optional<std::string> currentDirectory() const override { return directory; }
    bool currentDirectoryOnOpticalDisc() const override { return opticalDisc; }
    // The entry exists only after createEntry and until removeEntry, both of which always succeed.
    std::optional<bool> entryExists() const override { return entry.has_value(); }
    bool createEntry(const platform::AutostartEntry& created) override {
        entry = created;
        return true;
    }
    bool removeEntry() override {
        entry.reset();
        return true;
    }
    std::optional<std::string> executable = "/opt/plimbo/plimbo";
    std::optional<std::string> directory = "/home/user/plimbo";
    bool opticalDisc = false;
    std::optional<platform::AutostartEntry> entry;
};

class FakeMailSocket final : public platform::MailSocket {
  public:
    // Keeps the listener so a test can feed mail counts; it never fails and never writes an error.
    bool listen(platform::MailCountListener& to, std::string&) override {
        listener = &to;
        return true;
    }
    platform::MailCountListener* listener = nullptr;
};

class FakeMainWindowFactory final : public platform::MainWindowFactory {
  public:
    std::unique_ptr<platform::MainWindow> createMainWindow(
        const platform::MainWindowOptions& options, platform::MainWindowListener& to) override {
        auto window = std::make_unique<FakeMainWindow>();
        // The rect is left, top, right, bottom, built from the position and size in the options.
        window->rect = {options.x, options.y, options.x + options.width,
                        options.y + options.height};
        created.push_back(options);
        listener = &to;
        // A raw pointer to the window the viewer now owns; it is only valid while the viewer keeps
        // that window.
        last = window.get();
        return window;
    }
    std::vector<platform::MainWindowOptions> created;
    platform::MainWindowListener* listener = nullptr;
    FakeMainWindow* last = nullptr;
};

// One viewer on fakes; the settings store lives in a folder of its own.
class CommandTestViewer {
  public:
    explicit CommandTestViewer(const std::string& name)
        : directory_(std::filesystem::path(::testing::TempDir()) / ("plimbo-commands-" + name)),
          registry_(resetDirectory(directory_)) {
        services_.popupMenus = &menus;
        services_.trayIcons = &tray;
        services_.dialogs = &dialogs;
        services_.displayModes = &displayModes;
        services_.autostart = &autostart;
        services_.mailSocket = &mailSocket;
        services_.mainWindows = &windows;
        // The viewer is made only after every fake is plugged into services_, and menus gets the
        // viewer afterwards so openings can record its menu state.
        viewer = std::make_unique<PlimboViewer>(services_);
        menus.viewer = viewer.get();
    }
    ~CommandTestViewer() {
        // The viewer is destroyed first, so it is gone before its settings folder is deleted.
        viewer.reset();
        std::filesystem::remove_all(directory_);
    }

    platform::SettingsRegistry& registry() { return registry_; }

    FakePlatform platform;
    FakePopupMenus menus;
    FakeTrayIcons tray;
    FakeDialogRunner dialogs;
    FakeDisplayModes displayModes;
    FakeAutostart autostart;
    FakeMailSocket mailSocket;
    FakeMainWindowFactory windows;

  private:
    static std::filesystem::path resetDirectory(const std::filesystem::path& directory) {
        std::filesystem::remove_all(directory);
        return directory;
    }

    std::filesystem::path directory_;
    platform::FileSettingsRegistry registry_;
    NoWiimote wiimote_;
    NoBalloonWindows balloonWindows_;
    FixedTextMetrics textMetrics_;
    NoLinks links_;
    // Declared after the registry and the fakes it refers to, so they are all built before this
    // initialiser runs.
    ViewerServices services_{platform.services, registry_,    wiimote_,
                             balloonWindows_,   textMetrics_, links_,
                             nullptr,           nullptr,      nullptr};

  public:
    // Declared last and created in the constructor body, once every service it uses is set up.
    std::unique_ptr<PlimboViewer> viewer;
};

}  // namespace plimbo::testing
