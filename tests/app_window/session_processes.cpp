/*
 * Runs helper servers as child processes and learns where each one listens from the first line it
 * prints. The shared start routine finds the program, launches it and blocks until a whole line
 * arrives or the time limit passes. The X server and the bus differ in their arguments, which make
 * them report on standard output. Callers read that line after a successful start, and destruction
 * ends the process.
 */
#include "session_processes.h"

#include <QElapsedTimer>
#include <QStandardPaths>

namespace tolvane::test {

constexpr int readyLimitMs = 20000;

ReadyProcess::~ReadyProcess()
{
    stop();
}

bool ReadyProcess::start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        m_error = program + QStringLiteral(" is not installed");
        return false;
    }
    m_process.setProcessEnvironment(environment);
    // Errors pass through to the test's own output, so a diagnostic cannot be mistaken for the
    // ready line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(path, arguments);
    if (!m_process.waitForStarted()) {
        m_error = program + QStringLiteral(" did not start");
        return false;
    }
    QElapsedTimer elapsed;
    elapsed.start();
    // Output may arrive in pieces, so one successful wait is not enough. Each wait gets what is
    // left of the limit: after a fragment at 15000 ms, 5000 ms remain. Testing for zero or less
    // first matters because Qt takes -1 as waiting without limit.
    while (!m_process.canReadLine()) {
        const int left = readyLimitMs - int(elapsed.elapsed());
        if (left <= 0 || !m_process.waitForReadyRead(left)) {
            m_error = program + QStringLiteral(" never became ready");
            return false;
        }
    }
    m_line = QString::fromUtf8(m_process.readLine()).trimmed();
    return !m_line.isEmpty();
}

void ReadyProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks politely first, then forces the exit; the second wait collects the killed process
    // before its QProcess goes away.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

// Without -noreset the server resets whenever its last client leaves (the harness's own connections do),
// and a client connecting during that reset is turned away: the application then fails to start.
bool XServer::start()
{
    return m_process.start(QStringLiteral("Xvfb"),
                           {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                            QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1400x1000x24"),
                            QStringLiteral("-nolisten"), QStringLiteral("tcp")},
                           QProcessEnvironment::systemEnvironment());
}

bool SessionBus::start(const QProcessEnvironment& environment)
{
    // Without forking, the daemon stays the direct child, so stop() reaches it.
    return m_process.start(
        QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")}, environment);
}

} // namespace tolvane::test
