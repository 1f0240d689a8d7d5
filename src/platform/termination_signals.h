#pragma once

#include <functional>

#include <QObject>

namespace tolvane::TerminationSignals {

// Catches SIGTERM, SIGINT and SIGHUP from here on, so a quit by signal runs the same orderly shutdown as
// the quit command; a signal caught before listen() waits for it. Call first in main, once per process.
void install();

// Calls `handler` on the context's thread, from its event loop, once for the signals caught since the last
// call, those before listen() included. Call once, after install() and before the event loop runs.
void listen(QObject* context, std::function<void()> handler);

} // namespace tolvane::TerminationSignals
