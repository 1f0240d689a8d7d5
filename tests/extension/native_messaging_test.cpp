/*
 * Checks the exchange of JSON messages as frames, each a four-byte little-endian length followed
 * by UTF-8 text. NativeMessaging::encode and frame build the bytes, and two kinds of reader take
 * them apart again. A Decoder keeps its state between calls: append adds bytes, drain hands out
 * the messages completed so far, and a partial frame or a skip in progress carries over to the
 * next chunk. readMessage instead takes one frame from a blocking channel and returns nothing for
 * a broken one, while receive feeds a Decoder from a non-blocking socket.
 */
#include "extension/native_messaging.h"

#include "fake_channel.h"
#include "test_socket.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>

using namespace tolvane;
using tolvane::test::ChunkedChannel;
using tolvane::test::frameOf;
using tolvane::test::headerOnly;

namespace {

// Compact form, because the tests compare its size with the length that encode announces; indented
// output would add whitespace and break those sums.
QByteArray json(const Message& message)
{
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

// The id is what tells one ping from another when a test checks order or which frames survived.
Message ping(const QString& id)
{
    return {{QStringLiteral("type"), QStringLiteral("ping")}, {QStringLiteral("id"), id}};
}

// A message whose payload is exactly `bytes` long.
Message paddedTo(qsizetype bytes)
{
    Message message{{QStringLiteral("type"), QStringLiteral("ping")}, {QStringLiteral("pad"), QString()}};
    // Measured with an empty pad, so this is the cost of everything but the padding:
    // {"pad":"","type":"ping"} is 24 bytes. A request for fewer bytes than that cannot be met.
    const qsizetype overhead = json(message).size();
    // Replaces the empty pad. An x takes one byte in UTF-8 and needs no JSON escape, so each
    // character adds exactly one byte: for 1048576 bytes, 1048552 of them.
    message.insert(QStringLiteral("pad"), QString(bytes - overhead, u'x'));
    return message;
}

} // namespace

TEST(Framing, LengthPrefixIsLittleEndianByteCount)
{
    const QByteArray fifteen("{\"type\":\"ping\"}");
    ASSERT_EQ(fifteen.size(), 15);
    const QByteArray framed = NativeMessaging::frame(fifteen);
    EXPECT_EQ(framed.size(), 19);
    // 15 is 0x0f, and the lowest byte comes first. The length counts the payload alone, not the
    // four bytes of the header.
    EXPECT_EQ(framed.left(4), QByteArray::fromHex("0f000000"));
    EXPECT_EQ(NativeMessaging::frame({}), QByteArray::fromHex("00000000"));
    // Three different non-zero bytes show the order of the bytes in full, which a length below 256
    // cannot do.
    EXPECT_EQ(NativeMessaging::frame(QByteArray(0x010203, 'a')).left(4), QByteArray::fromHex("03020100"));
}

TEST(Framing, ChineseTextCountsItsUtf8Bytes)
{
    const Message message{{QStringLiteral("wallMessage"), QStringLiteral("访问已被拦截")}};
    const QByteArray framed = *NativeMessaging::encode(message);
    const quint32 length = qFromLittleEndian<quint32>(framed.constData());
    EXPECT_EQ(qsizetype(length), framed.size() - 4);
    EXPECT_EQ(qsizetype(length), json(message).size());
    // Counting characters would announce 12 bytes too few, and the reader would cut the payload
    // short and take its tail for the next header.
    EXPECT_GT(qsizetype(length), QString::fromUtf8(json(message)).size()); // six characters, eighteen bytes
    NativeMessaging::Decoder decoder;
    decoder.append(framed);
    const std::vector<Message> decoded = decoder.drain();
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0], message);
}

TEST(Decoder, TwoFramesInOneChunkComeOutInOrder)
{
    NativeMessaging::Decoder decoder;
    decoder.append(*NativeMessaging::encode(ping(QStringLiteral("1"))) +
                   *NativeMessaging::encode(ping(QStringLiteral("2"))));
    const std::vector<Message> messages = decoder.drain();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], ping(QStringLiteral("1")));
    EXPECT_EQ(messages[1], ping(QStringLiteral("2")));
    // Nothing may be left over, or the next append would be read from the wrong offset.
    EXPECT_EQ(decoder.pendingBytes(), 0);
}

