/*
 * Makes identifier texts, either from a random UUID or from a prefix and a time.
 */
#include "base/identifiers.h"

#include <QDateTime>
#include <QUuid>

namespace tolvane {

QString newUuidText()
{
    // QUuid writes its hexadecimal digits in lower case.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString creationId(char prefix, qint64 millisecondsSinceEpoch)
{
    return QString(QChar::fromLatin1(prefix)) + QString::number(millisecondsSinceEpoch);
}

QString creationId(char prefix)
{
    return creationId(prefix, QDateTime::currentMSecsSinceEpoch());
}

} // namespace tolvane
