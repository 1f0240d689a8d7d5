/*
 * Converts icons to and from their stored names through the case table.
 */
#include "ui/kit/icon_id.h"

namespace tolvane {

QString rawValue(IconID icon)
{
    return storedValue(icon);
}

std::optional<IconID> iconFromRawValue(QStringView raw)
{
    return enumFromStored<IconID>(raw);
}

} // namespace tolvane
