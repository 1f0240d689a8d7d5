/*
 * Runs systemctl as a child and takes the answer from its success alone, since --quiet prints no
 * state; any other outcome reads as not active.
 */
#include "platform/service_manager.h"

#include "platform/child_process.h"

namespace tolvane::ServiceManager {

bool isActive(const QString& unit)
{
    const ChildResult result =
        runChild(QStringLiteral("systemctl"), {QStringLiteral("is-active"), QStringLiteral("--quiet"), unit},
                 {.channels = ChildOutput::OutputOnly, .input = {}, .environment = {}, .started = {}});
    return result.succeeded();
}

} // namespace tolvane::ServiceManager
