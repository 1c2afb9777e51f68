#include "app/Application.h"
#include "app/SettingsFile.h"
#include "desktop/CommandLine.h"
#include "desktop/SessionPlatform.h"
#include "device/ReceiverWatcher.h"
#include "platform/DataFolders.h"
#include "platform/EndOfSession.h"
#include "platform/Language.h"
#include "platform/QtDialogs.h"
#include "platform/Shell.h"
#include "sim/SimulatorWatcher.h"
#include "window/DesktopIntegration.h"
#include "window/TMain.h"

#include "VelkorConfig.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace {

// The language a start speaks in: the settings' choice, else the locale's.
UiLanguage startLanguage(const DataFolders& folders) {
    return language::choose(SettingsFile(Application::settingsPathIn(folders.settings)).language(),
                            language::localeFromEnvironment());
}

// A start whose arguments ask only for a text (--help, --version, or a wrong
// argument) prints it and ends without a window system, as command-line
// tools do: run from a console with no display, or by a script. Returns its
// exit code, or nothing for a start that runs.
std::optional<int> printOnly(int argc, char** argv, bool simulating) {
    QCoreApplication core(argc, argv);
    const QStringList arguments = withoutToolkitOptions(QCoreApplication::arguments().mid(1));
    // Most starts run: they need no language to learn that.
    if (parseCommandLine(arguments, Application::ProgramVersion, simulating).outcome ==
        CommandLine::Outcome::Run)
        return std::nullopt;
    Translations translations;
    translations.install(startLanguage(dataFoldersFor(QCoreApplication::applicationDirPath())));
    const CommandLine line = parseCommandLine(arguments, Application::ProgramVersion, simulating);
    if (line.outcome == CommandLine::Outcome::Error) {
        std::fprintf(stderr, "Velkor: %s\n", line.text.toLocal8Bit().constData());
        return CommandLine::ExitUsage;
    }
    std::fputs(line.text.toLocal8Bit().constData(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool simulating = qEnvironmentVariable("VELKOR_SIMULATOR") == QLatin1String("1");
    if (const std::optional<int> printed = printOnly(argc, argv, simulating))
        return *printed;
    // In a Wayland session a window can neither place itself nor stay on top;
    // through XWayland it can. Read before Qt picks its platform.
    const QByteArray platform = platformForSession(SessionEnvironment::current(argc, argv));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    QApplication app(argc, argv);
    // A copy that may write its own folder keeps its files there; an installed
    // one keeps them in the user's folders. The update files stay beside the
    // program in either case.
    const QString programDir = QCoreApplication::applicationDirPath();
    const DataFolders folders = dataFoldersFor(programDir);

    // The language is chosen once, before anything is shown.
    const UiLanguage language = startLanguage(folders);
    Translations translations;
    translations.install(language);
    const CommandLine line =
        parseCommandLine(QCoreApplication::arguments().mid(1), Application::ProgramVersion, simulating);
    QApplication::setApplicationName(QStringLiteral("Velkor"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velkor"));
    QApplication::setQuitOnLastWindowClosed(false);
#ifdef VELKOR_APP_ID
    // Lets the desktop match the window with its entry (Wayland's app id).
    QGuiApplication::setDesktopFileName(QStringLiteral(VELKOR_APP_ID));
#endif

    std::unique_ptr<HidDeviceWatcher> watcher;
    SimulatorWatcher* simulator = nullptr;
    if (simulating) {
        // Its memory lives in the user's data folder, beside the log (or beside
        // a portable program).
        auto sim = std::make_unique<SimulatorWatcher>(
            QDir(folders.log).absoluteFilePath(QStringLiteral("Velkor-simulator.bin")));
        simulator = sim.get();
        watcher = std::move(sim);
    } else
        watcher = makeReceiverWatcher();
    QtDialogs dialogs;
    DesktopShell shell;

    // Until the event loop runs a signal is only noted; the start then stops
    // at the next step it reaches.
    Application* running = nullptr;
    bool signalled = false;
    QObject signalOwner;
    closeOnSessionEnd(&signalOwner, [&] {
        signalled = true;
        if (running)
            running->requestClose(Application::CloseReason::Unattended);
        else
            dialogs.dismissAll(true);
    });

    // A start that only asks the running copy to close makes no folder either.
    if (!line.quits())
        QDir().mkpath(folders.settings);

    AppContext ctx;
    ctx.dataDir = folders.settings;
    ctx.logDir = folders.log;
    ctx.programDir = programDir;
    ctx.spareDir = folders.spare;
    ctx.updateRoute = folders.update;
    ctx.controller = watcher.get();
    ctx.simulator = simulator;
    ctx.dialogs = &dialogs;
    ctx.shell = &shell;
    ctx.arguments = QCoreApplication::arguments().mid(1);
    ctx.language = language;

    Application velkor(ctx);
    if (!velkor.shouldRun() || signalled)
        return velkor.exitCode();
#if VELKOR_BUILD_TESTS
    // The test build can play a copy whose start keeps it busy (a long settings
    // file): it holds the lock and listens, but its event loop does not run yet.
    if (const int busyMs = qEnvironmentVariableIntValue("VELKOR_TEST_BUSY_START_MS"); busyMs > 0)
        QThread::msleep(static_cast<unsigned long>(busyMs));
#endif
    // Without a tray the balloons become the desktop's notifications; made
    // before the window, so it outlives the window's tray.
    DesktopIntegration desktop(velkor);
    TMain window(velkor);
    desktop.prepare(window);
    window.FormCreate();
    // Said once the settings have switched the log on or off.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        velkor.WriteLog(
            QStringLiteral("Окно Wayland: место окна и «поверх других окон» выбирает не программа, "
                           "а композитор."));
    desktop.start();
    running = &velkor;
    if (signalled)
        velkor.requestClose(Application::CloseReason::Unattended);
    int rc = 0;
    if (!velkor.closed())
        rc = QApplication::exec();
    watcher->stop();
    return rc != 0 ? rc : velkor.exitCode();
}
