#pragma once

#include <memory>

#include <QProcess>
#include <QString>
#include <QStringList>

#include "support/other_user.h"
#include "support/wait.h"

namespace tolvane::test {

// A real process under a name no other process has: a copy of sleep in a temporary folder, so a
// monitor watching that name can only ever touch this process.
class ProbeProcess {
public:
    enum class Start {
        Plain,        // the copy, sleeping
        IgnoringTerm, // the copy with the terminate signal ignored
        AsNobody,     // the copy running as the user nobody (only possible for root)
    };

    explicit ProbeProcess(Start how = Start::Plain, const QString& name = {});
    ~ProbeProcess();

    const QString& name() const { return m_name; }
    const QString& path() const { return m_path; }
    // Kept after the process has ended.
    qint64 pid() const { return m_pid; }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // Waits until the process has ended; false when it still runs after the time.
    bool waitForExit(int milliseconds = 10000);
    bool endedBySignal() const { return m_process.exitStatus() == QProcess::CrashExit; }

private:
    // Where the user nobody may run it too.
    ReachableCopies m_copies;
    QString m_name;
    QString m_path;
    QProcess m_process;
    qint64 m_pid = 0;
};

} // namespace tolvane::test
