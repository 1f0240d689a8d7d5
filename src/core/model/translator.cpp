/*
 * Finds the text for a key and fills in its placeholders. A failed lookup is a null pointer, not
 * an empty string, so the caller can tell a missing text from an empty one and try the next
 * fallback.
 */
#include "model/translator.h"

#include "model/l10n.h"

namespace tolvane {
namespace {

// The result points into the table itself, so the table must outlive its use.
const QString* lookup(Locale locale, const QString& key)
{
    const auto& table = L10n::table();
    const auto language = table.find(locale);
    if (language == table.end())
        return nullptr;
    const auto entry = language->second.find(key);
    return entry == language->second.end() ? nullptr : &entry->second;
}

QString substitute(const QString& text, const TranslationArgs& args)
{
    if (args.empty())
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype open = text.indexOf(u'{', position);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u'}', open + 1);
        if (close < 0)
            break;
        result += QStringView(text).mid(position, open - position);
        // With n set to 5, "{a {n}" first looks up "a {n", keeps that brace, then finds "n" and
        // gives "{a 5".
        const auto arg = args.find(text.mid(open + 1, close - open - 1));
        if (arg != args.end()) {
            result += arg->second;
            position = close + 1;
        } else {
            // Not a known placeholder: keep the brace and look for the next one inside.
            result += u'{';
            position = open + 1;
        }
    }
    // Also copies the tail after an unclosed brace unchanged.
    result += QStringView(text).mid(position);
    return result;
}

} // namespace

QString Translator::operator()(const QString& key, const TranslationArgs& args) const
{
    const QString* text = lookup(m_locale, key);
    if (!text)
        text = lookup(Locale::ZhHans, key);
    return substitute(text ? *text : key, args);
}

} // namespace tolvane
