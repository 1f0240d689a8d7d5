#pragma once

namespace tolvane::test {

// Makes file permissions bind the calling thread even when the tests run as root: drops the
// capabilities that override them (read, write, search, owner checks) from the thread's effective set,
// and restores them at the end of the scope. Programs the thread starts get them back when they begin,
// which is what a granted administrator prompt looks like. Does nothing for an ordinary user.
class WithoutFileOverride {
public:
    WithoutFileOverride();
    ~WithoutFileOverride();

    WithoutFileOverride(const WithoutFileOverride&) = delete;
    WithoutFileOverride& operator=(const WithoutFileOverride&) = delete;

private:
    bool m_dropped = false;
    unsigned m_savedEffective = 0;
};

bool runningAsRoot();

} // namespace tolvane::test
