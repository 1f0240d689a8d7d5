#pragma once

#include <sys/resource.h>

namespace tolvane::test {

// While it holds, no file of this process grows beyond `bytes`: a write past that fails (EFBIG, SIGXFSZ
// ignored) as on a full disk, root's writes included, while smaller files are still written whole.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool holds() const { return m_holds; }
    // Room again: the limit goes before the object does.
    void lift();

private:
    rlimit m_saved{};
    void (*m_previousHandler)(int) = nullptr;
    bool m_holds = false;
};

} // namespace tolvane::test
