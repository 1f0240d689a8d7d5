/*
 * Lowers the soft RLIMIT_FSIZE of the process and ignores SIGXFSZ meanwhile; lift() undoes both,
 * and does nothing when called again.
 */
#include "support/file_size_limit.h"

#include <csignal>

namespace tolvane::test {

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    if (::getrlimit(RLIMIT_FSIZE, &m_saved) != 0)
        return;
    // Comes before the new limit, because the default action of SIGXFSZ ends the process.
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = m_saved;
    tight.rlim_cur = bytes;
    m_holds = ::setrlimit(RLIMIT_FSIZE, &tight) == 0;
    if (!m_holds)
        std::signal(SIGXFSZ, m_previousHandler);
}

FileSizeLimit::~FileSizeLimit()
{
    lift();
}

void FileSizeLimit::lift()
{
    if (!m_holds)
        return;
    ::setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_previousHandler);
    m_holds = false;
}

} // namespace tolvane::test
