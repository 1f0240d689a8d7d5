// What any local process of the user may send to the application's extension socket: the real bridge
// on its own thread, fed over a real connection. Every request decoded gets exactly one reply.
#include "extension/extension_bridge.h"
#include "fuzz_support.h"
#include "platform/unix_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <QCoreApplication>

using namespace tolvane;

namespace {

// A hang of the bridge is a finding too.
constexpr int stallMs = 10000;

ExtensionBridge* bridge = nullptr;

ExtensionState servedState()
{
    ExtensionState state;
    state.blocking = true;
    state.websites = {QStringLiteral("example.com"), QStringLiteral("*.video.net"), QStringLiteral("news"),
                      QStringLiteral("a*b.org")};
    state.exceptions = {{QStringLiteral("example.com"), {QStringLiteral("docs.example.com")}}};
    state.remainingSec = 1500;
    state.mode = QStringLiteral("番茄钟");
    return state;
}

// Writes the whole input, then half-closes, while reading every reply until the bridge closes.
QByteArray exchange(const QByteArray& input)
{
    const std::unique_ptr<UnixSocket::Stream> stream = UnixSocket::Stream::connectTo(bridge->socketPath());
    fuzz::check(stream != nullptr, "cannot connect to the bridge");
    const int fd = stream->fd();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    QByteArray received;
    qsizetype sent = 0;
    bool writing = true;
    if (input.isEmpty()) {
        ::shutdown(fd, SHUT_WR);
        writing = false;
    }
    for (;;) {
        pollfd watched{fd, short(POLLIN | (writing ? POLLOUT : 0)), 0};
        const int ready = ::poll(&watched, 1, stallMs);
        if (ready < 0 && errno == EINTR)
            continue;
        fuzz::check(ready > 0, "the bridge stalled");
        if (writing && (watched.revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t count = ::send(fd, input.constData() + sent, size_t(input.size() - sent), MSG_NOSIGNAL);
            if (count > 0)
                sent += count;
            // Should the bridge close first, what it sent before still counts.
            if ((count < 0 && errno != EAGAIN && errno != EINTR) || sent == input.size()) {
                ::shutdown(fd, SHUT_WR);
                writing = false;
            }
        }
        if (watched.revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[16384];
            const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
            if (count > 0)
                received.append(buffer, qsizetype(count));
            else if (count == 0 || (errno != EAGAIN && errno != EINTR))
                return received;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::scratchFolder();
    new QCoreApplication(*argc, *argv);
    bridge = new ExtensionBridge(fuzz::scratchFolder() + QStringLiteral("/bridge.sock"));
    bridge->configure(servedState, [](const QString&, const QString&) {});
    bridge->start();
    fuzz::check(bridge->isRunning(), "the bridge does not listen");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = fuzz::peerStream(data, size);
    const QByteArray output = exchange(input);

    NativeMessaging::Decoder requests;
    requests.append(input);
    const size_t asked = requests.drain().size();

    NativeMessaging::Decoder replies;
    replies.append(output);
    const std::vector<Message> answers = replies.drain();
    fuzz::check(replies.pendingBytes() == 0 && !replies.sawOversizedFrame(), "a reply frame is broken");
    for (const Message& reply : answers)
        fuzz::check(NativeMessaging::stringMember(reply, QStringLiteral("type")).has_value(), "a reply has no type");
    // Frames over the limit are skipped, and the connection goes on to the requests after them.
    fuzz::check(answers.size() == asked, "not every request got one reply");
    return 0;
}
