/*
 * Runs programs as another user by putting setpriv in front of them, and keeps copies of files
 * where that user can reach them. Ask whyNoOtherUser() first: asUser() does not check that setpriv
 * was found, and its first element is empty without it.
 */
#include "support/other_user.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tolvane::test {
namespace {

QString setprivPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("setpriv"));
}

} // namespace

std::optional<QString> whyNoOtherUser()
{
    if (::geteuid() != 0)
        return QStringLiteral("starting a program as another user needs root");
    if (setprivPath().isEmpty())
        return QStringLiteral("setpriv, which starts a program as another user, is not installed");
    return std::nullopt;
}

QStringList asUser(uid_t uid)
{
    const QString id = QString::number(uid);
    return {setprivPath(), QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
            QStringLiteral("--clear-groups")};
}

// QTemporaryDir opens the folder to its owner alone, so it is widened here to mode 0711.
ReachableCopies::ReachableCopies()
{
    // Others may go in to a file they are told of, not list or change the folder.
    QFile::setPermissions(m_dir.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

QString ReachableCopies::add(const QString& file, const QString& name)
{
    if (!m_dir.isValid())
        return {};
    const QString copy = m_dir.filePath(name.isEmpty() ? QFileInfo(file).fileName() : name);
    // QFile::copy does not overwrite, so adding a second file under a name already used returns an
    // empty path.
    if (!QFile::copy(file, copy))
        return {};
    const QFile::Permissions mode = QFile::permissions(copy);
    const bool executable = mode & QFile::ExeOwner;
    // Bits are only added to the mode the copy has: 0600 becomes 0644, and 0700 becomes 0755.
    if (!QFile::setPermissions(copy, mode | QFile::ReadGroup | QFile::ReadOther |
                                         (executable ? QFile::ExeGroup | QFile::ExeOther : QFile::Permissions())))
        return {};
    return copy;
}

QString ReachableCopies::place(const QString& name) const
{
    // Only builds the path; nothing is created there.
    return m_dir.isValid() ? m_dir.filePath(name) : QString();
}

} // namespace tolvane::test
