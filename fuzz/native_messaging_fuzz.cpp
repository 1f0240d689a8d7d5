// The frames of the browser link and the application's socket: the stream decoder must not depend on
// how the bytes are cut (an oversized frame included, which it skips), the blocking reader must agree with
// it up to where it stops, and what is decoded encodes back.
#include "extension/native_messaging.h"
#include "fuzz_support.h"

using namespace tolvane;

namespace {

std::vector<Message> decodeInPieces(const QByteArray& bytes, qsizetype piece, bool* oversized)
{
    NativeMessaging::Decoder decoder;
    std::vector<Message> messages;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        decoder.append(bytes.mid(at, piece));
        for (Message& message : decoder.drain())
            messages.push_back(std::move(message));
    }
    *oversized = decoder.sawOversizedFrame();
    return messages;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses how the stream is cut; the rest is the stream.
    const qsizetype piece = qsizetype(data[0] % 64) + 1;
    const QByteArray stream = fuzz::bytesOf(data + 1, size - 1);

    bool wholeOversized = false;
    const std::vector<Message> whole = decodeInPieces(stream, qMax<qsizetype>(stream.size(), 1), &wholeOversized);
    bool cutOversized = false;
    const std::vector<Message> cut = decodeInPieces(stream, piece, &cutOversized);
    fuzz::check(whole == cut, "the decoder depends on how the stream is cut");
    fuzz::check(wholeOversized == cutOversized, "an oversized frame is seen or not depending on the cut");

    fuzz::MemoryChannel channel(stream, piece);
    std::vector<Message> read;
    while (std::optional<Message> message = NativeMessaging::readMessage(channel))
        read.push_back(std::move(*message));
    fuzz::check(read.size() <= whole.size() && std::equal(read.begin(), read.end(), whole.begin()),
                "the blocking reader disagrees with the stream decoder");

    for (const Message& message : whole) {
        const std::optional<QByteArray> frame = NativeMessaging::encode(message);
        fuzz::check(frame.has_value(), "a decoded message cannot be encoded");
        NativeMessaging::Decoder again;
        again.append(*frame);
        const std::vector<Message> back = again.drain();
        fuzz::check(back.size() == 1 && back.front() == message, "a message does not survive encoding");
    }
    return 0;
}
