/*
 * Supplies the shared default state and turns a state into the JSON object served to the browser
 * extension.
 */
#include "extension/extension_state.h"

#include <QJsonArray>

namespace tolvane {

const ExtensionState& ExtensionState::idle()
{
    // Built once, on first use and thread-safely; callers share this one object by reference.
    static const ExtensionState state;
    return state;
}

QJsonObject ExtensionState::toJson() const
{
    // A key whose list is empty is still written, with an empty array.
    QJsonObject exceptionsObject;
    for (auto it = exceptions.cbegin(); it != exceptions.cend(); ++it)
        exceptionsObject.insert(it.key(), QJsonArray::fromStringList(it.value()));
    return QJsonObject{
        {QStringLiteral("blocking"), blocking},
        {QStringLiteral("websites"), QJsonArray::fromStringList(websites)},
        {QStringLiteral("exceptions"), exceptionsObject},
        {QStringLiteral("remainingSec"), remainingSec},
        {QStringLiteral("mode"), mode},
        {QStringLiteral("locked"), locked},
        {QStringLiteral("wallMessage"), wallMessage},
        {QStringLiteral("wallSubtitle"), wallSubtitle},
    };
}

} // namespace tolvane
