#pragma once

#include <optional>

namespace tolvane::test {

// Exit statuses of the scripted client.
enum ScriptedClientStatus { ClientGotReply = 0, ClientClosedWithoutReply = 3, ClientCouldNotConnect = 4 };

// When TOLVANE_TEST_CLIENT_SOCKET names a socket, connects to it, sends one "ping", waits for the reply
// and returns the status to exit with; otherwise returns no value.
std::optional<int> runScriptedClientIfAsked();

} // namespace tolvane::test
