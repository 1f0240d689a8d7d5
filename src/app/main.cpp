// Until the window exists, the program loads the user's state, reports what it found and exits.
#include "log/log.h"
#include "model/app_info.h"
#include "model/state_file.h"
#include "platform/app_paths.h"

#include <cstdio>

#include <QCoreApplication>

using namespace tolvane;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(AppPaths::appName());
    QCoreApplication::setApplicationVersion(AppInfo::version());

    const QString path = AppPaths::stateFile();
    const AppState state = StateFile::load(path, Log::shared());
    Log::shared().info(QStringLiteral("started"), AppInfo::name() + u' ' + AppInfo::version());

    const QString summary = QStringLiteral("%1 %2\nstate: %3\n%4 website rules, %5 application rules, %6 schedules\n")
                                .arg(AppInfo::name(), AppInfo::version(), path)
                                .arg(state.blocklist.websites.size())
                                .arg(state.blocklist.apps.size())
                                .arg(state.focusSchedules.size());
    std::fputs(summary.toUtf8().constData(), stdout);
    return 0;
}
