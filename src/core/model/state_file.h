#pragma once

#include "model/app_state.h"
#include "platform/data_file.h"

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace tolvane {

class Log;

namespace StateFile {

// A state file larger than this is not read: no real state comes near it.
inline constexpr qint64 maxBytes = 16 * 1024 * 1024;

// The file's bytes, when it is a regular file of at most maxBytes and not a symbolic link.
DataFile::Contents readBytes(const QString& path);

// The state held by the file's text; no value when it is not JSON or not an object.
std::optional<AppState> decode(const QByteArray& bytes);
// Pretty-printed, sorted keys, "/" escaped. A legacy clear-text password still held (its conversion
// failed) is written back where it was read.
QByteArray encode(const AppState& state);

// Encodes the state again and again, as each save does: the text of a member (the rules, the schedules,
// the statistics …) equal to the one encoded last time is reused, not encoded again. The bytes are those
// encode() gives.
class Encoder {
public:
    QByteArray encode(const AppState& state);

private:
    template <class T>
    struct Member {
        std::optional<T> value;
        QByteArray text;
    };

    template <class T, class ToJson>
    static const QByteArray& textOf(Member<T>& member, const T& value, ToJson toJson);

    Member<AppTheme> m_theme;
    Member<ViewID> m_view;
    Member<Settings> m_settings;
    Member<FocusConfig> m_focusConfig;
    Member<QStringList> m_themes;
    Member<std::vector<FocusSchedule>> m_focusSchedules;
    Member<FocusSession> m_focusSession;
    Member<Blocklist> m_blocklist;
    Member<Stats> m_stats;
    Member<std::vector<RecentBlock>> m_recentBlocks;
};

// The stored state, or the first-run state when there is none. A file that exists but cannot be read
// or decoded (also a link, a pipe or a device in its place, or one larger than maxBytes) is moved aside
// first (and a warning names the copy), so the next save cannot lose it; a file read with losses (a
// member it held replaced by its fallback) is copied aside the same way. `now` names the copy.
AppState load(const QString& path, Log& log, const QDateTime& now = QDateTime::currentDateTimeUtc());

// Writes the whole file atomically, readable by its owner only; returns the error text, leaving the previous file in
// place.
std::optional<QString> write(const QString& path, const AppState& state);
// As above, encoded by the given encoder.
std::optional<QString> write(const QString& path, const AppState& state, Encoder& encoder);

// As write(); on failure also logs "could not save the app state" and returns the
// error text, leaving the previous file in place.
std::optional<QString> save(const QString& path, const AppState& state, Log& log);

} // namespace StateFile
} // namespace tolvane
