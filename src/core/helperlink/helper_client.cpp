/*
 * Carries one request to the helper daemon and one reply back, over a new Unix socket connection
 * for each call. sendHosts and askVersion build the request, call does the exchange under one
 * deadline and returns the reply object or a HelperError, and applyHosts and reportedVersion
 * reduce that to text or nothing. Calls share the back-off time m_blockedUntil, guarded by m_lock:
 * a timeout sets it, a reply or reset clears it, and isReachable reads it.
 */
#include "helperlink/helper_client.h"

#include "base/json_frames.h"
#include "helperlink/helper_constants.h"
#include "helperlink/helper_protocol.h"
#include "log/log.h"
#include "platform/unix_socket.h"

#include <QFileInfo>

namespace tolvane {
namespace {

// A read that waited out the socket's limit reads like an error; the deadline tells the two apart.
class DeadlineChannel final : public ByteChannel {
public:
    DeadlineChannel(UnixSocket::Stream& stream, std::chrono::steady_clock::time_point deadline)
        : m_stream(stream)
        , m_deadline(deadline)
    {
    }

    qint64 read(char* data, qint64 maximum) override
    {
        // The timeout is set anew from what is left before each read, so a reply arriving in
        // pieces doesn't get the full time for every piece.
        if (!bound())
            return -1;
        return m_stream.read(data, maximum);
    }
    bool writeAll(const char* data, qint64 size) override { return bound() && m_stream.writeAll(data, size); }
    bool expired() const { return std::chrono::steady_clock::now() >= m_deadline; }

private:
    bool bound()
    {
        // Truncated to whole milliseconds: 1.9 ms left gives a timeout of 1, while 0.9 ms left
        // counts as none.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        return m_stream.setTimeout(int(std::max<qint64>(1, left.count())));
    }

