/*
 * Derives category ids from names and carries categories to and from JSON. The constructor and
 * fromJson both fall back to slugify, so a name without an id leads to the same id on either path.
 * An id that is given is kept as it stands and is not slugified.
 */
#include "blockconfig/block_category.h"

#include <utility>

#include "base/keyed_reader.h"
#include "base/text.h"

namespace tolvane {
namespace {

bool allowedInSlug(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || (c >= 0x4E00 && c <= 0x9FA5);
}

} // namespace

// Members initialise in declaration order, so id has to stay declared before name: slugify reads
// the name parameter before the next initialiser moves it away.
BlockCategory::BlockCategory(const std::optional<QString>& id, QString name, QStringList websites, QStringList apps)
    : id(id ? *id : slugify(name))
    , name(std::move(name))
    , websites(std::move(websites))
    , apps(std::move(apps))
{
}

QString BlockCategory::slugify(const QString& name)
{
    const QString text = trimWhitespaceAndNewlines(name.toLower());
    QString slug;
    slug.reserve(text.size());
    bool afterOther = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A surrogate pair is judged as one character. Its code point lies above the allowed
        // ranges, so the cast to char16_t below loses nothing.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (allowedInSlug(c)) {
            slug.append(QChar(char16_t(c)));
            afterOther = false;
        } else if (!afterOther) {
            // Only the first character of a disallowed run adds a dash: "Focus & Work!" becomes
            // "focus-work-", and the trimming below leaves "focus-work".
            slug.append(u'-');
            afterOther = true;
        }
    }
    qsizetype begin = 0;
    qsizetype end = slug.size();
    while (begin < end && slug[begin] == u'-')
        ++begin;
    while (end > begin && slug[end - 1] == u'-')
        --end;
    slug = slug.mid(begin, end - begin);
    return slug.isEmpty() ? QStringLiteral("category") : slug;
}

std::optional<BlockCategory> BlockCategory::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    BlockCategory category;
    category.name = reader.value("name", QString());
    category.id = reader.valueOrElse<QString>("id", [&] { return slugify(category.name); });
    category.websites = reader.value("websites", QStringList());
    category.apps = reader.value("apps", QStringList());
    return category;
}

QJsonObject BlockCategory::toJson() const
{
    return KeyedWriter().set("id", id).set("name", name).set("websites", websites).set("apps", apps).object();
}

} // namespace tolvane
