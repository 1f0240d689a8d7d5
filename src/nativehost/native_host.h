#pragma once

#include "extension/native_messaging.h"

#include <optional>

namespace tolvane {

class ByteChannel;

// The relay between a browser (standard input and output) and the application's socket, one connection
// per browser message, answering by itself when the application cannot be reached.
namespace NativeHost {

// How long one message may wait for the application, connecting, sending and reading together: an
// application that is stopped, or whose queue stays full, is answered for as one that is not running.
constexpr int replyLimitMs = 2000;

// Reads messages until the browser's input ends or brings an unreadable frame; writes one reply each.
void run(ByteChannel& input, ByteChannel& output);
Message respond(const Message& request);
// The application's reply; the error "request too large" for a request that, encoded again, would be larger
// than a message; none when the application cannot be reached.
std::optional<Message> relay(const Message& request);
Message offlineReply(const Message& request);

} // namespace NativeHost
} // namespace tolvane
