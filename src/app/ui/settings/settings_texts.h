#pragma once

#include "extension/extension_status.h"
#include "helperlink/helper_status.h"
#include "model/app_state.h"
#include "transfer/transfer_section.h"

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

namespace tolvane {

// The values the settings screen derives from the state afresh at every refresh; pure functions, so
// the screen shows nothing it did not compute from what the store holds now.
namespace SettingsTexts {

// The running session was started in strict mode and not released: the protection settings are read-only.
bool strictLocked(const AppState& state);

QString blacklistLockHint(bool strictLocked, bool hasPassword, bool lockBlacklist);
QString unlockHint(bool strictLocked, const UnlockPolicy& policy);
QString tamperHint(bool strictLocked, const TamperPolicy& policy);
QString passwordHint(bool strictLocked);
// The note under the protection panel, with the current penalty.
QString closingNote(qint64 penalty);

// The inline notice under the password field for the text being typed, if any: a trimmed text of 1 to 3
// characters is too short, and clearing is refused while strict mode asks for the password.
std::optional<QString> passwordDraftNotice(const QString& draft, const Settings& settings, bool hasPassword);

// The policy after the chip of `mechanism` was pressed: added, or removed unless it is the last one;
// canonical order, numbers clamped.
UnlockPolicy toggledMechanism(const UnlockPolicy& policy, UnlockMechanism mechanism);

enum class Tone { Neutral, Success, Attention };

QString helperLabel(const std::optional<HelperStatus>& status);
Tone helperTone(const std::optional<HelperStatus>& status);
// The toast after an installation returned the status.
QString helperInstalledToast(const HelperStatus& status);
// The toast after a removal returned the status read afterwards: a removal whose files are still there
// is no success.
QString helperRemovedToast(const HelperStatus& status);
Tone extensionTone(const ExtensionStatus& status);

// The file types the export and import panels offer: an export file first, then every file.
QStringList exportFileFilters();
QString exportToast(std::size_t sectionCount);
// The chosen sections would make a file larger than an import reads.
QString exportTooLargeToast();
// Says how many imported rules were left out as unusable, and how many statistics events as unreadable,
// when any were.
QString importToast(const std::vector<TransferSection>& applied, bool strictModeSwitchedOff, qint64 rulesLeftOut = 0,
                    qint64 eventsLeftOut = 0);

} // namespace SettingsTexts
} // namespace tolvane
