// What a browser writes to the native host's standard input while the application is not running:
// every request read gets one well-formed reply frame.
#include "fuzz_support.h"
#include "native_host.h"

using namespace tolvane;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The application's socket lives under TMPDIR: an empty folder, so no request is relayed.
    fuzz::scratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The cut of the pipe's reads comes from the first byte too.
    const qint64 chunk = qint64(data[0] / 2 % 16) + 1;
    const QByteArray stream = fuzz::peerStream(data, size);
    fuzz::MemoryChannel input(stream, chunk);
    fuzz::MemoryChannel output;
    NativeHost::run(input, output);

    fuzz::MemoryChannel again(stream);
    size_t requests = 0;
    while (NativeMessaging::readMessage(again))
        ++requests;

    NativeMessaging::Decoder replies;
    replies.append(output.output());
    const std::vector<Message> answers = replies.drain();
    fuzz::check(answers.size() == requests, "not every request got one reply");
    for (const Message& reply : answers)
        fuzz::check(NativeMessaging::stringMember(reply, QStringLiteral("type")).has_value(), "a reply has no type");
    fuzz::check(replies.pendingBytes() == 0 && !replies.sawOversizedFrame(), "a reply frame is broken");
    return 0;
}
