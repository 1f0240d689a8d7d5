// The application: one per user, its window and tray menu around the one environment.
#include "model/app_info.h"
#include "platform/app_paths.h"
#include "platform/termination_signals.h"
#include "services/app_environment.h"
#include "ui/shell/single_instance.h"
#include "ui/shell/tolvane_app.h"

#include <cstdio>

#include <QApplication>

using namespace tolvane;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppPaths::appName());
    QApplication::setApplicationVersion(AppInfo::version());
    QApplication::setApplicationDisplayName(AppInfo::name());
    QGuiApplication::setDesktopFileName(AppPaths::bundleIdentifier());

    // Decided before the environment exists, so a second instance never touches the first one's files.
    SingleInstance instance(AppPaths::bundleIdentifier(), AppPaths::socketPath());
    switch (instance.claim()) {
    case SingleInstance::Claim::ShownRunning:
        return 0;
    case SingleInstance::Claim::AlreadyRunning:
        std::fprintf(stderr, "tolvane: %s\n", qPrintable(instance.message()));
        return 1;
    case SingleInstance::Claim::Primary:
        break;
    }

    AppEnvironment::Platform platform;
    platform.beep = [] { QApplication::beep(); };
    AppEnvironment environment(std::move(platform));
    TolvaneApp shell(environment);
    instance.onActivate = [&shell] { shell.showWindow(); };
    TerminationSignals::install(&app, [] { QCoreApplication::quit(); });

    shell.showWindow();
    return app.exec();
}
