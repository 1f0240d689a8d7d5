#pragma once

#include <memory>

#include <QString>

namespace tolvane::test {

// A file system of a few pages mounted over a folder, in a mount namespace of the calling thread's own:
// the processes it starts see it, the rest of the machine does not, and it goes with this process. It
// can be filled to what a disk that is all but full leaves, and given its room back.
class SmallFileSystem {
public:
    // None where this process may not mount (not root, or no mount namespaces); `why` then says so.
    static std::unique_ptr<SmallFileSystem> mountOver(const QString& folder, qint64 bytes, QString* why);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    // Takes all the room but `left` bytes (whole pages) with one file of its own.
    bool fillBut(qint64 left);
    // Removes that file.
    void makeRoom();
    qint64 freeBytes() const;

private:
    explicit SmallFileSystem(QString folder);

    QString m_folder;
};

} // namespace tolvane::test
