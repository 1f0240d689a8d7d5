#pragma once

#include "base/size_limits.h"
#include "model/app_state.h"
#include "transfer/export_bundle.h"
#include "transfer/transfer_error.h"
#include "transfer/transfer_section.h"

#include <optional>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace tolvane {

class StatsLog;

// Moving the configuration and statistics into and out of an export file. Stateless; the state and
// the log are changed only where an operation says so.
namespace Transfer {

inline constexpr qint64 maxFileBytes = SizeLimits::exportFileBytes;

using DecodeResult = std::variant<ExportBundle, TransferError>;

// "澄境-YYYYMMDD-HHMM.tolvane" for the moment in the given time zone.
QString suggestedFilename(const QDateTime& at = QDateTime::currentDateTimeUtc(),
                          const QTimeZone& zone = QTimeZone::systemTimeZone());

// The requested sections of the state, in canonical order. Settings go without the clear password;
// the theme labels go with the focus configuration; the statistics are the log's snapshot, or an empty
// one when no log is given. Nothing is cleaned on export.
ExportBundle make(const AppState& state, const StatsLog* stats, const std::vector<TransferSection>& sections,
                  const QDateTime& at = QDateTime::currentDateTimeUtc());

// Pretty-printed UTF-8 with sorted keys; "/" is not escaped. Compact (no indentation or line breaks) when the
// pretty text would be larger than `maxBytes` (100,000 rules take more than 16 MiB pretty-printed, about
// 11 MiB compact); none when that is too, as no import would read the file.
std::optional<QByteArray> encode(const ExportBundle& bundle, qint64 maxBytes = maxFileBytes);

// NotAnExport for anything that is not a bundle, TooNew for a newer format version, UnreadablePart
// for a part holding a member of the wrong type, Empty for a bundle without parts. Statistics events
// that cannot be read are left out, counted in the bundle's `unreadableEvents`.
DecodeResult decode(const QByteArray& bytes);
// As above; FileTooLarge when the file is larger than maxFileBytes, Unreadable when it cannot be read.
DecodeResult decode(const QString& path);

// Set while an import must not happen: during a focus session an import could weaken the session.
std::optional<TransferError> refusal(const AppState& state);

// Writes each configuration part the bundle carries into the state, cleaned and bounded, and returns
// the sections written in canonical order. While refusal(state) holds nothing is changed and the list
// is empty.
std::vector<TransferSection> apply(const ExportBundle& bundle, AppState& state);

// How many of the bundle's rules apply() leaves out: a website rule whose pattern, reduced as a typed
// one is, cannot be a rule (RuleDetection::isUsablePattern), an application rule without a name and a
// process name or with a control character in either.
qint64 unusableRules(const ExportBundle& bundle);

// Merges the bundle's statistics into the log; false when it carries none. The caller saves the log.
bool applyStats(const ExportBundle& bundle, StatsLog& log);

} // namespace Transfer
} // namespace tolvane
