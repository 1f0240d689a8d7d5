#pragma once

#include <optional>

namespace tolvane::test {

// When TOLVANE_TEST_BRIDGE_SOCKET names a socket, serves a real bridge there, says "listening" on standard
// output and runs until it is killed; returns the status to exit with. Otherwise returns no value.
std::optional<int> runBridgeIfAsked(int argc, char** argv);

} // namespace tolvane::test
