// The application: one per user, its window and tray menu around the one environment.
#include "log/log.h"
#include "model/app_info.h"
#include "platform/app_paths.h"
#include "platform/leftover_files.h"
#include "platform/termination_signals.h"
#include "services/app_environment.h"
#include "services/single_instance.h"
#include "ui/shell/qt_translations.h"
#include "ui/shell/tolvane_app.h"

#include <cstdio>

#include <QApplication>
#include <QFileInfo>

using namespace tolvane;

namespace {

// A kill in the middle of a replacement leaves its temporary file behind; only this instance writes them.
void removeLeftoverTemporaries()
{
    const QStringList names{QFileInfo(AppPaths::stateFile()).fileName(), QFileInfo(AppPaths::statsFile()).fileName(),
                            QFileInfo(AppPaths::credentialsFile()).fileName(),
                            QFileInfo(AppPaths::scheduleOccurrencesFile()).fileName()};
    for (const QString& path : LeftoverFiles::removeTemporaries(AppPaths::supportDirectory(), names))
        Log::shared().info(QStringLiteral("removed a temporary file left by an interrupted save"), path);
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything else: a logout right after an autostart must still end in the orderly shutdown.
    TerminationSignals::install();
    Log::takePlatformWarnings();
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppPaths::appName());
    QApplication::setApplicationVersion(AppInfo::version());
    QApplication::setApplicationDisplayName(AppInfo::name());
    QGuiApplication::setDesktopFileName(AppPaths::bundleIdentifier());

    // Decided before the environment exists, so a second instance never touches the first one's files.
    SingleInstance instance(AppPaths::bundleIdentifier(), AppPaths::socketPath(), AppPaths::instanceLockFile());
    switch (instance.claim()) {
    case SingleInstance::Claim::ShownRunning:
        return 0;
    case SingleInstance::Claim::AlreadyRunning:
        std::fprintf(stderr, "tolvane: %s\n", qPrintable(instance.message()));
        return 1;
    case SingleInstance::Claim::Unanswered:
        // Started at login there is no terminal to read: the log and the system log say it too.
        std::fprintf(stderr, "tolvane: %s\n", qPrintable(instance.message()));
        Log::shared().error(QStringLiteral("did not start"), instance.message());
        return 1;
    case SingleInstance::Claim::Primary:
        break;
    }
    if (!instance.warning().isEmpty()) {
        std::fprintf(stderr, "tolvane: %s\n", qPrintable(instance.warning()));
        Log::shared().warn(QStringLiteral("running without the instance lock"), instance.warning());
    }

    removeLeftoverTemporaries();
    if (!QtTranslations::install(app))
        Log::shared().warn(QStringLiteral("no Chinese catalogue of Qt's own texts: its dialogs stay in English"),
                           QtTranslations::folder());
    AppEnvironment::Platform platform;
    platform.beep = [] { QApplication::beep(); };
    AppEnvironment environment(std::move(platform));
    TolvaneApp shell(environment);
    instance.onActivate = [&shell] { shell.showWindow(); };

    shell.showWindow();
    // Last before the loop: a quit asked for outside a running loop would be lost, and a signal caught
    // while the application was being built is handled in the loop's first round.
    TerminationSignals::listen(&app, [] { QCoreApplication::quit(); });
    return app.exec();
}
