#pragma once

#include <map>

#include <QString>

namespace tolvane {

// The texts an event hands to the wording, by key ("mode", "minutes", "durationMs", "host", ...).
using NotifyPayload = std::map<QString, QString>;

// One finished notification.
struct NotifyMessage {
    QString title;
    QString body;

    bool operator==(const NotifyMessage&) const = default;
};

} // namespace tolvane
