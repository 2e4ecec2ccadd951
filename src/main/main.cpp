// The program's entry point: reads the command line, builds the Qt
// platform backends and the one viewer, and runs it (or one of the other
// modes: a snapshot without a window, a feed dump, a mail notification).
#include <QApplication>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/PlimboViewer.h"
#include "app/RunViewer.h"
#include "platform/FileSettingsRegistry.h"
#include "platform/curl/CurlHttpClient.h"
#include "platform/hidapi/HidapiWiimoteTransport.h"
#include "platform/openal/OpenAlAudioOutput.h"
#include "platform/qt/QtBalloonTextMetrics.h"
#include "platform/qt/QtBalloonWindowFactory.h"
#include "platform/qt/QtLinkOpener.h"
#include "platform/qt/QtMainWindowFactory.h"
#include "platform/qt/QtPlatform.h"

namespace {

int runCharacter(int argc, char** argv, const plimbo::CommandLine& commandLine) {
    plimbo::platform::qt::preferX11();
    // Qt sees only the program name: every argument is ours.
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    (void)argc;
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt adopts the user's locale; numbers in files and dumps keep the "C" form.
    std::setlocale(LC_NUMERIC, "C");

    plimbo::platform::qt::QtPlatform platform;
    plimbo::platform::FileSettingsRegistry settings(
        plimbo::platform::FileSettingsRegistry::defaultDirectory());
    plimbo::platform::HidapiWiimoteTransport wiimote;
    plimbo::platform::qt::QtBalloonWindowFactory balloonWindows;
    plimbo::platform::qt::QtBalloonTextMetrics balloonText;
    plimbo::platform::qt::QtLinkOpener links;
    plimbo::platform::openal::OpenAlAudioOutput audio;
    plimbo::platform::CurlHttpClient http;
    plimbo::platform::qt::QtMainWindowFactory windows;

    plimbo::PlimboViewer viewer(plimbo::ViewerServices{platform.services(), settings, wiimote,
                                                       balloonWindows, balloonText, links, &audio,
                                                       &http, &windows});
    const int result = plimbo::runViewer(viewer, commandLine.dataFilePath);
    // A failed start-up is a failure for the shell as well.
    return result == 0 ? 0 : 1;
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
    const plimbo::CommandLine& commandLine = parsed.commandLine;
    switch (commandLine.mode) {
        case plimbo::CommandLine::Mode::Help:
            std::fputs(plimbo::usageText(program).c_str(), stdout);
            return 0;
        case plimbo::CommandLine::Mode::Version:
            std::fputs(plimbo::versionText().c_str(), stdout);
            return 0;
        case plimbo::CommandLine::Mode::Run:
            return runCharacter(argc, argv, commandLine);
        default:
            std::fprintf(stderr, "%s: this mode is not available yet\n", program.c_str());
            return 2;
    }
}
