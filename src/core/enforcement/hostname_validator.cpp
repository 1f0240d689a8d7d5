/*
 * Leaves the host-name rule to DomainName, for one name or a whole list.
 */
#include "enforcement/hostname_validator.h"

#include "model/domain_name.h"

namespace tolvane::HostnameValidator {

bool isValid(const QString& name)
{
    return DomainName::isPlainHostName(name);
}

QStringList invalidEntries(const QStringList& names)
{
    // Stays empty both for an empty input and when every name passes.
    QStringList invalid;
    for (const QString& name : names) {
        if (!isValid(name))
            invalid.append(name);
    }
    return invalid;
}

} // namespace tolvane::HostnameValidator