TEST(Decoder, FrameInThreeChunks)
{
    const QByteArray framed = *NativeMessaging::encode(ping(QStringLiteral("split")));
    // The second chunk brings the two missing header bytes and half the payload. Here the payload
    // is 28 bytes and the frame 32, so the chunks are 2, 16 and 14 bytes long.
    const qsizetype half = 2 + (framed.size() - 4) / 2;
    NativeMessaging::Decoder decoder;
    decoder.append(framed.left(2));
    EXPECT_TRUE(decoder.drain().empty());
    // Header bytes count as pending too, even before the length can be read.
    EXPECT_EQ(decoder.pendingBytes(), 2);
    decoder.append(framed.mid(2, half));
    EXPECT_TRUE(decoder.drain().empty());
    EXPECT_EQ(decoder.pendingBytes(), 2 + half);
    decoder.append(framed.mid(2 + half));
    const std::vector<Message> messages = decoder.drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], ping(QStringLiteral("split")));
    EXPECT_EQ(decoder.pendingBytes(), 0);
}

// 1 MiB, the most a browser takes, as the documentation says: a frame of that length is waited for, one
// byte longer is dropped.
TEST(Decoder, LimitIsOneMebibyte)
{
    constexpr quint32 mebibyte = 1024 * 1024;
    NativeMessaging::Decoder atLimit;
    atLimit.append(headerOnly(mebibyte));
    EXPECT_TRUE(atLimit.drain().empty());
    // The header stays in the buffer while its payload is awaited.
    EXPECT_EQ(atLimit.pendingBytes(), 4);
    EXPECT_FALSE(atLimit.sawOversizedFrame());

    NativeMessaging::Decoder over;
    over.append(headerOnly(mebibyte + 1) + QByteArray("{}"));
    EXPECT_TRUE(over.drain().empty());
    // Both the header and the two bytes behind it are gone: those bytes count as the start of the
    // dropped payload, not as a new frame.
    EXPECT_EQ(over.pendingBytes(), 0);
    EXPECT_TRUE(over.sawOversizedFrame());
}

// The helper link sets a larger limit of its own; the frame's announced length is known from its header on.
TEST(Decoder, ALimitOfItsOwnIsKeptAndTheAnnouncedLengthIsKnownFromTheHeader)
{
    constexpr quint32 limit = 3 * NativeMessaging::maxMessageBytes;
    NativeMessaging::Decoder atLimit(limit);
    // Three of four header bytes do not make a length yet, so none may be announced.
    atLimit.append(headerOnly(limit).left(3));
    EXPECT_EQ(atLimit.announcedBytes(), std::nullopt);
    atLimit.append(headerOnly(limit).right(1));
    EXPECT_TRUE(atLimit.drain().empty());
    EXPECT_EQ(atLimit.announcedBytes(), limit);
    EXPECT_FALSE(atLimit.sawOversizedFrame());

    NativeMessaging::Decoder over(limit);
    over.append(headerOnly(limit + 1));
    EXPECT_TRUE(over.drain().empty());
    EXPECT_TRUE(over.sawOversizedFrame());

    // One byte more than the default limit lets through. encode still has to return a frame for
    // it, since the result is dereferenced; it is the reader's limit that decides.
    const Message large = paddedTo(qsizetype(NativeMessaging::maxMessageBytes) + 1);
    NativeMessaging::Decoder whole(limit);
    whole.append(*NativeMessaging::encode(large));
    EXPECT_EQ(whole.drain(), std::vector<Message>{large});
}

