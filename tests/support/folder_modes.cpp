/*
 * The constructor walks from the folder up to the root and stores each mode; changed() asks for
 * the modes again and lists those that differ.
 */
#include "support/folder_modes.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>

namespace tolvane::test {
namespace {

mode_t modeOf(const QString& folder)
{
    struct stat info {};
    // No masked mode can equal the -1 of a failed stat, so a folder removed since construction
    // counts as changed.
    return ::stat(QFile::encodeName(folder).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

} // namespace

FolderModes::FolderModes(const QString& folder)
{
    // The walk ends only at "/", so it needs an absolute path: /tmp/a gives /tmp/a, /tmp and /.
    QString current = QFileInfo(folder).absoluteFilePath();
    for (;;) {
        m_entries.push_back({current, modeOf(current)});
        if (current == QStringLiteral("/"))
            break;
        current = QFileInfo(current).absolutePath();
    }
}

QStringList FolderModes::changed() const
{
    QStringList changes;
    for (const Entry& entry : m_entries) {
        const mode_t now = modeOf(entry.folder);
        if (now != entry.mode)
            changes << QStringLiteral("%1: %2 → %3")
                           .arg(entry.folder)
                           .arg(entry.mode, 4, 8, QChar(u'0'))
                           .arg(now, 4, 8, QChar(u'0'));
    }
    return changes;
}

} // namespace tolvane::test
