#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include "base/size_limits.h"
#include "model/time_window.h"

namespace tolvane {

// An occurrence of a schedule's window in which the schedule started a session, known by the moment the
// occurrence began: an absolute time, so a changed time zone or an edit of the window's end leaves it the
// same occurrence and a moved start makes another.
struct OccurrenceClaim {
    QString scheduleId;
    QDateTime start; // invalid for a claim of a whole day
    // From an older file that named only a date: every occurrence beginning on that local date.
    std::optional<QDate> wholeDay;
    // When it was claimed, on the boot clock of the boot named: what tells its age while the wall clock is
    // set elsewhere.
    QString bootId;
    std::optional<double> claimedAt;

    bool operator==(const OccurrenceClaim&) const = default;
};

// A schedule's weekly window as the held session's end follows it: the weekdays it can begin on (0 =
// Sunday, in order, once each) and its minutes wrapped into the day. A schedule whose window reads
// otherwise was edited after the file was written.
struct FollowedWindow {
    std::vector<int> days;
    qint64 startMin = 0;
    qint64 endMin = 0;

    static FollowedWindow of(const std::vector<qint64>& days, const TimeWindow& window);

    bool operator==(const FollowedWindow&) const = default;
};

// The scheduled session running now: its occurrence, when it started and when it ends, also on the boot
// clock of the boot named, which a relaunch in that boot counts on. Its end on the wall clock counts only
// within that boot: another boot's clock may have read anything.
struct HeldSession {
    QString scheduleId;
    QDateTime occurrenceStart;
    QDateTime occurrenceEnd;
    QDateTime startedAt;
    QDateTime end;
    QString bootId;
    std::optional<double> bootEnd;
    // None in files of earlier versions.
    std::optional<FollowedWindow> window;

    bool operator==(const HeldSession&) const = default;
};

// The contents of "schedule-occurrences.json".
struct OccurrenceFile {
    std::vector<OccurrenceClaim> claims;
    std::optional<HeldSession> session;
    // Whether the file is of a form that holds the running session, so that holding none tells that none
    // runs; the oldest form held none. Not a member of the file.
    bool sessionKnown = true;

    static constexpr qint64 maxBytes = SizeLimits::scheduleOccurrencesFileBytes;
    // The latest boot-clock reading a file may name: far beyond any uptime, and still whole to the
    // millisecond.
    static constexpr double latestBootReading = 1e12;

    // None for bytes that are not such a file: not a JSON object, a member of the wrong type, a number out
    // of its range or not whole where it must be, a date or moment that does not read. The older forms
    // (a date per schedule; a date with the window's start and length) are read, their windows placed on
    // the local clock of `zone`.
    static std::optional<OccurrenceFile> decode(const QByteArray& bytes, const QTimeZone& zone);
    QByteArray encode() const;

    bool operator==(const OccurrenceFile&) const = default;
};

} // namespace tolvane