TEST(Decoder, OversizedHeaderKeepsWhatCameBeforeAndHoldsNothingOfItsPayload)
{
    NativeMessaging::Decoder decoder;
    decoder.append(*NativeMessaging::encode(ping(QStringLiteral("a"))) + headerOnly(2 * 1048576) +
                   *NativeMessaging::encode(ping(QStringLiteral("b"))));
    const std::vector<Message> messages = decoder.drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], ping(QStringLiteral("a")));
    EXPECT_EQ(decoder.pendingBytes(), 0);
    // What arrived after the header belongs to its payload.
    const qsizetype taken = NativeMessaging::encode(ping(QStringLiteral("b")))->size();
    // The framed ping is 28 bytes, so 2097152 - 28 = 2097124 bytes are still to be skipped. The
    // second ping is lost with them, although it is a valid frame by itself.
    EXPECT_EQ(decoder.skippingBytes(), quint32(2 * 1048576 - taken));

    // A length no payload will ever fill is counted down, never buffered.
    NativeMessaging::Decoder endless;
    // The largest length the header can hold. The loop feeds 64 chunks of 65536 bytes, 4 MiB in
    // all, and the count must drop by exactly that much without wrapping.
    endless.append(headerOnly(0xffffffffu));
    EXPECT_TRUE(endless.drain().empty());
    for (int i = 0; i < 64; ++i) {
        endless.append(QByteArray(65536, '{'));
        EXPECT_TRUE(endless.drain().empty());
        ASSERT_EQ(endless.pendingBytes(), 0);
    }
    EXPECT_EQ(endless.skippingBytes(), 0xffffffffu - 64u * 65536u);
}

// A frame over the limit is dropped with its announced payload as the bytes arrive: the frames before and
// after it are read however the stream is cut, a request inside the payload is none, and no more than an
// unfinished small frame is held meanwhile.
TEST(Decoder, AnOversizedFrameIsSkippedWithItsPayload)
{
    const QByteArray before = *NativeMessaging::encode(ping(QStringLiteral("before")));
    const QByteArray after = *NativeMessaging::encode(ping(QStringLiteral("after")));
    struct Case {
        const char* name;
        quint32 announced;
        qsizetype piece; // 0: the whole stream at once
    };
    const Case cases[] = {
        {"one byte over, at once", NativeMessaging::maxMessageBytes + 1, 0},
        {"two mebibytes, in reads of a socket", 2 * NativeMessaging::maxMessageBytes, 16384},
        {"cut in odd places", NativeMessaging::maxMessageBytes + 3, 997},
        {"header cut in two", NativeMessaging::maxMessageBytes + 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The payload opens with a complete valid frame. A decoder that dropped only the oversized
        // header would hand out this ping as a message.
        QByteArray payload = *NativeMessaging::encode(ping(QStringLiteral("inside")));
        payload += QByteArray(qsizetype(c.announced) - payload.size(), 'x');
        const QByteArray stream = before + headerOnly(c.announced) + payload + after;
        // Three-byte pieces only around the header, so the case stays quick.
        const qsizetype piece = c.piece == 0 ? stream.size() : c.piece;
        NativeMessaging::Decoder decoder;
        std::vector<Message> messages;
        qsizetype mostHeld = 0;
        for (qsizetype at = 0; at < stream.size();) {
            // Small pieces run until four bytes past the header. The frame in front is 33 bytes,
            // so the cuts at multiples of three split the header into three bytes and one.
            const qsizetype size = c.piece == 3 && at > before.size() + 8 ? 65536 : piece;
            decoder.append(stream.mid(at, size));
            at += size;
            for (Message& message : decoder.drain())
                messages.push_back(std::move(message));
            // Taken after drain, so it counts only what the decoder keeps between chunks, not the
            // chunk it was just given.
            mostHeld = std::max(mostHeld, decoder.pendingBytes());
        }
        EXPECT_EQ(messages, (std::vector<Message>{ping(QStringLiteral("before")), ping(QStringLiteral("after"))}));
        // A complete small frame leaves the buffer in drain, so at most one byte less than the
        // longer of the two can remain.
        EXPECT_LT(mostHeld, std::max(before.size(), after.size()));
        EXPECT_EQ(decoder.pendingBytes(), 0);
        EXPECT_EQ(decoder.skippingBytes(), 0u);
        EXPECT_TRUE(decoder.sawOversizedFrame());
    }
}

TEST(Decoder, PayloadsThatAreNoObjectsAreSkipped)
{
    // Valid JSON that is no object, broken JSON, an empty payload and a byte that is not UTF-8.
    // Their lengths are correct, so the decoder still knows where the next frame starts and can go
    // on, unlike readMessage, which returns nothing.
    for (const QByteArray& payload : {QByteArray("[1,2]"), QByteArray("42"), QByteArray("not json"), QByteArray(),
                                      QByteArray("\"text\""), QByteArray("{\"a\":\xff}")}) {
        SCOPED_TRACE(payload.toStdString());
        NativeMessaging::Decoder decoder;
        decoder.append(frameOf(payload) + *NativeMessaging::encode(ping(QStringLiteral("after"))));
        const std::vector<Message> messages = decoder.drain();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], ping(QStringLiteral("after")));
        EXPECT_EQ(decoder.pendingBytes(), 0);
    }
}

