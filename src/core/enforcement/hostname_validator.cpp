#include "enforcement/hostname_validator.h"

#include "model/domain_name.h"

#include <algorithm>

namespace tolvane::HostnameValidator {

bool isValid(const QString& name)
{
    if (name.isEmpty() || name.size() > DomainName::maxLength)
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'.' || u == u'-'))
            return false;
    }
    // Digits and dots only is an address, which the resolver never looks up as a name: its line would
    // map an address to the loopback address.
    if (std::all_of(name.begin(), name.end(), [](QChar c) { return c == u'.' || (c >= u'0' && c <= u'9'); }))
        return false;
    const auto labels = QStringView(name).split(u'.');
    if (labels.size() < 2)
        return false;
    for (QStringView label : labels) {
        if (label.isEmpty() || label.size() > DomainName::maxLabelLength || label.startsWith(u'-') ||
            label.endsWith(u'-'))
            return false;
    }
    return true;
}

QStringList invalidEntries(const QStringList& names)
{
    QStringList invalid;
    for (const QString& name : names) {
        if (!isValid(name))
            invalid.append(name);
    }
    return invalid;
}

} // namespace tolvane::HostnameValidator
