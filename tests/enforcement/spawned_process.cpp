/*
 * Starts a program with posix_spawn, keeping the write end of its standard input, and reaps it
 * exactly once. waitForExit records the end in m_ended; the destructor kills and reaps only a
 * child not yet recorded there, since a reaped pid may already belong to another process.
 */
#include "spawned_process.h"

#include "support/child_signal.h"

#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>

namespace tolvane::test {

SpawnedProcess::SpawnedProcess(const QString& program, const std::optional<std::vector<QByteArray>>& arguments,
                               const std::vector<QByteArray>& environment)
{
    int input[2];
    // Close-on-exec keeps both pipe ends out of the child; the dup2 below gives it a copy at
    // descriptor 0 without that flag.
    if (::pipe2(input, O_CLOEXEC) != 0)
        return;
    std::vector<QByteArray> kept = arguments.value_or(std::vector<QByteArray>());
    std::vector<char*> argv;
    for (QByteArray& each : kept)
        argv.push_back(each.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> variables = environment;
    // Inherited variables follow the added ones, so a lookup that stops at the first match prefers
    // the added value.
    for (char** each = environ; *each; ++each)
        variables.emplace_back(*each);
    std::vector<char*> envp;
    for (QByteArray& each : variables)
        envp.push_back(each.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    const QByteArray path = QFile::encodeName(program);
    if (::posix_spawn(&m_pid, path.constData(), &actions, nullptr, argv.data(), envp.data()) != 0)
        m_pid = 0;
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    m_input = input[1];
}

SpawnedProcess::~SpawnedProcess()
{
    if (m_pid > 0 && !m_ended) {
        signalChild(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_input >= 0)
        ::close(m_input);
}

bool SpawnedProcess::waitForExit(int milliseconds)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (m_pid > 0 && !m_ended) {
        if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_ended = true;
            break;
        }
        // Checked after waitpid, so even a limit of 0 polls the child once.
        if (elapsed.elapsed() > milliseconds)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return m_ended;
}

} // namespace tolvane::test
