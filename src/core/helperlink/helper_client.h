#pragma once

#include "enforcement/privileged_helper.h"
#include "helperlink/helper_error.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <variant>

#include <QJsonObject>

namespace tolvane {

class Log;

// The application's side of the helper link. One call is one connection: connect, check that the daemon
// is root, send one request, read one reply, all within the call limit. After a daemon that stopped
// answering, version calls are refused at once for 30 seconds; a hosts write asks it again all the same
// (the alternative is a password prompt), and its answer ends the back-off. Safe from any thread; calls
// are not serialised.
class HelperClient final : public PrivilegedHelper {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    struct Options {
        QString socketPath;
        QString binaryPath;
        QString unitPath;
        std::chrono::milliseconds timeout{5000};
        Log* log = nullptr;
        // The uid the daemon's end of the socket must have; tests that do not run as root pass their own.
        qint64 expectedPeerUid = 0;
        Clock clock;
    };

    static constexpr std::chrono::seconds retryCooldown{30};

    explicit HelperClient(Options options);
    // The installed daemon on its configured socket, logging to Log::shared().
    static std::shared_ptr<HelperClient> installed();

    // Both installed files exist and no back-off is running.
    bool isReachable() override;
    // Both installed files exist.
    bool isInstalled() override;
    std::optional<QString> applyHosts(const QStringList& hosts) override;
    std::optional<QString> reportedVersion() override;
    // Ends a back-off at once.
    void reset();

    // The same calls with their error.
    std::optional<HelperError> sendHosts(const QStringList& hosts);
    std::variant<QString, HelperError> askVersion();

private:
    enum class BackOff { Refuses, AsksAgain };
    std::variant<QJsonObject, HelperError> call(const QJsonObject& request, BackOff backOff);
    void drop(const QString& reason, bool cooldown);

    const Options m_options;
    std::mutex m_lock;
    std::optional<std::chrono::steady_clock::time_point> m_blockedUntil;
};

} // namespace tolvane
