/*
 * Acts as a one-shot socket client when the environment names a socket; five seconds of silence
 * count as a close without a reply.
 */
#include "scripted_client.h"

#include "test_socket.h"

namespace tolvane::test {

std::optional<int> runScriptedClientIfAsked()
{
    const QString path = qEnvironmentVariable("TOLVANE_TEST_CLIENT_SOCKET");
    if (path.isEmpty())
        return std::nullopt;
    TestSocket client(path);
    if (!client.connected())
        return ClientCouldNotConnect;
    client.send(Message{{QStringLiteral("type"), QStringLiteral("ping")}});
    return client.readMessage() ? ClientGotReply : ClientClosedWithoutReply;
}

} // namespace tolvane::test
