/*
 * Deletes the temporary files that an interrupted replacement left in a folder. Both public
 * functions encode the wanted names to the file system's bytes and hand a name test to one shared
 * scan, which lists the folder, checks the type and owner of each accepted entry and unlinks it
 * relative to the open folder. They differ in that test: a local pattern for the program's own
 * folder, TemporaryName's for a shared one.
 */
#include "platform/leftover_files.h"

#include "platform/temporary_name.h"

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace tolvane::LeftoverFiles {
namespace {

// The random part of a data file's temporary name: base 36 of a 32-bit draw.
constexpr qsizetype maxRandomLength = 7;

// Plain ASCII ranges, so the result does not depend on the locale as isalnum's would.
bool isLetterOrDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isTemporaryOf(const QByteArray& entry, const QByteArray& name)
{
    const QByteArray prefix = '.' + name + '.';
    if (!entry.startsWith(prefix))
        return false;
    // For the name "data.json", ".data.json.k3x9" passes, while ".data.json." fails for its empty
    // random part and ".data.json.12345678" for its eight characters.
    const QByteArray random = entry.mid(prefix.size());
    return !random.isEmpty() && random.size() <= maxRandomLength &&
           std::all_of(random.begin(), random.end(), isLetterOrDigit);
}

bool isTemporary(const QByteArray& entry, const QList<QByteArray>& names)
{
    return std::any_of(names.begin(), names.end(), [&](const QByteArray& name) { return isTemporaryOf(entry, name); });
}

// Removes the regular files of this process's user in `folder` whose names `isTemporary` accepts.
template <typename Accepts>
QStringList removeMatching(const QString& folder, Accepts isTemporary)
{
    QStringList removed;
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return removed;
    // On success the listing owns folderFd and closedir closes it; only the failure path may close
    // it by hand.
    DIR* listing = ::fdopendir(folderFd);
    if (!listing) {
        ::close(folderFd);
        return removed;
    }
    const uid_t user = ::geteuid();
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        struct stat item {};
        if (!isTemporary(name) || ::fstatat(folderFd, name.constData(), &item, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(item.st_mode) && item.st_uid == user && ::unlinkat(folderFd, name.constData(), 0) == 0)
            removed.append(folder + u'/' + QFile::decodeName(name));
    }
    ::closedir(listing);
    return removed;
}

} // namespace

QStringList removeTemporaries(const QString& folder, const QStringList& names)
{
    QList<QByteArray> nativeNames;
    for (const QString& name : names)
        nativeNames.append(QFile::encodeName(name));
    return removeMatching(folder, [&](const QByteArray& entry) { return isTemporary(entry, nativeNames); });
}

QStringList removeOwnTemporaries(const QString& folder, const QString& name)
{
    const QByteArray nativeName = QFile::encodeName(name);
    return removeMatching(folder, [&](const QByteArray& entry) { return TemporaryName::isBeside(entry, nativeName); });
}

} // namespace tolvane::LeftoverFiles
