#pragma once

#include <sys/types.h>

namespace tolvane::test {

// Processes of this user that start and end all the time: one spawner (bench/support/churn_spawner.cpp)
// keeping `count` alive, each with two arguments of `bytes` bytes and living `seconds`. Ended with the
// object, after which the time the spawner and its children used counts among this process's waited-for
// children: measure before.
class ProcessChurn {
public:
    ProcessChurn(int count, int seconds, int bytes);
    ~ProcessChurn();
    ProcessChurn(const ProcessChurn&) = delete;
    ProcessChurn& operator=(const ProcessChurn&) = delete;

    bool running() const { return m_spawner > 0; }

private:
    pid_t m_spawner = 0;
};

} // namespace tolvane::test
