/*
 * Converts the five switches of the tamper policy to and from a JSON object. A switch that cannot
 * be read takes its default, so an object saved without it still loads; a value that is not an
 * object gives no policy.
 */
#include "model/tamper_policy.h"

#include "base/keyed_reader.h"

namespace tolvane {

std::optional<TamperPolicy> TamperPolicy::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const KeyedReader reader(json.toObject());
    // Source of the fallbacks: an empty object yields the first two switches on and the other
    // three off.
    const TamperPolicy defaults;
    TamperPolicy policy;
    policy.detectClockChanges = reader.value("detectClockChanges", defaults.detectClockChanges);
    policy.watchHostsFile = reader.value("watchHostsFile", defaults.watchHostsFile);
    policy.blockTaskManager = reader.value("blockTaskManager", defaults.blockTaskManager);
    policy.blockTimeChange = reader.value("blockTimeChange", defaults.blockTimeChange);
    policy.blockInstallers = reader.value("blockInstallers", defaults.blockInstallers);
    return policy;
}

QJsonObject TamperPolicy::toJson() const
{
    return KeyedWriter()
        .set("detectClockChanges", detectClockChanges)
        .set("watchHostsFile", watchHostsFile)
        .set("blockTaskManager", blockTaskManager)
        .set("blockTimeChange", blockTimeChange)
        .set("blockInstallers", blockInstallers)
        .object();
}

} // namespace tolvane
