#pragma once

#include <vector>

#include <sys/types.h>

#include <QString>
#include <QStringList>

namespace tolvane::test {

// The modes of a folder and of every folder above it, taken at construction, so that a test can show it
// left the caller's folders as it found them: what another user must reach goes in a folder of its own.
class FolderModes {
public:
    explicit FolderModes(const QString& folder);

    // Each folder whose mode differs now, with the mode it had and has, in octal; empty when none does.
    QStringList changed() const;

private:
    struct Entry {
        QString folder;
        mode_t mode;
    };
    std::vector<Entry> m_entries;
};

} // namespace tolvane::test
