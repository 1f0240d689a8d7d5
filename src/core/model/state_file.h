#pragma once

#include "base/json_writer.h"
#include "base/size_limits.h"
#include "model/app_state.h"
#include "platform/data_file.h"
#include "platform/file_replace.h"

#include <optional>
#include <variant>

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace tolvane {

class Log;

namespace StateFile {

inline constexpr qint64 maxBytes = SizeLimits::stateFileBytes;

// The file's bytes, when it is a regular file of at most maxBytes and not a symbolic link.
DataFile::Contents readBytes(const QString& path);

// The state held by the file's text; no value when it is not JSON or not an object.
std::optional<AppState> decode(const QByteArray& bytes);
// Pretty-printed, sorted keys, "/" escaped. A legacy clear-text password still held (its conversion
// failed) is written back where it was read.
QByteArray encode(const AppState& state);

// Encodes the state again and again, as each save does: the text of a member (the rules, the schedules,
// the statistics …) equal to the one encoded last time is reused, not encoded again.
class Encoder {
public:
    // The bytes encode() gives.
    QByteArray encode(const AppState& state);
    // What the file holds for the state: the pretty form when it is at most maxBytes, else the compact
    // form (no indentation or line breaks, which every build reads as well) when that is; none when the
    // next start could read neither.
    std::optional<QByteArray> fileBytes(const AppState& state);

private:
    template <class T>
    struct Member {
        std::optional<T> value;
        QByteArray text;
    };

    // The member's text, from `toText(value, style)` when the value is not the one encoded last time.
    template <class T, class ToText>
    static const QByteArray& textOf(Member<T>& member, const T& value, ToText toText, bool pretty);

    // A list of rules as last encoded, with the place of each rule's text in the list's: a rule added,
    // switched or deleted among 100,000 is encoded alone, the others are copied.
    template <class Rule>
    struct RuleList {
        bool encoded = false;
        std::vector<Rule> rules;
        std::vector<std::pair<qsizetype, qsizetype>> spans;
        QByteArray text;
    };
    struct BlocklistMember {
        bool encoded = false;
        QStringList groups;
        RuleList<WebsiteRule> websites;
        RuleList<AppRule> apps;
        QByteArray text;
    };

    static const QByteArray& blocklistText(BlocklistMember& member, const Blocklist& blocklist, bool pretty);
    // False when the rules are those encoded last time.
    template <class Rule>
    static bool followRules(RuleList<Rule>& list, const std::vector<Rule>& rules, bool pretty);

    struct Members {
        Member<AppTheme> theme;
        Member<ViewID> view;
        Member<Settings> settings;
        Member<FocusConfig> focusConfig;
        Member<QStringList> themes;
        Member<std::vector<FocusSchedule>> focusSchedules;
        Member<FocusSession> focusSession;
        BlocklistMember blocklist;
        Member<Stats> stats;
        Member<std::vector<RecentBlock>> recentBlocks;
        Member<std::vector<StatEventRecord>> uncountedEnds;
    };

    // The members of the state's object, each with its text.
    static std::vector<JsonMemberText> memberTexts(const AppState& state, Members& members, bool pretty);

    Members m_pretty;
    // Filled only once a state has outgrown the pretty form.
    Members m_compact;
};

// The stored state, or the first-run state when there is none. A file that exists but cannot be read
// or decoded (also a link, a pipe or a device in its place, or one larger than maxBytes) is moved aside
// first (and a warning names the copy), so the next save cannot lose it; a file read with losses (a
// member it held replaced by its fallback) is copied aside the same way. `now` names the copy.
AppState load(const QString& path, Log& log, const QDateTime& now = QDateTime::currentDateTimeUtc());

// The English error text of a save whose state would not fit.
QString tooLargeText();

// Writes the bytes atomically, readable by its owner only; returns the error text, leaving the previous
// file in place. More than maxBytes are refused, as the next start could not read them.
std::optional<QString> writeBytes(const QString& path, const QByteArray& bytes);
// The same write, left beside the file until its commit().
std::variant<FileReplace::Staged, QString> stageBytes(const QString& path, const QByteArray& bytes);
// Writes the state's file bytes (Encoder::fileBytes) as writeBytes does; a state that does not fit is
// refused with tooLargeText().
std::optional<QString> write(const QString& path, const AppState& state);
// As above, encoded by the given encoder.
std::optional<QString> write(const QString& path, const AppState& state, Encoder& encoder);

// As write(); on failure also logs "could not save the app state" and returns the
// error text, leaving the previous file in place.
std::optional<QString> save(const QString& path, const AppState& state, Log& log);

} // namespace StateFile
} // namespace tolvane
