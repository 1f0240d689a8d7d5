#pragma once

#include "model/notify_policy.h"
#include "model/translator.h"
#include "notify/notify_message.h"

#include <optional>

namespace tolvane::NotifyWording {

// Title and body of a notice in the translator's language; no value when a blocked event names
// nothing. A tamper or unlock reason is the body only in Chinese, the language it is written in.
// Pure: may run on any thread.
std::optional<NotifyMessage> describe(NotifyEvent event, const NotifyPayload& payload, const Translator& t);

// "25 分钟", "1 h 30 min", ...: minutes rounded to the nearest, then hours and days.
QString formatDuration(double milliseconds, const Translator& t);

} // namespace tolvane::NotifyWording
