#pragma once

#include "base/enum_cases.h"

#include <QString>

namespace tolvane {

enum class TamperType { ClockChange, HostsReverted, UserSwitch, Suspended, BlockedAppRestarted, TamperToolBlocked };

template <>
struct EnumCases<TamperType> {
    static constexpr EnumTable<TamperType, 6> values{{{TamperType::ClockChange, "clock-change"},
                                                      {TamperType::HostsReverted, "hosts-reverted"},
                                                      {TamperType::UserSwitch, "user-switch"},
                                                      {TamperType::Suspended, "suspended"},
                                                      {TamperType::BlockedAppRestarted, "blocked-app-restarted"},
                                                      {TamperType::TamperToolBlocked, "tamper-tool-blocked"}}};
};

QString label(TamperType type);
// Whether this kind of tampering marks the running session as tampered.
bool compromisesSession(TamperType type);

} // namespace tolvane
