/*
 * Converts the session choices to and from a JSON object. Reading starts from a default-built
 * config whose members serve as fallbacks, and writing emits the same eight keys. A member added
 * to the struct has to be added to both functions, or it is lost on the way through JSON.
 */
#include "model/focus_config.h"

#include "base/keyed_reader.h"

namespace tolvane {

std::optional<FocusConfig> FocusConfig::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    // Keeps the defaults in one place: the fallbacks below are the struct's own member
    // initialisers, such as 25 for pomodoroMinutes. Numbers are not range-checked after reading.
    const FocusConfig d;
    FocusConfig c;
    c.mode = reader.value("mode", d.mode);
    c.pomodoroMinutes = reader.value("pomodoroMinutes", d.pomodoroMinutes);
    c.pomodoroBreakMinutes = reader.value("pomodoroBreakMinutes", d.pomodoroBreakMinutes);
    c.pomodoroBreaks = reader.value("pomodoroBreaks", d.pomodoroBreaks);
    c.oneoffMinutes = reader.value("oneoffMinutes", d.oneoffMinutes);
    c.oneoffPresets = reader.value("oneoffPresets", d.oneoffPresets);
    c.theme = reader.value("theme", d.theme);
    c.protection = reader.value("protection", d.protection);
    return c;
}

QJsonObject FocusConfig::toJson() const
{
    return KeyedWriter()
        .set("mode", mode)
        .set("pomodoroMinutes", pomodoroMinutes)
        .set("pomodoroBreakMinutes", pomodoroBreakMinutes)
        .set("pomodoroBreaks", pomodoroBreaks)
        .set("oneoffMinutes", oneoffMinutes)
        .set("oneoffPresets", oneoffPresets)
        .set("theme", theme)
        .set("protection", protection)
        .object();
}

} // namespace tolvane
