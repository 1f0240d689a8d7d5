#pragma once

#include <chrono>
#include <functional>

namespace tolvane::test {

inline constexpr char privateBusVariable[] = "TOLVANE_TEST_PRIVATE_BUS";

// Whether the program runs inside its own dbus-run-session.
bool underPrivateBus();

// Processes events until the condition holds or the limit passes; returns the condition.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10));

} // namespace tolvane::test
