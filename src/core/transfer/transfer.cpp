/*
 * Builds an export bundle from the application state and turns it into JSON bytes; in the other
 * direction it parses bytes, checks them and writes cleaned values into the state. Export runs
 * make, then encode; import runs decode, then apply for the configuration and applyStats for the
 * statistics. Decoding returns the first obstacle it meets as a TransferError and has no access to
 * the state. The sanitizing helpers return new objects, which apply assigns part by part.
 * usablePattern and isUsable serve both the blocklist cleaning and unusableRules, so the count
 * agrees with what is left out.
 */
#include "transfer/transfer.h"

#include "base/identifiers.h"
#include "base/json_writer.h"
#include "base/text.h"
#include "model/constants.h"
#include "model/rule_detection.h"
#include "model/schedule_constants.h"
#include "model/state_file.h"
#include "platform/data_file.h"
#include "stats/stats_constants.h"
#include "stats/stats_log.h"

#include <algorithm>
#include <array>
#include <set>
#include <unordered_set>

#include <QJsonDocument>
#include <QJsonParseError>

namespace tolvane::Transfer {

namespace {

// Limits for an imported penalty: 0 or a negative number becomes 1, and 1000000 becomes 999999.
constexpr qint64 minPenalty = 1;
constexpr qint64 maxPenalty = 999999;

// std::clamp is undefined when low is greater than high, so callers must pass an ordered pair.
qint64 bounded(qint64 value, qint64 low, qint64 high)
{
    return std::clamp(value, low, high);
}

// Trimmed of white space (not line breaks), then cut to its first characters.
QString cleanLabel(const QString& text)
{
    // Trimming comes first so that leading blanks do not use up the permitted length.
    return leftGraphemes(trimWhitespace(text), Constants::maxLabelLength);
}

// Keeps the first of equal items and the order of the rest. The search is quadratic, which suits
// short lists such as the duration options.
template <class T>
void removeDuplicates(std::vector<T>& items)
{
    std::vector<T> result;
    result.reserve(items.size());
    for (T& item : items) {
        // Compares with the items already kept, not with `items`, whose earlier elements may have
        // been moved from.
        if (std::find(result.begin(), result.end(), item) == result.end())
            result.push_back(std::move(item));
    }
    items = std::move(result);
}

// Keeps first occurrences in their order; the comparison is case-sensitive, so callers that want
// case ignored convert the texts beforehand.
QStringList distinctNonEmpty(const QStringList& texts)
{
    QStringList result;
    std::unordered_set<QString> seen;
    for (const QString& text : texts) {
        // insert(...).second is true only when the text was not in the set yet.
        if (!text.isEmpty() && seen.insert(text).second)
            result.append(text);
    }
    return result;
}

// An empty or repeated identifier is replaced by a fresh one; the result is remembered.
QString uniqueId(const QString& id, std::unordered_set<QString>& seen)
{
    // The condition of ?: is the whole || expression. Of two records with the identifier "a", the
    // first keeps it and the second gets a new one.
    QString result = id.isEmpty() || seen.contains(id) ? newUuidText() : id;
    seen.insert(result);
    return result;
}

// Returns at least one and at most maxDurationOptions values, whatever the file holds.
std::vector<qint64> sanitizeDurations(const std::vector<qint64>& durations)
{
    std::vector<qint64> result;
    result.reserve(durations.size());
    for (const qint64 minutes : durations)
        result.push_back(bounded(minutes, Constants::minDurationOption, Constants::maxDurationOption));
    // Done after bounding, because different values beyond a limit become equal there, and before
    // the cut below, so repeats do not take places from distinct values.
    removeDuplicates(result);
    if (qint64(result.size()) > Constants::maxDurationOptions)
        result.resize(std::size_t(Constants::maxDurationOptions));
    if (result.empty())
        result.push_back(Constants::minDurationOption);
    return result;
}

// When no label survives the cleaning, the fallback is returned, so an import with blank labels
// leaves the present ones in place.
QStringList sanitizeThemes(const QStringList& themes, const QStringList& fallback)
{
    QStringList cleaned;
    for (const QString& theme : themes)
        cleaned.append(cleanLabel(theme));
    // Runs on the cleaned labels: two long ones that differ only beyond the length limit are one
    // label by now.
    cleaned = distinctNonEmpty(cleaned);
    if (cleaned.size() > Constants::maxThemes)
        cleaned.resize(Constants::maxThemes);
    return cleaned.isEmpty() ? fallback : cleaned;
}

// Starts from the imported settings, then bounds some fields and takes others back from the local
// ones.
Settings sanitizeSettings(const Settings& imported, const Settings& local, const FocusSession& session)
{
    Settings result = imported;
    result.penalty = bounded(imported.penalty, minPenalty, maxPenalty);
    result.notifyPolicy = imported.notifyPolicy.normalized();
    result.unlockPolicy = imported.unlockPolicy.normalized();
    // The local password stays, whatever the file says: make clears it on export, so taking the
    // file's value would wipe the one set here.
    result.unlockPassword = local.unlockPassword;
    result.wallMessage = leftGraphemes(imported.wallMessage, Constants::maxWallMessageLength);
    result.wallSubtitle = leftGraphemes(imported.wallSubtitle, Constants::maxWallSubtitleLength);
    // While the session is hard-locked, the import must not change forcedFocus.
    if (session.isHardLocked())
        result.forcedFocus = local.forcedFocus;
    return result;
}

// The lower limit of 1 turns a zero or negative length into one minute. Fields not named here are
// taken as imported.
FocusConfig sanitizeFocusConfig(const FocusConfig& imported)
{
    FocusConfig result = imported;
    result.pomodoroMinutes = bounded(imported.pomodoroMinutes, 1, Constants::maxOneoffMinutes);
    result.pomodoroBreakMinutes = bounded(imported.pomodoroBreakMinutes, 1, Constants::maxOneoffMinutes);
    result.oneoffMinutes = bounded(imported.oneoffMinutes, 1, Constants::maxOneoffMinutes);
    result.pomodoroBreaks = sanitizeDurations(imported.pomodoroBreaks);
    result.oneoffPresets = sanitizeDurations(imported.oneoffPresets);
    return result;
}

// The pattern a typed rule would store, when it can be a rule at all.
std::optional<ClassifiedPattern> usablePattern(const WebsiteRule& rule)
{
    ClassifiedPattern pattern = RuleDetection::classify(trimWhitespace(rule.pattern));
    if (!pattern.usable)
        return std::nullopt;
    return pattern;
}

// One of the two names is enough, but both must pass isUsableName, so a bad process name rejects a
// rule whose name is fine.
bool isUsable(const AppRule& rule)
{
    const QString name = trimWhitespace(rule.name);
    const QString processName = trimWhitespace(rule.processName);
    if (name.isEmpty() && processName.isEmpty())
        return false;
    return RuleDetection::isUsableName(name) && RuleDetection::isUsableName(processName);
}

Blocklist sanitizeBlocklist(const Blocklist& imported)
{
    Blocklist result;
    QStringList groups;
    for (const QString& group : imported.groups)
        groups.append(cleanLabel(group));
    // Settled before the rules, since their groups are checked against this list at the end.
    result.groups = distinctNonEmpty(groups);

    std::unordered_set<QString> websiteIds;
    for (const WebsiteRule& rule : imported.websites) {
        const std::optional<ClassifiedPattern> pattern = usablePattern(rule);
        if (!pattern)
            continue;
        WebsiteRule cleaned = rule;
        // Pattern and type both come from the classification, so a type in the file that disagrees
        // with its pattern is overruled.
        cleaned.pattern = pattern->stored;
        cleaned.type = pattern->type;
        cleaned.hits = std::max<qint64>(rule.hits, 0);
        QStringList exceptions;
        // Read as the add drawer's field reads them: a line break or a space in one separates two.
        for (const QString& exception : rule.exceptions) {
            // Lower case is applied before duplicates are removed, so "A.com" and "a.com" end up
            // as one exception.
            for (const QString& piece : RuleDetection::parseExceptions(exception))
                exceptions.append(piece.toLower());
        }
        cleaned.exceptions = distinctNonEmpty(exceptions);
        // Assigned only to rules that are kept, so a skipped rule does not reserve its identifier.
        // Websites and applications use separate sets and may share one.
        cleaned.id = uniqueId(rule.id, websiteIds);
        result.websites.push_back(std::move(cleaned));
    }

    std::unordered_set<QString> appIds;
    for (const AppRule& rule : imported.apps) {
        if (!isUsable(rule))
            continue;
        AppRule cleaned = rule;
        cleaned.name = trimWhitespace(rule.name);
        cleaned.processName = trimWhitespace(rule.processName);
        cleaned.hits = std::max<qint64>(rule.hits, 0);
        cleaned.id = uniqueId(rule.id, appIds);
        result.apps.push_back(std::move(cleaned));
    }

    // A rule whose group is not in the cleaned list loses the group but stays in the blocklist.
    auto dropUnknownGroup = [&](std::optional<QString>& group) {
        if (group && !result.groups.contains(*group))
            group.reset();
    };
    for (WebsiteRule& rule : result.websites)
        dropUnknownGroup(rule.group);
    for (AppRule& rule : result.apps)
        dropUnknownGroup(rule.group);
    return result;
}

// Drops a schedule that has no label or no valid day left; the others keep their order.
std::vector<FocusSchedule> sanitizeSchedules(const std::vector<FocusSchedule>& imported)
{
    const qint64 minutesPerDay = ScheduleConstants::minutesPerDay;
    // The remainder takes the sign of the dividend in C++, hence the correction. With 1440 minutes
    // in a day, -30 becomes 1410 and 1500 becomes 60.
    auto wrap = [&](qint64 minute) {
        const qint64 rest = minute % minutesPerDay;
        return rest < 0 ? rest + minutesPerDay : rest;
    };
    std::vector<FocusSchedule> result;
    std::unordered_set<QString> ids;
    for (const FocusSchedule& schedule : imported) {
        FocusSchedule cleaned = schedule;
        cleaned.label = cleanLabel(schedule.label);
        if (cleaned.label.isEmpty())
            continue;
        // Marking the days and then reading the marks in order sorts them and removes repeats and
        // values out of range: 5, 1, 5, 9 becomes 1, 5.
        std::array<bool, 7> onDay{};
        for (const qint64 day : schedule.days) {
            if (day >= 0 && day <= 6)
                onDay[std::size_t(day)] = true;
        }
        cleaned.days.clear();
        for (qint64 day = 0; day <= 6; ++day) {
            if (onDay[std::size_t(day)])
                cleaned.days.push_back(day);
        }
        if (cleaned.days.empty())
            continue;
        cleaned.startMin = wrap(schedule.startMin);
        cleaned.endMin = wrap(schedule.endMin);
        cleaned.id = uniqueId(schedule.id, ids);
        result.push_back(std::move(cleaned));
    }
    return result;
}

} // namespace

QString suggestedFilename(const QDateTime& at, const QTimeZone& zone)
{
    const QDateTime local = at.toTimeZone(zone);
    const QDate date = local.date();
    const QTime time = local.time();
    // An invalid moment still gives a well-formed name, with the stamp "00000000-0000".
    const bool valid = date.isValid() && time.isValid();
    const QString stamp = QString::asprintf("%04d%02d%02d-%02d%02d", valid ? date.year() : 0, valid ? date.month() : 0,
                                            valid ? date.day() : 0, valid ? time.hour() : 0, valid ? time.minute() : 0);
    return QStringLiteral("澄境-") + stamp + u'.' + ExportBundle::fileExtension();
}

ExportBundle make(const AppState& state, const StatsLog* stats, const std::vector<TransferSection>& sections,
                  const QDateTime& at)
{
    // As a set, the request may come in any order and with repeats: Stats, Settings, Stats is
    // recorded as Settings, Stats.
    const std::set<TransferSection> requested(sections.begin(), sections.end());
    ExportBundle bundle;
    bundle.exportedAt = at;
    for (const TransferSection section : TransferSections::all()) {
        if (requested.contains(section))
            bundle.sections.push_back(section);
    }
    if (requested.contains(TransferSection::Settings)) {
        bundle.settings = state.settings;
        // Clears the bundle's own copy; the state is const here and keeps its password.
        bundle.settings->unlockPassword.clear();
    }
    if (requested.contains(TransferSection::FocusConfig)) {
        bundle.focusConfig = state.focusConfig;
        bundle.themes = state.themes;
    }
    if (requested.contains(TransferSection::Blocklist))
        bundle.blocklist = state.blocklist;
    if (requested.contains(TransferSection::Schedules))
        bundle.schedules = state.focusSchedules;
    // Without a log the section still carries an empty snapshot, so the file stays importable.
    if (requested.contains(TransferSection::Stats))
        bundle.stats = stats ? stats->snapshot() : StatsSnapshot();
    return bundle;
}

std::optional<QByteArray> encode(const ExportBundle& bundle, qint64 maxBytes)
{
    const QJsonObject json = bundle.toJson();
    QByteArray pretty = writeJson(json, JsonStyle{.pretty = true, .escapeSlash = false});
    if (pretty.size() <= maxBytes)
        return pretty;
    // Gives up the large text before the compact one is built, so the two are not held together.
    pretty.clear();
    QByteArray compact = writeJson(json, JsonStyle{.pretty = false, .escapeSlash = false});
    if (compact.size() <= maxBytes)
        return compact;
    return std::nullopt;
}

// The order of the checks decides which error is reported when several would apply.
DecodeResult decode(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return TransferError::notAnExport();
    std::optional<ExportBundle> bundle = ExportBundle::fromJson(document.object());
    if (!bundle)
        return TransferError::notAnExport();
    // Checked before `unreadable`, since a newer format may have given a member another type; the
    // version is then the more useful answer. Older versions pass.
    if (bundle->version > ExportBundle::currentVersion)
        return TransferError::tooNew(bundle->version);
    if (bundle->unreadable)
        return TransferError::unreadablePart(*bundle->unreadable);
    if (bundle->isEmpty())
        return TransferError::empty();
    return std::move(*bundle);
}

DecodeResult decode(const QString& path)
{
    // Only a regular file of sensible size is read, so a device or a pipe cannot hang or flood the app; a
    // picked link leads to the file the user meant.
    const DataFile::Contents contents = DataFile::read(path, maxFileBytes, DataFile::Links::Follow);
    // Tested ahead of the general case, which would otherwise report a file that is too large as
    // unreadable.
    if (contents.error == DataFile::ReadError::TooLarge)
        return TransferError::fileTooLarge();
    if (contents.error)
        return TransferError::unreadable();
    return decode(contents.bytes);
}

std::optional<TransferError> refusal(const AppState& state)
{
    if (state.focusSession.isActive())
        return TransferError::sessionActive();
    return std::nullopt;
}

std::vector<TransferSection> apply(const ExportBundle& bundle, AppState& state)
{
    std::vector<TransferSection> applied;
    // Asked before the first write, so a refused import leaves the state untouched.
    if (refusal(state))
        return applied;
    if (bundle.settings) {
        // The present settings are an input here: the new value is complete before the assignment
        // replaces them.
        state.settings = sanitizeSettings(*bundle.settings, state.settings, state.focusSession);
        applied.push_back(TransferSection::Settings);
    }
    if (bundle.focusConfig) {
        state.focusConfig = sanitizeFocusConfig(*bundle.focusConfig);
        // Themes are looked at only inside the focus configuration; a bundle with themes alone
        // changes nothing.
        if (bundle.themes)
            state.themes = sanitizeThemes(*bundle.themes, state.themes);
        applied.push_back(TransferSection::FocusConfig);
    }
    // A part that is present replaces the local one, even when it is empty or none of its rules is
    // usable.
    if (bundle.blocklist) {
        state.blocklist = sanitizeBlocklist(*bundle.blocklist);
        applied.push_back(TransferSection::Blocklist);
    }
    if (bundle.schedules) {
        state.focusSchedules = sanitizeSchedules(*bundle.schedules);
        applied.push_back(TransferSection::Schedules);
    }
    return applied;
}

// Counts rules that are dropped, not those that are kept with changes, such as a new identifier or
// a removed group.
qint64 unusableRules(const ExportBundle& bundle)
{
    if (!bundle.blocklist)
        return 0;
    const auto websites = std::count_if(bundle.blocklist->websites.begin(), bundle.blocklist->websites.end(),
                                        [](const WebsiteRule& rule) { return !usablePattern(rule); });
    const auto apps = std::count_if(bundle.blocklist->apps.begin(), bundle.blocklist->apps.end(),
                                    [](const AppRule& rule) { return !isUsable(rule); });
    return qint64(websites + apps);
}

// Adds to the log through a merge instead of replacing it. It does not consult refusal, so that
// check belongs to the caller.
bool applyStats(const ExportBundle& bundle, StatsLog& log)
{
    if (!bundle.stats)
        return false;
    log.merge(*bundle.stats);
    return true;
}

} // namespace tolvane::Transfer
