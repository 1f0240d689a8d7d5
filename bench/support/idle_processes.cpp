/*
 * Starts processes that sit idle with various forms of command line, if wanted under another user
 * id, and ends them with the object. The constructor prepares a pipe and a script, and start gives
 * each child the pipe's read end as standard input. Nothing here writes to that pipe, so cat and
 * the script block on reading. The write end must stay open while they are needed, because closing
 * it would give them end of input and let them exit.
 */
#include "support/idle_processes.h"

#include "support/child_signal.h"

#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>

namespace tolvane::test {

IdleProcesses::IdleProcesses()
{
    int pipe[2];
    // Close-on-exec keeps the children from inheriting the write end, where a copy would hold the
    // input open after this process closed its own.
    if (::pipe2(pipe, O_CLOEXEC) == 0) {
        m_reader = pipe[0];
        m_writer = pipe[1];
    }
    const QString script = m_dir.filePath(QStringLiteral("idle-script"));
    QFile file(script);
    if (file.open(QIODevice::WriteOnly)) {
        file.write("#!/bin/sh\nread x\n");
        // Closed before any start, since Linux refuses to execute a file that is still open for
        // writing.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                            QFile::ExeOther);
    }
    // A temporary directory is open to its owner only. A child under another user id needs search
    // permission here to reach the script.
    QFile::setPermissions(m_dir.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
}

IdleProcesses::~IdleProcesses()
{
    // All are killed before the first wait, so they end side by side. Reaping afterwards leaves no
    // zombies.
    for (const pid_t pid : m_pids)
        signalChild(pid, SIGKILL);
    for (const pid_t pid : m_pids)
        ::waitpid(pid, nullptr, 0);
    for (const int fd : {m_reader, m_writer}) {
        if (fd >= 0)
            ::close(fd);
    }
}

void IdleProcesses::start(Shape shape, int count, std::optional<uid_t> uid)
{
    QByteArray path = "/bin/cat";
    std::vector<QByteArray> arguments;
    std::vector<QByteArray> environment;
    switch (shape) {
    case Shape::Ordinary:
        path = "/bin/sleep";
        arguments = {"sleep", "1000000"};
        break;
    // No arguments are added, so without a uid the child's argv holds only the closing null.
    case Shape::Argless:
        break;
    case Shape::Script:
        path = QFile::encodeName(m_dir.filePath(QStringLiteral("idle-script")));
        arguments = {path};
        break;
    case Shape::Retitled:
        arguments = {"idle-worker --type=renderer --lang=en-US --field-trial-handle=1,2,3"};
        break;
    case Shape::LongTitled:
        // 130,000 bytes, just under Linux's usual limit of 131,072 for one string. With a uid it
        // travels as IDLE_NAME=, ten bytes more, and still fits.
        arguments = {QByteArray("a ").repeated(65000)};
        break;
    }
    if (uid) {
        // setpriv cannot choose the name a program is started by; bash's exec can.
        const QByteArray id = QByteArray::number(*uid);
        environment.push_back("IDLE_PATH=" + path);
        std::vector<QByteArray> started{
            "setpriv", "--reuid=" + id,       "--regid=" + id, "--clear-groups", "/bin/bash",
            "-c",      "exec \"$IDLE_PATH\"", "bash"};
        if (!arguments.empty()) {
            environment.push_back("IDLE_NAME=" + arguments.front());
            // Index 6 is the script text after -c. For Ordinary the name is "sleep" and "$@"
            // expands to 1000000; the "bash" before it only fills $0.
            started[6] = "exec -a \"$IDLE_NAME\" \"$IDLE_PATH\" \"$@\"";
            started.insert(started.end(), arguments.begin() + 1, arguments.end());
        }
        arguments = std::move(started);
        path = "/usr/bin/setpriv";
    }
    std::vector<char*> argv;
    for (QByteArray& each : arguments)
        argv.push_back(each.data());
    argv.push_back(nullptr);
    // Must finish before envp is filled, whose pointers lead into these byte arrays.
    for (char** each = environ; *each; ++each)
        environment.emplace_back(*each);
    std::vector<char*> envp;
    for (QByteArray& each : environment)
        envp.push_back(each.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, m_reader, 0);
    for (int i = 0; i < count; ++i) {
        pid_t child = 0;
        // A failed spawn is passed over, so fewer than count may run. With a uid the stored pid
        // remains right, as setpriv and bash each replace themselves by exec.
        if (::posix_spawn(&child, path.constData(), &actions, nullptr, argv.data(), envp.data()) == 0)
            m_pids.push_back(child);
    }
    ::posix_spawn_file_actions_destroy(&actions);
}

} // namespace tolvane::test
