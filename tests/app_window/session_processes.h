#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace tolvane::test {

// A helper process that prints one line (a display number, a bus address) once it is ready.
class ReadyProcess {
public:
    ReadyProcess() = default;
    ~ReadyProcess();
    ReadyProcess(const ReadyProcess&) = delete;
    ReadyProcess& operator=(const ReadyProcess&) = delete;

    // Starts the program and waits (bounded) for its first line on standard output.
    bool start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment);
    QString line() const { return m_line; }
    QString error() const { return m_error; }
    void stop();
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    QString m_line;
    QString m_error;
};

// Xvfb on a display number it picks itself.
class XServer {
public:
    bool start();
    QString display() const { return u':' + m_process.line(); }
    QString error() const { return m_process.error(); }
    void stop() { m_process.stop(); }
    QProcess& process() { return m_process.process(); }

private:
    ReadyProcess m_process;
};

// A session bus of the test's own; activated services (the accessibility bus) inherit its environment.
class SessionBus {
public:
    bool start(const QProcessEnvironment& environment);
    QString address() const { return m_process.line(); }
    QString error() const { return m_process.error(); }

private:
    ReadyProcess m_process;
};

} // namespace tolvane::test
