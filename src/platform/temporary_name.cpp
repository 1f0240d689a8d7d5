/*
 * Makes and recognises the names of temporary files that sit in the same folder as their target.
 */
#include "platform/temporary_name.h"

#include <algorithm>

#include <QFileInfo>
#include <QRandomGenerator>

namespace tolvane::TemporaryName {
namespace {

constexpr char ownMark[] = ".tolvane-";

bool isLetterOrDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

QString templateBeside(const QString& target)
{
    // For "/etc/hosts" this gives "/etc/.hosts.tolvane-XXXXXX".
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1String(ownMark) +
           QString(randomLength, u'X');
}

QString drawBeside(const QString& target)
{
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = templateBeside(target);
    // Overwrites just the trailing X's. sizeof counts the closing null too, so minus 1 leaves 62
    // characters and indexes 0 to 61.
    for (qsizetype at = name.size() - randomLength; at < name.size(); ++at)
        name[at] = QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet - 1))]);
    return name;
}

bool isBeside(const QByteArray& entry, const QByteArray& fileName)
{
    // For "hosts" the prefix has 15 bytes, so only entries of exactly 21 are looked at further.
    const QByteArray prefix = '.' + fileName + ownMark;
    return entry.size() == prefix.size() + randomLength && entry.startsWith(prefix) &&
           std::all_of(entry.begin() + prefix.size(), entry.end(), isLetterOrDigit);
}

} // namespace tolvane::TemporaryName
