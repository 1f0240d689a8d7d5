/*
 * Starts the daemon and gives the thread to the event loop that drives it, or exits with status 1
 * if the socket cannot be served.
 */
#include "helper_daemon.h"

#include "helperlink/helper_constants.h"
#include "log/log.h"
#include "platform/byte_channel.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    tolvane::Log::takePlatformWarnings();
    // Declared before the daemon, so it outlives the daemon's notifiers and timers.
    QCoreApplication application(argc, argv);
    tolvane::ignoreBrokenPipeSignal();
    tolvane::Log& log = tolvane::Log::shared();
    tolvane::HelperDaemon daemon(tolvane::HelperConstants::socketPath(), log);
    if (const std::optional<QString> failure = daemon.start()) {
        log.error(QStringLiteral("the helper could not start"), *failure);
        return 1;
    }
    log.info(QStringLiteral("helper started, protocol version ") + tolvane::HelperConstants::version());
    return application.exec();
}
