#include "platform/platform_log.h"

#include "platform/system_log.h"

#include <atomic>

namespace tolvane::PlatformLog {
namespace {

constinit std::atomic<Sink> installed{nullptr};

// A path or a bus's error text on one line of the system log.
QString oneLine(QString text)
{
    for (QChar& c : text) {
        if (c.unicode() < 0x20)
            c = u'?';
    }
    return text;
}

} // namespace

void setSink(Sink sink)
{
    installed.store(sink);
}

void warn(const QString& message, const QString& detail)
{
    if (const Sink sink = installed.load())
        sink(message, detail);
    else
        SystemLog::write(SystemLog::Priority::Error, message + QStringLiteral(": ") + oneLine(detail));
}

} // namespace tolvane::PlatformLog
