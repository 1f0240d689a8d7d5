#include "extension/native_messaging.h"
#include "helperlink/helper_client.h"
#include "helperlink/helper_protocol.h"
#include "platform/unix_socket.h"

#include <cstdio>
#include <cstring>

#include <QCoreApplication>
#include <QStringList>

namespace {

// Sends only the header of a request of `bytes` and prints the answer's error, or what came instead.
int announce(const QString& socket, quint32 bytes)
{
    const std::unique_ptr<tolvane::UnixSocket::Stream> stream = tolvane::UnixSocket::Stream::connectTo(socket);
    if (!stream || !stream->setTimeout(10000))
        return 2;
    char header[4];
    std::memcpy(header, &bytes, sizeof header);
    if (!stream->writeAll(header, sizeof header))
        return 2;
    const std::optional<tolvane::Message> reply = tolvane::NativeMessaging::readMessage(*stream);
    const std::optional<QString> error = reply ? tolvane::HelperProtocol::errorOf(*reply) : std::nullopt;
    std::printf("%s\n", error ? error->toUtf8().constData() : "(no answer)");
    return 0;
}

} // namespace

// helper_probe SOCKET MARKER_FILE HOST...: applies the hosts and prints the error, or "ok".
// helper_probe SOCKET --announce BYTES: sends the header of a request that long and prints the answer.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3)
        return 2;
    if (arguments[2] == QStringLiteral("--announce"))
        return arguments.size() == 4 ? announce(arguments[1], arguments[3].toUInt()) : 2;
    tolvane::HelperClient client({.socketPath = arguments[1],
                                  .binaryPath = arguments[2],
                                  .unitPath = arguments[2],
                                  .timeout = std::chrono::milliseconds(5000),
                                  .log = nullptr,
                                  .expectedPeerUid = 0,
                                  .clock = {}});
    const std::optional<tolvane::HelperError> error = client.sendHosts(arguments.mid(3));
    std::printf("%s\n", error ? error->description().toUtf8().constData() : "ok");
    return error ? 1 : 0;
}
