#pragma once

#include <functional>

#include <QObject>

namespace tolvane::TerminationSignals {

// Calls `handler` on the context's thread, from its event loop, when SIGTERM, SIGINT or SIGHUP arrives, so a
// quit by signal runs the same orderly shutdown as the quit command. Install once per process.
void install(QObject* context, std::function<void()> handler);

} // namespace tolvane::TerminationSignals
