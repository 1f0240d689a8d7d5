// A request to the helper daemon from any local process: one framed JSON payload. Whatever it holds,
// the hosts file is only ever written with one well-formed marked line per requested host and address
// family, and only when every host is a valid name.
#include "base/json_frames.h"
#include "enforcement/hosts_file.h"
#include "enforcement/privileged_executing.h"
#include "fuzz_support.h"
#include "helperlink/helper_constants.h"
#include "helperlink/helper_service.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace tolvane;

namespace {

// Records the file the daemon would write instead of touching one.
class RecordingShell final : public PrivilegedExecuting {
public:
    std::optional<QString> lastError() const override { return std::nullopt; }
    CommandResult run(const QString&) override { return {}; }
    std::optional<HostsFileError> writeFile(const QString&, const QByteArray& contents) override
    {
        written = QString::fromUtf8(contents);
        return std::nullopt;
    }
    // Nothing here creates this file, so there are no earlier lines to keep and the count of lines
    // below can expect marked ones alone.
    QString hostsPath() const override { return fuzz::scratchFolder() + QStringLiteral("/no-hosts-file"); }
    std::optional<QString> dnsFlushCommand() const override { return std::nullopt; }

    // Stays empty until writeFile runs, which tells a request that wrote nothing from one that
    // wrote an empty file.
    std::optional<QString> written;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Framed here so that mutations reach the JSON instead of breaking the length prefix. The
    // reply is collected apart from this input, so output() holds the reply alone.
    fuzz::MemoryChannel connection(JsonFrames::frame(fuzz::bytesOf(data, size)));
    const std::optional<QJsonObject> request = JsonFrames::readMessage(connection, HelperConstants::maxRequestBytes);
    if (!request)
        return 0;
    RecordingShell shell;
    HelperService service(shell, nullptr);
    const QJsonObject reply = service.handle(*request);
    JsonFrames::write(reply, connection);
    fuzz::check(!connection.output().isEmpty(), "no reply was written");

    // Without a write, an applyHosts request must be answered with an error; other methods may
    // succeed.
    if (!shell.written) {
        fuzz::check(reply.contains(QStringLiteral("error")) ||
                        request->value(QStringLiteral("method")) != QStringLiteral("applyHosts"),
                    "a refused request was answered as a success");
        return 0;
    }
    fuzz::check(!reply.contains(QStringLiteral("error")), "a written file was answered as a failure");
    static const QRegularExpression line(
        QStringLiteral("^(127\\.0\\.0\\.1|::1) ([a-z0-9.-]{1,253}) ([a-z0-9.-]{1,253})\\. # Radeved Udi$"));
    const QStringList lines = shell.written->split(u'\n');
    fuzz::check(lines.last().isEmpty(), "the file does not end in a line break");
    const QJsonArray hosts = request->value(QStringLiteral("hosts")).toArray();
    // The split leaves an empty piece after the last line feed, hence the one extra: three hosts
    // give 7 pieces, an empty list gives 1.
    fuzz::check(lines.size() == 2 * hosts.size() + 1, "not two lines per host");
    // Lines come in pairs in the order of the request: i = 2 and i = 3 both belong to hosts[1],
    // IPv4 first.
    for (qsizetype i = 0; i < 2 * hosts.size(); ++i) {
        const QRegularExpressionMatch match = line.match(lines[i]);
        fuzz::check(match.hasMatch(), "a marked line is not a plain host name");
        fuzz::check(match.captured(1) == QLatin1StringView(i % 2 == 0 ? "127.0.0.1" : "::1"),
                    "a line has the wrong address");
        // An entry that is no string becomes empty here and cannot equal a capture of at least one
        // character.
        const QString host = hosts[i / 2].toString();
        fuzz::check(match.captured(2) == host && match.captured(3) == host, "a line holds another host");
    }
    return 0;
}
