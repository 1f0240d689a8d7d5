#include "model/domain_name.h"

#include "base/text.h"

#include <algorithm>
#include <array>
#include <vector>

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

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The eight 16-bit groups of an IPv6 address, "::" filled in; a final IPv4 part counts as two groups.
std::optional<std::array<quint16, 8>> ipv6Groups(QStringView text)
{
    std::array<quint16, 8> groups{};
    if (text.size() < 2 || text.size() > 45)
        return std::nullopt;
    const qsizetype gap = text.indexOf(QStringLiteral("::"));
    if (gap >= 0 && text.indexOf(QStringLiteral("::"), gap + 1) >= 0)
        return std::nullopt;
    // An IPv4 part may only end the address.
    auto parse = [](QStringView part, std::vector<quint16>& out, bool last) {
        if (part.isEmpty())
            return true;
        const auto pieces = part.split(u':');
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            const QStringView piece = pieces.at(i);
            if (last && i == pieces.size() - 1 && piece.contains(u'.')) {
                if (!isIpv4Address(piece))
                    return false;
                const auto bytes = piece.split(u'.');
                out.push_back(quint16(bytes.at(0).toUInt() << 8 | bytes.at(1).toUInt()));
                out.push_back(quint16(bytes.at(2).toUInt() << 8 | bytes.at(3).toUInt()));
                continue;
            }
            if (piece.isEmpty() || piece.size() > 4 || !std::all_of(piece.begin(), piece.end(), isHexDigit))
                return false;
            out.push_back(quint16(piece.toUInt(nullptr, 16)));
        }
        return true;
    };
    std::vector<quint16> head;
    std::vector<quint16> tail;
    if (!parse(gap < 0 ? text : text.first(gap), head, gap < 0) ||
        (gap >= 0 && !parse(text.sliced(gap + 2), tail, true)))
        return std::nullopt;
    const size_t count = head.size() + tail.size();
    if (gap < 0 ? count != 8 : count > 7)
        return std::nullopt;
    std::copy(head.begin(), head.end(), groups.begin());
    std::copy(tail.begin(), tail.end(), groups.end() - qsizetype(tail.size()));
    return groups;
}

} // namespace

bool isPlainHostName(QStringView name)
{
    if (name.isEmpty() || name.size() > maxLength)
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'.' || u == u'-'))
            return false;
    }
    // Digits and dots only is an address, which the resolver never looks up as a name: its line would
    // map an address to the loopback address.
    if (std::all_of(name.begin(), name.end(), [](QChar c) { return c == u'.' || (c >= u'0' && c <= u'9'); }))
        return false;
    const auto labels = name.split(u'.');
    if (labels.size() < 2)
        return false;
    for (QStringView label : labels) {
        if (label.isEmpty() || label.size() > maxLabelLength || label.startsWith(u'-') || label.endsWith(u'-'))
            return false;
    }
    return true;
}

bool isStarsAfterWww(QStringView text)
{
    const QStringView rest = text.startsWith(u"www.") ? text.sliced(4) : QStringView();
    return !rest.isEmpty() && std::all_of(rest.begin(), rest.end(), [](QChar c) { return c == u'*'; });
}

bool isIpv4Address(QStringView name)
{
    const auto parts = name.split(u'.');
    if (parts.size() != 4)
        return false;
    return std::all_of(parts.begin(), parts.end(), [](QStringView part) {
        if (part.isEmpty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return false;
        return part.toUInt() <= 255;
    });
}

std::optional<QString> ipv6Literal(QStringView text)
{
    QStringView address = text;
    if (address.startsWith(u'[')) {
        const qsizetype close = address.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        const QStringView rest = address.sliced(close + 1);
        if (!rest.isEmpty() && !(rest.startsWith(u':') && std::all_of(rest.begin() + 1, rest.end(),
                                                                      [](QChar c) { return c >= u'0' && c <= u'9'; })))
            return std::nullopt;
        address = address.sliced(1, close - 1);
    }
    const std::optional<std::array<quint16, 8>> groups = ipv6Groups(address);
    if (!groups)
        return std::nullopt;
    // The longest run of two or more zero groups, the first of equal ones, is written "::".
    int runStart = -1;
    int runLength = 0;
    for (int i = 0; i < 8;) {
        int j = i;
        while (j < 8 && (*groups)[size_t(j)] == 0)
            ++j;
        if (j - i > runLength && j - i >= 2) {
            runStart = i;
            runLength = j - i;
        }
        i = j == i ? i + 1 : j;
    }
    QString result = QStringLiteral("[");
    for (int i = 0; i < 8; ++i) {
        if (i == runStart) {
            result += QStringLiteral("::");
            i += runLength - 1;
            continue;
        }
        if (!result.endsWith(u'[') && !result.endsWith(u':'))
            result += u':';
        result += QString::number((*groups)[size_t(i)], 16);
    }
    return result + u']';
}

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

QStringView baseOfWildcards(QStringView pattern)
{
    while (pattern.startsWith(u"*."))
        pattern = pattern.sliced(2);
    return pattern;
}

qsizetype schemeEnd(QStringView text)
{
    // Found from the colons: cheaper on a short text than a search for the three characters.
    for (qsizetype at = text.indexOf(u':'); at >= 0; at = text.indexOf(u':', at + 1)) {
        if (text.sliced(at).startsWith(u"://"))
            return at + 3;
    }
    return -1;
}

QString comparedHost(const QString& raw)
{
    QString text = trimWhitespace(raw.toLower());
    if (const qsizetype at = schemeEnd(text); at >= 0)
        text = text.mid(at);
    if (const qsizetype at = text.indexOf(u'/'); at >= 0)
        text.truncate(at);
    // An IPv6 address is a host of its own colons; cheap first: it holds two at least.
    if (text.count(u':') >= 2) {
        if (std::optional<QString> address = ipv6Literal(text))
            return *address;
    }
    if (const qsizetype at = text.indexOf(u':'); at >= 0)
        text.truncate(at);
    // The ASCII form where there is one; otherwise one Unicode normal form, so that a precomposed letter and
    // its decomposed spelling stay one character.
    if (!isAscii(text) && text.size() <= maxConvertedLength) {
        text = ascii(text).value_or(text);
        if (!isAscii(text))
            text = text.normalized(QString::NormalizationForm_C);
    }
    if (text.startsWith(u"www."))
        text.remove(0, 4);
    return text;
}

} // namespace tolvane::DomainName
