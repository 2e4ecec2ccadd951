// The program's entry point: reads the command line, builds the Qt
// platform backends and the one viewer, and runs it (or one of the other
// modes: a snapshot without a window, a feed dump, a mail notification).
#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CharacterSearch.h"
#include "app/CommandLine.h"
#include "app/PlimboViewer.h"
#include "app/RunViewer.h"
#include "data/DataFileReader.h"
#include "feed/DumpFeedCommand.h"
#include "grammar/CharacterLoad.h"
#include "platform/FileSettingsRegistry.h"
#include "platform/StderrMessageBox.h"
#include "platform/curl/CurlHttpClient.h"
#include "platform/hidapi/HidapiWiimoteTransport.h"
#include "platform/openal/OpenAlAudioOutput.h"
#include "platform/qt/QtBalloonTextMetrics.h"
#include "platform/qt/QtBalloonWindowFactory.h"
#include "platform/qt/QtLinkOpener.h"
#include "platform/qt/QtMainWindow.h"
#include "platform/qt/QtMainWindowFactory.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtPopupMenus.h"
#include "platform/qt/QtTemplateDialog.h"
#include "platform/qt/QtTrayIcons.h"
#include "platform/qt/UiTranslation.h"
#include "platform/qt/UnixMailSocket.h"
#include "platform/qt/UnscaledApplication.h"
#include "platform/qt/XRandrDisplayModes.h"
#include "platform/qt/XdgAutostart.h"
#include "render/Snapshot.h"
#include "xml/CodePageConversion.h"

namespace {

// What every mode with a viewer needs of the desktop: the settings file, the
// Wii Remote's HID access, the balloon's windows and fonts, and the link
// opener.
struct ViewerBackends {
    plimbo::platform::FileSettingsRegistry settings{
        plimbo::platform::FileSettingsRegistry::defaultDirectory()};
    plimbo::platform::HidapiWiimoteTransport wiimote;
    plimbo::platform::qt::QtBalloonWindowFactory balloonWindows;
    plimbo::platform::qt::QtBalloonTextMetrics balloonText;
    plimbo::platform::qt::QtLinkOpener links;

