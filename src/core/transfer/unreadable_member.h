#pragma once

#include "transfer/transfer_section.h"

#include <QString>

namespace tolvane {

// A part of an export file holding a member of the wrong type (an object where a list belongs, a text
// where a number does). Read tolerantly it would become a default, so the file cannot say what the part
// should become.
struct UnreadableMember {
    TransferSection section = TransferSection::Settings;
    QString member; // its key, as the file names it

    bool operator==(const UnreadableMember&) const = default;
};

} // namespace tolvane
