#include "base/atomic_file.h"

#include "base/directories.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace tolvane {

std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& bytes,
                                           std::optional<QFileDevice::Permissions> permissions)
{
    ensurePrivateDirectory(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (permissions && !file.setPermissions(*permissions)) {
        file.cancelWriting();
        return QStringLiteral("cannot set the permissions of %1").arg(path);
    }
    // Writes are buffered: a full disk may only show when the buffer is flushed, and the commit would
    // then put the truncated file in place of the old one.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace tolvane
