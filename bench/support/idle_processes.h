#pragma once

#include <optional>
#include <vector>

#include <sys/types.h>

#include <QByteArray>
#include <QTemporaryDir>

namespace tolvane::test {

// Processes that wait and do nothing, of the shapes a monitor meets on a desktop, for the costs of looking
// at them: each reads from a pipe that stays open, or sleeps, until the object ends them.
class IdleProcesses {
public:
    enum class Shape {
        Ordinary,   // sleep with its argument
        Argless,    // cat started without any arguments (argv {NULL})
        Script,     // a "#!/bin/sh" script started by its path
        Retitled,   // cat with one argument holding spaces, as a title written over the arguments shows
        LongTitled, // the same with a title of 130,000 bytes ("a a a ...")
    };

    IdleProcesses();
    ~IdleProcesses();
    IdleProcesses(const IdleProcesses&) = delete;
    IdleProcesses& operator=(const IdleProcesses&) = delete;

    // Starts `count` processes of the shape, as the user `uid` when given (only root can).
    void start(Shape shape, int count, std::optional<uid_t> uid = std::nullopt);
    std::size_t size() const { return m_pids.size(); }

private:
    QTemporaryDir m_dir;
    std::vector<pid_t> m_pids;
    // The pipe every child reads from; nothing is ever written to it.
    int m_reader = -1;
    int m_writer = -1;
};

} // namespace tolvane::test
