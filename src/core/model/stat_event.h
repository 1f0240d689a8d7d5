/*
 * Defines the kinds of statistics events and ties each one to the text that stands for it in
 * stored JSON.
 */
#pragma once

#include "base/enum_cases.h"

#include <QString>

namespace tolvane {

// The kinds of statistics events; the stored value is the event's "type" in the statistics file.
enum class StatEvent {
    SessionStart,
    SessionEnd,
    ScheduleStart,
    ScheduleEnd,
    AppBlocked,
    SiteBlocked,
    Tamper,
    UnlockFailed,
    UnlockSucceeded
};

// The size 9 is the number of enumerators: a new kind needs a row here, a larger size and a case
// in label(). Files already saved hold these texts, so a changed one no longer matches them.
template <>
struct EnumCases<StatEvent> {
    static constexpr EnumTable<StatEvent, 9> values{{{StatEvent::SessionStart, "session-start"},
                                                     {StatEvent::SessionEnd, "session-end"},
                                                     {StatEvent::ScheduleStart, "schedule-start"},
                                                     {StatEvent::ScheduleEnd, "schedule-end"},
                                                     {StatEvent::AppBlocked, "app-blocked"},
                                                     {StatEvent::SiteBlocked, "site-blocked"},
                                                     {StatEvent::Tamper, "tamper"},
                                                     {StatEvent::UnlockFailed, "unlock-failed"},
                                                     {StatEvent::UnlockSucceeded, "unlock-succeeded"}}};
};

// Kept apart from the stored text, so the wording can change without affecting saved events.
QString label(StatEvent event);

} // namespace tolvane
