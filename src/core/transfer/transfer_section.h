#pragma once

#include "base/enum_cases.h"

#include <vector>

#include <QString>

namespace tolvane {

// The parts of an export file; the order of the cases is the canonical order everywhere.
enum class TransferSection { Settings, FocusConfig, Blocklist, Schedules, Stats };

template <>
struct EnumCases<TransferSection> {
    static constexpr EnumTable<TransferSection, 5> values{{{TransferSection::Settings, "settings"},
                                                           {TransferSection::FocusConfig, "focusConfig"},
                                                           {TransferSection::Blocklist, "blocklist"},
                                                           {TransferSection::Schedules, "schedules"},
                                                           {TransferSection::Stats, "stats"}}};
};

QString label(TransferSection section);
QString detail(TransferSection section);

namespace TransferSections {
// All five, in canonical order.
const std::vector<TransferSection>& all();
// The configuration without the statistics.
const std::vector<TransferSection>& configuration();
} // namespace TransferSections

} // namespace tolvane
