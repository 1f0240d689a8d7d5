#pragma once

#include <ostream>

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace tolvane::test {

// Every schedule test runs in one fixed zone, whatever the machine's own zone is. In 2026 its clocks go
// forward at 02:00 on Sunday 29 March and back at 03:00 on Sunday 25 October.
const QTimeZone& berlin();

// A wall-clock time in Berlin; must exist and be unambiguous.
QDateTime berlinTime(int year, int month, int day, int hour, int minute, int second = 0);
// An instant given in UTC, for times that Berlin's wall clock skips or shows twice.
QDateTime utcTime(int year, int month, int day, int hour, int minute, int second = 0);

// Week of 2026-03-02 (Monday) ... 2026-03-08 (Sunday), far from any clock change.
QDateTime weekTime(int weekday, int hour, int minute, int second = 0); // 0 = Sunday

} // namespace tolvane::test

// Readable failures: instants in ISO form with their offset, texts as UTF-8.
void PrintTo(const QDateTime& moment, std::ostream* out);
void PrintTo(const QString& text, std::ostream* out);
