#pragma once

#include "model/locale.h"

#include <map>

#include <QString>

namespace tolvane {

using TranslationArgs = std::map<QString, QString>;

// Looks up a notification or duration text for one language and fills in its {name} placeholders.
class Translator {
public:
    explicit Translator(Locale locale = Locale::ZhHans)
        : m_locale(locale)
    {
    }

    Locale locale() const { return m_locale; }

    // Unknown keys fall back to the Chinese text, then to the key itself. Placeholders are filled in
    // one pass: a value that itself holds "{...}" is inserted as it is, never expanded again.
    QString operator()(const QString& key, const TranslationArgs& args = {}) const;

    bool operator==(const Translator&) const = default;

private:
    Locale m_locale;
};

} // namespace tolvane
