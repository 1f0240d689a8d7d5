#pragma once

namespace tolvane {

// An open file descriptor, closed when the object goes or another takes its place.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd);
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    // -1 when none is open.
    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Closes the one held, if any, and holds `fd` in its place.
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

} // namespace tolvane
