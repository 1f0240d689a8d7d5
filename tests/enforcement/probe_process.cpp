/*
 * Runs a copy of sleep as a child process and keeps its pid. The constructor waits for the copy to
 * show in the process table under its own path, so a test can look for it at once; the destructor
 * kills what still runs.
 */
#include "probe_process.h"

#include "base/identifiers.h"
#include "support/other_user.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace tolvane::test {

// m_path is built from m_copies and m_name, so both must stay declared before it in the class.
ProbeProcess::ProbeProcess(Start how, const QString& name)
    : m_name(name.isEmpty() ? QStringLiteral("tolvane-probe-") + newUuidText().left(8).toLower() : name)
    , m_path(m_copies.add(QStringLiteral("/bin/sleep"), m_name))
{
    m_process.setStandardInputFile(QProcess::nullDevice());
    switch (how) {
    case Start::Plain:
        m_process.start(path(), {QStringLiteral("60")});
        break;
    case Start::IgnoringTerm:
        // An ignored signal stays ignored across exec.
        m_process.start(QStringLiteral("/bin/sh"),
                        {QStringLiteral("-c"), QStringLiteral("trap '' TERM; exec \"$0\" 60"), path()});
        break;
    case Start::AsNobody: {
        QStringList arguments = asUser();
        arguments << path() << QStringLiteral("60");
        m_process.start(arguments.takeFirst(), arguments);
        break;
    }
    }
    m_process.waitForStarted();
    m_pid = m_process.processId();
    // Until the shell or setpriv has become the copy, the table shows another program.
    waitUntil([this] {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid()));
        return cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().startsWith(QFile::encodeName(path()));
    });
}

ProbeProcess::~ProbeProcess()
{
    // The kill signal cannot be ignored, so this also ends a copy started with IgnoringTerm.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool ProbeProcess::waitForExit(int milliseconds)
{
    // waitForFinished returns false for a process that has already ended, so the state is asked
    // first.
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(milliseconds);
}

} // namespace tolvane::test
