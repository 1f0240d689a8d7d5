/*
 * Brings weekly rules into one canonical form, tests them against a moment and carries them to and
 * from JSON. The constructor and fromJson both pass the days through normalizeDays, and
 * daysDescription relies on the distinct, ascending list this gives. Both isActive overloads leave
 * the window test to weeklyWindowActive and differ only in who splits the moment into local time.
 */
#include "blockconfig/schedule_rule.h"

#include <algorithm>
#include <array>
#include <utility>

#include <QStringList>

#include "base/identifiers.h"
#include "base/keyed_reader.h"
#include "model/schedule_constants.h"

namespace tolvane {
namespace {

// Length and order must both match, which is enough because days is kept ascending.
template <std::size_t N>
bool sameDays(const std::vector<qint64>& days, const std::array<int, N>& list)
{
    return std::equal(days.begin(), days.end(), list.begin(), list.end());
}

} // namespace

ScheduleRule::ScheduleRule(QString id, const std::vector<qint64>& days, TimeWindow window, QString label,
                           std::optional<QString> categoryId, BlockMode mode, ProtectionLevel protection, bool enabled,
                           std::optional<QString> user)
    : id(std::move(id))
    , days(normalizeDays(days))
    , window(window)
    , label(std::move(label))
    , categoryId(std::move(categoryId))
    , mode(mode)
    , protection(protection)
    , enabled(enabled)
    , user(std::move(user))
{
}

std::vector<qint64> ScheduleRule::normalizeDays(const std::vector<qint64>& days)
{
    std::array<bool, 7> present{};
    // The C++ remainder keeps the sign of the dividend, hence the added 7: -1 gives (-1 + 7) % 7 =
    // 6, and 7 gives 0. The days 1, 7, -1, 1 therefore end as 0, 1, 6.
    for (const qint64 day : days)
        present[std::size_t((day % 7 + 7) % 7)] = true;
    std::vector<qint64> result;
    for (std::size_t day = 0; day < present.size(); ++day) {
        if (present[day])
            result.push_back(qint64(day));
    }
    return result;
}

// Looks at the start days alone: neither the window nor enabled counts, and the number is not
// reduced first, so 7 does not stand for Sunday here.
bool ScheduleRule::fires(qint64 weekday) const
{
    return std::find(days.begin(), days.end(), weekday) != days.end();
}

bool ScheduleRule::isActive(const QDateTime& moment, const QTimeZone& zone) const
{
    return enabled && weeklyWindowActive(days, window, LocalMoment::of(moment, zone));
}

bool ScheduleRule::isActive(LocalMoment moment) const
{
    return enabled && weeklyWindowActive(days, window, moment);
}

QString ScheduleRule::daysDescription() const
{
    // Seven entries mean the whole week only because days holds no repeats.
    if (days.size() == 7)
        return QStringLiteral("每天");
    if (sameDays(days, ScheduleConstants::weekdays))
        return QStringLiteral("工作日");
    if (sameDays(days, ScheduleConstants::weekend))
        return QStringLiteral("周末");
    QStringList names;
    for (const qint64 day : days) {
        // Days assigned directly may lie outside the table of names; such a number is left out of
        // the text.
        if (day >= 0 && day < ScheduleConstants::dayNames().size())
            names.append(ScheduleConstants::dayNames().at(day));
    }
    return names.join(u' ');
}

std::optional<ScheduleRule> ScheduleRule::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    ScheduleRule rule;
    rule.id = reader.valueOrElse<QString>("id", newUuidText);
    rule.days = normalizeDays(reader.value("days", std::vector<qint64>{}));
    rule.window = reader.value("window", TimeWindow());
    rule.label = reader.value("label", QString());
    rule.categoryId = reader.value("categoryId", std::optional<QString>());
    // These fallbacks repeat the struct's field initialisers; change both together, or a rule read
    // from sparse JSON will differ from one built in code.
    rule.mode = reader.value("mode", BlockMode::Exit);
    rule.protection = reader.value("protection", ProtectionLevel::Regret);
    rule.enabled = reader.value("enabled", true);
    rule.user = reader.value("user", std::optional<QString>());
    return rule;
}

QJsonObject ScheduleRule::toJson() const
{
    return KeyedWriter()
        .set("id", id)
        .set("days", days)
        .set("window", window)
        .set("label", label)
        .set("categoryId", categoryId)
        .set("mode", mode)
        .set("protection", protection)
        .set("enabled", enabled)
        .set("user", user)
        .object();
}

} // namespace tolvane
