/*
 * Runs a separate spawner program for the object's lifetime: the constructor starts it, the
 * destructor signals it and then reaps it.
 */
#include "support/process_churn.h"

#include "support/child_signal.h"

#include <csignal>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolvane::test {

ProcessChurn::ProcessChurn(int count, int seconds, int bytes)
{
    std::string program = TOLVANE_BENCH_CHURN_SPAWNER;
    std::string counted = std::to_string(count);
    std::string lived = std::to_string(seconds);
    std::string sized = std::to_string(bytes);
    char* arguments[] = {program.data(), counted.data(), lived.data(), sized.data(), nullptr};
    if (::posix_spawn(&m_spawner, program.c_str(), nullptr, nullptr, arguments, environ) != 0)
        m_spawner = 0;
}

ProcessChurn::~ProcessChurn()
{
    // Zero marks a failed spawn; passed on to waitpid it would mean any child of this process
    // group.
    if (m_spawner <= 0)
        return;
    test::signalChild(m_spawner, SIGTERM);
    ::waitpid(m_spawner, nullptr, 0);
}

} // namespace tolvane::test
