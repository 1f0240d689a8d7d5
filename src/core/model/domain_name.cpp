#include "model/domain_name.h"

#include "base/text.h"

#include <algorithm>

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace tolvane::DomainName {
namespace {

const QString acePrefix = QStringLiteral("xn--");

bool isDot(QChar c)
{
    const char16_t unit = c.unicode();
    return unit == u'.' || unit == 0x3002 || unit == 0xFF0E || unit == 0xFF61;
}

// The separators isDot knows.
const QRegularExpression& labelSeparator()
{
    static const QRegularExpression separator(QStringLiteral("[.\\x{3002}\\x{FF0E}\\x{FF61}]"));
    return separator;
}

std::optional<QString> aceOf(const QString& text)
{
    const QByteArray ace = QUrl::toAce(text, QUrl::IgnoreIDNWhitelist);
    if (ace.isEmpty())
        return std::nullopt;
    return QString::fromLatin1(ace);
}

} // namespace

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool hasDot(QStringView text)
{
    return std::any_of(text.begin(), text.end(), isDot);
}

std::optional<QString> ascii(const QString& name)
{
    if (isAscii(name))
        return name;
    if (name.size() > maxConvertedLength)
        return std::nullopt;
    if (std::optional<QString> whole = aceOf(name))
        return whole;
    // A star is no character of a host name: the labels around it are converted on their own.
    if (!name.contains(u'*'))
        return std::nullopt;
    QStringList labels = name.split(labelSeparator());
    for (QString& label : labels) {
        if (isAscii(label) || label.contains(u'*'))
            continue;
        std::optional<QString> ace = aceOf(label);
        if (!ace)
            return std::nullopt;
        label = *ace;
    }
    return labels.join(u'.');
}

QString unicode(const QString& name)
{
    // Cheap first: every "xn--" label holds two hyphens in a row.
    if (!holdsTwiceInARow(name, u'-'))
        return name;
    QStringList labels = name.split(u'.');
    for (QString& label : labels) {
        if (!label.startsWith(acePrefix, Qt::CaseInsensitive) || !isAscii(label))
            continue;
        const QString decoded = QUrl::fromAce(label.toLatin1(), QUrl::IgnoreIDNWhitelist);
        if (!decoded.isEmpty())
            label = decoded;
    }
    return labels.join(u'.');
}

} // namespace tolvane::DomainName
