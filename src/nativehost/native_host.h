#pragma once

#include "extension/native_messaging.h"

#include <optional>

namespace tolvane {

class ByteChannel;

// The relay between a browser (standard input and output) and the application's socket, one connection
// per browser message, answering by itself when the application cannot be reached.
namespace NativeHost {

// Reads messages until the browser's input ends or brings an unreadable frame; writes one reply each.
void run(ByteChannel& input, ByteChannel& output);
Message respond(const Message& request);
std::optional<Message> relay(const Message& request);
Message offlineReply(const Message& request);

} // namespace NativeHost
} // namespace tolvane