    plimbo::ViewerServices servicesOn(plimbo::platform::Services& platform) {
        return plimbo::ViewerServices{platform,       settings,    wiimote,
                                      balloonWindows, balloonText, links};
    }
};

int runCharacter(int argc, char** argv, const plimbo::CommandLine& commandLine) {
    if (!plimbo::platform::qt::displayFound()) {
        std::fputs(
            "plimbo: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); "
            "--snapshot FILE.png renders the character without one\n",
            stderr);
        return 1;
    }
    plimbo::platform::qt::preferX11();
    // Qt sees only the program name: every argument is ours.
    int qtArgc = 1;
    const auto application = plimbo::platform::qt::makeUnscaledApplication(qtArgc, argv);
    (void)argc;
    QApplication::setQuitOnLastWindowClosed(false);
    plimbo::platform::qt::installUiTranslation(*application);
    // Qt adopts the user's locale; numbers in files and dumps keep the "C" form.
    std::setlocale(LC_NUMERIC, "C");

    plimbo::platform::qt::QtPlatform platform;
    ViewerBackends backends;
    plimbo::platform::openal::OpenAlAudioOutput audio;
    plimbo::platform::CurlHttpClient http;
    plimbo::platform::qt::QtMainWindowFactory windows;
    // The balloon stays above the character's own window.
    backends.balloonWindows.setOwnerResolver([](plimbo::platform::WindowHandle* owner) -> QWindow* {
        auto* window = dynamic_cast<plimbo::platform::qt::QtMainWindow*>(owner);
        return window != nullptr && window->widget() != nullptr ? window->widget()->windowHandle()
                                                                : nullptr;
    });
    plimbo::platform::qt::QtPopupMenus menus;
    plimbo::platform::qt::QtTrayIcons trayIcons;
    plimbo::platform::qt::QtDialogRunner dialogs;
    plimbo::platform::qt::XRandrDisplayModes displayModes;
    plimbo::platform::qt::XdgAutostart autostart;
    plimbo::platform::qt::UnixMailSocket mailSocket;

    plimbo::ViewerServices services = backends.servicesOn(platform.services());
    services.audioOutput = &audio;
    services.http = &http;
    services.mainWindows = &windows;
    services.popupMenus = &menus;
    services.trayIcons = &trayIcons;
    services.dialogs = &dialogs;
    services.displayModes = &displayModes;
    services.autostart = &autostart;
    services.mailSocket = &mailSocket;
    plimbo::PlimboViewer viewer(services);
    const int result = plimbo::runViewer(viewer, commandLine.dataFilePath);
    // A failed start-up is a failure for the shell as well.
    return result == 0 ? 0 : 1;
}

// Selects the equipment item `utf8Name` as its menu command would; false
// when no item has that name. Item names are code page 932 text.
bool selectEquipment(plimbo::CharacterModel& model, const std::string& utf8Name) {
    const std::string name = plimbo::utf8ToCp932(utf8Name);
    if (!model.equipmentRoot) {
        return false;
    }
    plimbo::EquipmentCategory* holder = nullptr;
    model.equipmentRoot->forEachItem(
        [&](const plimbo::EquipmentItem& item, const plimbo::EquipmentCategory& category) {
            if (holder == nullptr && item.name == name) {
                holder = const_cast<plimbo::EquipmentCategory*>(&category);
            }
        });
    if (holder == nullptr) {
        return false;
    }
    holder->select(name);
    return true;
}

int takeCharacterSnapshot(char** argv, const plimbo::CommandLine& commandLine) {
    // No window is shown: Qt runs without a display, and message boxes become
    // lines on the standard error stream.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    const auto application = plimbo::platform::qt::makeUnscaledApplication(qtArgc, argv);
    std::setlocale(LC_NUMERIC, "C");

    plimbo::platform::qt::QtPlatform platform;
    plimbo::platform::StderrMessageBox messages;
    const plimbo::platform::Services& qt = platform.services();
    plimbo::platform::Services services{qt.clock, qt.wallClock, qt.eventLoop,      qt.random,
                                        messages, qt.screen,    qt.startupProgress};
    ViewerBackends backends;
    plimbo::PlimboViewer viewer(backends.servicesOn(services));

    plimbo::DataFileReader reader;
    if (!plimbo::loadCharacterData(reader, commandLine.dataFilePath, viewer, messages)) {
        std::fprintf(stderr, "plimbo: %s: cannot load the character\n",
                     commandLine.dataFilePath.c_str());
        return 1;
    }
    for (const std::string& item : commandLine.equipment) {
        if (!selectEquipment(viewer.sceneState.model, item)) {
            std::fprintf(stderr, "plimbo: no equipment item is named %s\n", item.c_str());
            return 1;
        }
    }
    plimbo::SnapshotOptions options;
    options.outputPath = commandLine.snapshotFile;
    options.dataFilePath = commandLine.dataFilePath;
    options.frame = commandLine.frame.value_or(1);
    options.width = commandLine.width.value_or(viewer.geometry.windowWidth);
    options.height = commandLine.height.value_or(viewer.geometry.windowHeight);
    options.samples = commandLine.samples.value_or(4);
    // Loaded above, so that the window size of the data file is known.
    const auto alreadyLoaded = [](const std::string&, plimbo::SceneState&, std::string&) {
        return true;
    };
    const plimbo::SnapshotResult result =
        plimbo::takeSnapshot(options, viewer.sceneState, alreadyLoaded);
    if (!result.ok) {
        std::fprintf(stderr, "plimbo: %s\n", result.message.c_str());
        return 1;
    }
    return 0;
}

int dumpFeed(const plimbo::CommandLine& commandLine) {
    std::setlocale(LC_NUMERIC, "C");
    plimbo::platform::CurlHttpClient http;
    return plimbo::runDumpFeed(commandLine.feedAddress, &http, stdout, stderr);
}

// Hands a new-mail count to the running program.
int notifyMail(const plimbo::CommandLine& commandLine) {
    std::string error;
    if (!plimbo::platform::qt::sendMailCount(commandLine.mailCount, error)) {
        std::fprintf(stderr, "plimbo: no running Plimbo took the mail count: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// The usage in the user's language, with the folders searched for the
// character.
int printHelp(char** argv, const std::string& program, const std::vector<std::string>& folders) {
    int qtArgc = 1;
    QCoreApplication application(qtArgc, argv);
    plimbo::platform::qt::installUiTranslation(application);
    const QString text = plimbo::platform::qt::uiText(plimbo::usageText(program)) + "\n" +
                         plimbo::platform::qt::uiText(plimbo::characterSearchText(folders));
    std::fputs(text.toStdString().c_str(), stdout);
    return 0;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The folders that may hold the default character. The source tree's
// assets count only for the program in its own build tree, so an installed
// copy never reaches into a checkout.
std::vector<std::string> defaultCharacterFolders() {
    plimbo::CharacterPlaces places;
    places.dataHome = environment("XDG_DATA_HOME");
    places.dataDirs = environment("XDG_DATA_DIRS");
    places.home = environment("HOME");
    std::error_code error;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
    const std::string buildTree = PLIMBO_BUILD_TREE "/";
    if (!error && program.starts_with(buildTree)) {
        places.sourceAssets = PLIMBO_SOURCE_ASSETS;
    }
    return plimbo::defaultCharacterFolders(places);
}

// Picks the data file and makes its folder the working folder: a character's
// textures, sounds and message files lie beside its data file, wherever it
// was found. Paths the user gave stay where they pointed.
void enterCharacterFolder(plimbo::CommandLine& commandLine,
                          const std::vector<std::string>& folders) {
    namespace fs = std::filesystem;
    const std::string chosen = plimbo::chooseDataFile(
        commandLine.dataFileGiven ? commandLine.dataFilePath : std::string(), folders);
    std::error_code error;
    const fs::path dataFile = fs::absolute(chosen, error);
    if (error || !fs::is_regular_file(dataFile, error)) {
        // Loaded as named, so that the load fails with its own message.
        commandLine.dataFilePath = chosen;
        if (!commandLine.dataFileGiven) {
            std::fprintf(stderr, "plimbo: no character found\n%s",
                         plimbo::characterSearchText(folders).c_str());
        }
        return;
    }
    if (!commandLine.snapshotFile.empty()) {
        commandLine.snapshotFile = fs::absolute(commandLine.snapshotFile, error).string();
    }
    if (::chdir(dataFile.parent_path().c_str()) == 0) {
        commandLine.dataFilePath = dataFile.string();
    } else {
        commandLine.dataFilePath = chosen;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const plimbo::CommandLineResult parsed = plimbo::parseCommandLine(arguments);
    const std::string program = "plimbo";
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(), parsed.error.c_str(),
                     plimbo::usageText(program).c_str());
        return 2;
    }
    plimbo::CommandLine commandLine = parsed.commandLine;
    const std::vector<std::string> folders = defaultCharacterFolders();
    if (commandLine.mode == plimbo::CommandLine::Mode::Run ||
        commandLine.mode == plimbo::CommandLine::Mode::Snapshot) {
        enterCharacterFolder(commandLine, folders);
    }
    switch (commandLine.mode) {
        case plimbo::CommandLine::Mode::Help:
            return printHelp(argv, program, folders);
        case plimbo::CommandLine::Mode::Version:
            std::fputs(plimbo::versionText().c_str(), stdout);
            return 0;
        case plimbo::CommandLine::Mode::Run:
            return runCharacter(argc, argv, commandLine);
        case plimbo::CommandLine::Mode::Snapshot:
            return takeCharacterSnapshot(argv, commandLine);
        case plimbo::CommandLine::Mode::DumpFeed:
            return dumpFeed(commandLine);
        case plimbo::CommandLine::Mode::NotifyMail:
            return notifyMail(commandLine);
        default:
            std::fprintf(stderr, "%s: this mode is not available yet\n", program.c_str());
            return 2;
    }
}