TEST(BlockingReader, ReadsAFrameThatArrivesOneByteAtATime)
{
    const Message message = ping(QStringLiteral("slow"));
    ChunkedChannel channel(*NativeMessaging::encode(message) + *NativeMessaging::encode(ping(QStringLiteral("next"))),
                           1);
    // No decoder is passed from call to call, so a read must stop at the end of its frame; bytes
    // taken beyond it would be missing from the next call.
    EXPECT_EQ(NativeMessaging::readMessage(channel), message);
    EXPECT_EQ(NativeMessaging::readMessage(channel), ping(QStringLiteral("next")));
    EXPECT_EQ(NativeMessaging::readMessage(channel), std::nullopt);
}

TEST(BlockingReader, OneMebibyteMessageInPipeSizedPieces)
{
    const Message message = paddedTo(NativeMessaging::maxMessageBytes);
    const QByteArray framed = *NativeMessaging::encode(message);
    ASSERT_EQ(framed.size(), 4 + qsizetype(NativeMessaging::maxMessageBytes));
    ChunkedChannel channel(framed, 65536);
    EXPECT_EQ(NativeMessaging::readMessage(channel), message);
    // The frame is 1048580 bytes and 16 pieces of 65536 cover only 1048576, so the last four bytes
    // need a seventeenth read.
    EXPECT_GT(channel.reads(), 16);
}

TEST(BlockingReader, EveryBrokenFrameEndsTheConversation)
{
    struct Case {
        const char* name;
        QByteArray input;
    };
    // The zero-length case has a good frame behind it to show that the reader does not move on to
    // it. The short payload announces 20 bytes and delivers 8.
    const Case cases[] = {
        {"end of input", {}},
        {"short header", QByteArray::fromHex("0500")},
        {"zero length", headerOnly(0) + *NativeMessaging::encode(ping(QStringLiteral("never")))},
        {"oversized", headerOnly(NativeMessaging::maxMessageBytes + 1) + QByteArray(64, 'x')},
        {"short payload", headerOnly(20) + QByteArray("{\"type\":")},
        {"bad json", frameOf("{type")},
        {"array", frameOf("[]")},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        ChunkedChannel channel(item.input, 3);
        EXPECT_EQ(NativeMessaging::readMessage(channel), std::nullopt);
    }
    // With pieces of up to 64 bytes the whole input would fit in one read, so a count of 4 shows
    // that the reader asks for the header alone first.
    ChunkedChannel zero(headerOnly(0) + QByteArray("more"), 64);
    EXPECT_EQ(NativeMessaging::readMessage(zero), std::nullopt);
    EXPECT_EQ(zero.consumed(), 4) << "nothing is read past a zero length";
}

