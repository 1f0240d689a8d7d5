#pragma once

#include <QString>

namespace tolvane::BootId {

// The kernel's identifier of this boot (/proc/sys/kernel/random/boot_id); empty when it cannot be read.
// A boot-clock reading is comparable with another only when both were taken under the same identifier.
QString current();

} // namespace tolvane::BootId