    // Borrowed, so the stream must outlive this channel.
    UnixSocket::Stream& m_stream;
    const std::chrono::steady_clock::time_point m_deadline;
};

} // namespace

HelperClient::HelperClient(Options options)
    : m_options(std::move(options))
{
}

std::shared_ptr<HelperClient> HelperClient::installed()
{
    return std::make_shared<HelperClient>(Options{.socketPath = HelperConstants::socketPath(),
                                                  .binaryPath = HelperConstants::binaryPath(),
                                                  .unitPath = HelperConstants::unitPath(),
                                                  .timeout = HelperConstants::callTimeout,
                                                  .log = &Log::shared(),
                                                  .expectedPeerUid = 0,
                                                  .clock = {}});
}

bool HelperClient::isInstalled()
{
    return QFileInfo::exists(m_options.binaryPath) && QFileInfo::exists(m_options.unitPath);
}

bool HelperClient::isReachable()
{
    if (!isInstalled())
        return false;
    const auto now = m_options.clock ? m_options.clock() : std::chrono::steady_clock::now();
    std::lock_guard guard(m_lock);
    // The end time itself is already free: a timeout at 100 s blocks until 130 s, and a check at
    // exactly 130 s passes.
    return !m_blockedUntil || *m_blockedUntil <= now;
}

std::optional<QString> HelperClient::applyHosts(const QStringList& hosts)
{
    // The result is the failure's text, so nullopt means success.
    if (const std::optional<HelperError> error = sendHosts(hosts))
        return error->description();
    return std::nullopt;
}

std::optional<QString> HelperClient::reportedVersion()
{
    std::variant<QString, HelperError> answer = askVersion();
    if (QString* version = std::get_if<QString>(&answer))
        return *version;
    return std::nullopt;
}

// Takes m_lock itself, and std::mutex is not recursive, so a caller must not hold the lock.
void HelperClient::reset()
{
    std::lock_guard guard(m_lock);
    m_blockedUntil.reset();
}

std::optional<HelperError> HelperClient::sendHosts(const QStringList& hosts)
{
    std::variant<QJsonObject, HelperError> reply = call(HelperProtocol::applyHostsRequest(hosts), BackOff::AsksAgain);
    if (HelperError* error = std::get_if<HelperError>(&reply))
        return *error;
    // The daemon did answer here, but with an error of its own, which becomes Refused with the
    // daemon's text. A reply without an error counts as success.
    if (std::optional<QString> refusal = HelperProtocol::errorOf(std::get<QJsonObject>(reply)))
        return HelperError::refused(*refusal);
    return std::nullopt;
}

std::variant<QString, HelperError> HelperClient::askVersion()
{
    std::variant<QJsonObject, HelperError> reply = call(HelperProtocol::versionRequest(), BackOff::Refuses);
    if (HelperError* error = std::get_if<HelperError>(&reply))
        return *error;
    const QJsonObject& object = std::get<QJsonObject>(reply);
    if (std::optional<QString> refusal = HelperProtocol::errorOf(object))
        return HelperError::refused(*refusal);
    const QJsonValue version = object.value(QStringLiteral("version"));
    // A reply without a version string is reported as unreachable but starts no back-off, since
    // call has already cleared it on receiving the reply.
    if (!version.isString())
        return HelperError::unreachable(QStringLiteral("the helper sent no version"));
    return version.toString();
}

std::variant<QJsonObject, HelperError> HelperClient::call(const QJsonObject& request, BackOff backOff)
{
    // AsksAgain needs just the installed files and so goes ahead during a back-off. Refuses goes
    // through isReachable, so a running back-off is reported as NotInstalled too.
    if (!(backOff == BackOff::AsksAgain ? isInstalled() : isReachable()))
        return HelperError::notInstalled();
    // Encoded before connecting: a long list takes a while, and the daemon's time for the request runs from
    // the connection on.
    const std::optional<QByteArray> bytes = JsonFrames::encode(request);
    if (!bytes || bytes->size() - JsonFrames::headerBytes > qsizetype(HelperConstants::maxRequestBytes))
        // Only a list of hosts can be that large; the daemon answers such a frame the same way.
        return HelperError::refused(HelperProtocol::tooManyHostsText());
    // Fixed before connecting, so that connecting, sending and reading share one limit: of 5 s, a
    // connect that takes 2 s leaves 3 s for the rest.
    const auto deadline = std::chrono::steady_clock::now() + m_options.timeout;
    const auto unreachable = [this](const QString& reason) {
        if (m_options.log)
            m_options.log->warn(QStringLiteral("the helper connection failed"), reason);
        // No cooldown: this failure leaves the back-off state as it was, so the next version call
        // isn't held up by it.
        drop(QStringLiteral("unreachable"), false);
        return HelperError::unreachable(reason);
    };

    const auto timedOut = [this] {
        drop(QStringLiteral("timed out"), true);
        return HelperError::timedOut();
    };

    // A daemon whose queue is full keeps connect waiting; that wait counts against the call's limit.
    const std::unique_ptr<UnixSocket::Stream> stream =
        UnixSocket::Stream::connectTo(m_options.socketPath, std::max(std::chrono::milliseconds(1), m_options.timeout));
    if (!stream) {
        // A null stream doesn't say why connecting failed, so the clock decides between a timeout
        // and no listener.
        if (std::chrono::steady_clock::now() >= deadline)
            return timedOut();
        return unreachable(QStringLiteral("no helper is listening at ") + m_options.socketPath);
    }
    // Anyone can bind a socket where the daemon's should be once it is gone; only root's is the daemon.
    if (stream->peerUid() != m_options.expectedPeerUid)
        return unreachable(QStringLiteral("the helper socket is not owned by root"));

    // Created after the peer check, so no byte of the request goes to a process with another uid.
    DeadlineChannel channel(*stream, deadline);
    const bool sent = channel.writeAll(bytes->constData(), bytes->size());
    std::optional<QJsonObject> reply;
    // A failed write leaves reply empty and so ends in the same expiry test as a failed read.
    if (sent)
        reply = JsonFrames::readMessage(channel, HelperConstants::maxReplyBytes);
    if (reply) {
        // It answers again.
        reset();
        return *reply;
    }
    if (channel.expired())
        return timedOut();
    return unreachable(QStringLiteral("the helper closed the connection without an answer"));
}

void HelperClient::drop(const QString& reason, bool cooldown)
{
    if (cooldown) {
        // The back-off follows the clock from the options, as isReachable does, while the call's
        // deadline runs on steady_clock directly. A replaced clock therefore moves the back-off
        // and not the timeout.
        const auto now = m_options.clock ? m_options.clock() : std::chrono::steady_clock::now();
        std::lock_guard guard(m_lock);
        m_blockedUntil = now + retryCooldown;
    }
    if (m_options.log)
        m_options.log->warn(QStringLiteral("dropped the helper connection"), reason);
}

} // namespace tolvane