// The non-blocking read the bridge and the helper share: nothing waiting, a frame in pieces (one larger
// than a read takes), two frames at once, and the peer gone.
TEST(SocketReader, TakesWhatIsWaitingAndTellsWhenThePeerIsGone)
{
    int ends[2];
    // Non-blocking, since the first receive finds an empty socket and would otherwise hang the
    // test.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends), 0);
    const int reader = ends[0];
    const int writer = ends[1];
    auto sendAll = [&](const QByteArray& bytes) {
        // A failed ASSERT leaves only this lambda; the test itself runs on.
        ASSERT_EQ(::send(writer, bytes.constData(), size_t(bytes.size()), 0), bytes.size());
    };
    NativeMessaging::Decoder decoder;

    NativeMessaging::Received received = NativeMessaging::receive(reader, decoder);
    EXPECT_EQ(received.status, UnixSocket::IoStatus::WouldBlock);
    EXPECT_FALSE(received.peerGone());

    const Message large = paddedTo(NativeMessaging::receiveChunkBytes * 2 + 100);
    const QByteArray frame = *NativeMessaging::encode(large);
    sendAll(frame.left(10));
    received = NativeMessaging::receive(reader, decoder);
    // Done says that bytes were taken, not that a message is complete, so callers have to look at
    // messages as well.
    EXPECT_EQ(received.status, UnixSocket::IoStatus::Done);
    EXPECT_TRUE(received.messages.empty());
    sendAll(frame.mid(10));
    int reads = 0;
    // The loop also ends on any status but Done, so a lost byte makes the test fail instead of
    // spinning.
    do {
        received = NativeMessaging::receive(reader, decoder);
        ++reads;
    } while (received.status == UnixSocket::IoStatus::Done && received.messages.empty());
    // With C for receiveChunkBytes, the frame is 2C + 104 bytes and 10 were read before. The
    // remaining 2C + 94 take two full reads and a short one.
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(received.messages, std::vector<Message>{large});

    sendAll(*NativeMessaging::encode(ping(QStringLiteral("a"))) + *NativeMessaging::encode(ping(QStringLiteral("b"))));
    received = NativeMessaging::receive(reader, decoder);
    EXPECT_EQ(received.messages, (std::vector<Message>{ping(QStringLiteral("a")), ping(QStringLiteral("b"))}));

    ::close(writer);
    // The socket was emptied before the close, so this read meets the end of the stream at once.
    received = NativeMessaging::receive(reader, decoder);
    EXPECT_TRUE(received.peerGone());
    EXPECT_TRUE(received.messages.empty());
    ::close(reader);
}

TEST(BlockingWriter, WritesOneFrameAndSwallowsFailures)
{
    ChunkedChannel channel({});
    NativeMessaging::write(ping(QStringLiteral("w")), channel);
    EXPECT_EQ(channel.output(), *NativeMessaging::encode(ping(QStringLiteral("w"))));
    channel.failWrites();
    // write returns nothing to check here; the test passes as long as a failing channel neither
    // throws nor crashes.
    NativeMessaging::write(ping(QStringLiteral("lost")), channel);
}

TEST(Messages, TypesAndMembers)
{
    EXPECT_EQ(storedValue(InboundMessage::GetState), QStringLiteral("get-state"));
    EXPECT_EQ(storedValue(OutboundMessage::BlockedAck), QStringLiteral("blocked-ack"));
    // Adding or removing a message type means changing these counts as well.
    EXPECT_EQ(allCases<InboundMessage>().size(), 4u);
    EXPECT_EQ(allCases<OutboundMessage>().size(), 5u);
    // Browsers look up a native messaging host by its name in an installed manifest, so the two
    // have to match.
    EXPECT_EQ(NativeMessaging::hostName(), QStringLiteral("org.tolvane.app"));
    EXPECT_EQ(NativeMessaging::socketName(), QStringLiteral("tolvane-blocker.sock"));
    const Message numericType{{QStringLiteral("type"), 5}, {QStringLiteral("id"), 7}};
    // A number is not turned into text: 5 gives no value rather than "5".
    EXPECT_EQ(NativeMessaging::stringMember(numericType, QStringLiteral("type")), std::nullopt);
    EXPECT_EQ(NativeMessaging::stringMember(numericType, QStringLiteral("id")), std::nullopt);
}
