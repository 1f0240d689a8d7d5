#pragma once

#include <QByteArrayList>
#include <QtGlobal>

namespace tolvane::test {

// The fields of the kernel's "stat" line of a process after its name in parentheses (which may hold any
// byte): the state first, then the parent, and so on; empty when there is no such process.
QByteArrayList procStatFields(qint64 pid);

// Whether every thread of `pid` is stopped by a signal (state T). A stop signal takes effect on each thread
// only when it next runs, which on a busy machine can be well after the signal was sent.
bool allThreadsStopped(qint64 pid);

} // namespace tolvane::test
