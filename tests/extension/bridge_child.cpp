/*
 * Runs a bridge and its event loop in this process when the environment gives a socket path.
 */
#include "bridge_child.h"

#include "extension/extension_bridge.h"

#include <cstdio>

#include <QCoreApplication>

namespace tolvane::test {

std::optional<int> runBridgeIfAsked(int argc, char** argv)
{
    const QString path = qEnvironmentVariable("TOLVANE_TEST_BRIDGE_SOCKET");
    if (path.isEmpty())
        return std::nullopt;
    QCoreApplication app(argc, argv);
    ExtensionBridge bridge(path);
    bridge.start();
    if (!bridge.isRunning())
        return 1;
    std::fputs("listening\n", stdout);
    // Output to a pipe is buffered: unflushed, the line would stay here during app.exec().
    std::fflush(stdout);
    return app.exec();
}

} // namespace tolvane::test
