/*
 * Passes messages to syslog, opening the connection at the first write.
 */
#include "platform/system_log.h"

#include "platform/app_paths.h"

#include <mutex>
#include <syslog.h>

#include <QByteArray>

namespace tolvane::SystemLog {
namespace {

void openOnce()
{
    // Threads that make their first write at the same time wait here until openlog() has returned.
    static std::once_flag once;
    std::call_once(once, [] {
        // openlog keeps the pointer: the ident must live as long as the process.
        static const QByteArray ident = AppPaths::bundleIdentifier().toUtf8();
        openlog(ident.constData(), LOG_PID | LOG_NDELAY, LOG_USER);
    });
}

int level(Priority priority)
{
    switch (priority) {
    case Priority::Debug:
        return LOG_DEBUG;
    case Priority::Info:
        return LOG_INFO;
    case Priority::Error:
        return LOG_ERR;
    }
    // Reached only by a value outside the enumerators.
    return LOG_INFO;
}

} // namespace

void write(Priority priority, const QString& message)
{
    openOnce();
    // Going through "%s" keeps percent signs in a message from being taken as conversions.
    syslog(level(priority), "%s", message.toUtf8().constData());
}

} // namespace tolvane::SystemLog
