#include "daemon_fixture.h"

#include "enforcement/blocked_hosts.h"
#include "enforcement/fake_admin_prompt.h"
#include "enforcement/hosts_file.h"
#include "enforcement/privileged_shell.h"
#include "extension/native_messaging.h"
#include "helperlink/helper_constants.h"
#include "model/domain_name.h"
#include "model/state_file.h"
#include "platform/unix_socket.h"
#include "support/process_wait.h"
#include "support/sanitized_build.h"

#include <cstring>
#include <functional>
#include <future>
#include <iostream>
#include <thread>

#include <sys/socket.h>

#include <QFile>

namespace tolvane::test {
namespace {

using Clock = std::chrono::steady_clock;
using LongHostListTest = DaemonFixture;

constexpr int manyRules = 100000;

// "siteN.example.com", as a list of typed rules reads.
QStringList ordinaryPatterns()
{
    QStringList patterns;
    patterns.reserve(manyRules);
    for (int i = 0; i < manyRules; ++i)
        patterns.append(QStringLiteral("site%1.example.com").arg(i));
    return patterns;
}

// The longest patterns of which a state file still holds 100,000 rules made in the app: 74 characters.
QStringList longestPatternsOfAFullState()
{
    QStringList patterns;
    patterns.reserve(manyRules);
    for (int i = 0; i < manyRules; ++i)
        patterns.append(QStringLiteral("%1.").arg(i, 6, 10, QChar(u'0')) + QString(63, u'x') + QStringLiteral(".com"));
    return patterns;
}

bool stateFileHolds(const QStringList& patterns)
{
    AppState state;
    for (const QString& pattern : patterns)
        state.blocklist.websites.push_back(WebsiteRule::create(pattern, RuleType::Domain));
    return StateFile::Encoder().fileBytes(state).has_value();
}

// Host names of `length` characters, distinct, in labels of at most 63.
QStringList namesOfLength(qsizetype count, int length)
{
    QStringList names;
    names.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        QString name = QString::number(i) + u'.';
        while (length - name.size() > 63)
            name += QString(63, u'a') + u'.';
        name += QString(length - name.size(), u'b');
        names.append(name);
    }
    return names;
}

qsizetype characters(const QStringList& names)
{
    qsizetype sum = 0;
    for (const QString& name : names)
        sum += name.size();
    return sum;
}

// A process's figure from /proc/<pid>/status, in KiB.
qint64 statusKiB(qint64 pid, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').front().toLongLong();
    }
    return -1;
}

struct LongList {
    const char* name;
    std::function<QStringList()> hosts;
    bool written;
};

// Everything the app can hold reaches the file through the helper, in one request and one write, with no
// prompt; a list beyond that is refused before anything is asked of the helper or the prompt.
TEST_F(LongHostListTest, EveryListAStateFileCanHoldIsWrittenThroughTheHelperAtOnce)
{
    ASSERT_TRUE(stateFileHolds(longestPatternsOfAFullState()));
    ASSERT_FALSE(stateFileHolds(QStringList(longestPatternsOfAFullState()).replaceInStrings(".com", ".coms")));
    const qsizetype longest = DomainName::maxLength;
    // The documented figures: 409,200 names, 32 MiB of their characters.
    constexpr qsizetype mostNames = 409200;
    constexpr qint64 mostCharacters = 32 * 1024 * 1024;
    const std::vector<LongList> rows{
        {"100,000 rules of ordinary names", [] { return BlockedHosts::forPatterns(ordinaryPatterns()); }, true},
        {"100,000 rules of the longest names a state file holds",
         [] { return BlockedHosts::forPatterns(longestPatternsOfAFullState()); }, true},
        {"the most names", [] { return namesOfLength(mostNames, 8); }, true},
        {"the most characters", [=] { return namesOfLength(mostCharacters / longest, int(longest)); }, true},
        // The largest request: each name quoted and followed by a comma.
        {"the most names of the most characters together",
         [=] {
             QStringList names = namesOfLength(mostNames, int(mostCharacters / mostNames));
             names.last() += QString(mostCharacters - characters(names), u'c');
             return names;
         },
         true},
        {"a name more than the most", [] { return namesOfLength(mostNames + 1, 8); }, false},
        {"a character more than the most",
         [=] {
             QStringList names = namesOfLength(mostCharacters / longest, int(longest));
             names.append(namesOfLength(1, int(mostCharacters - characters(names) + 1)));
             return names;
         },
         false},
    };
    auto prompt = std::make_shared<FakeAdminPrompt>();
    const auto client = std::make_shared<HelperClient>(clientOptions());
    PrivilegedShell shell(nullptr, hostsPath(), prompt, client);
    shell.setDnsFlushCommand(std::nullopt);
    QByteArray expected = originalHosts;
    for (const LongList& row : rows) {
        SCOPED_TRACE(row.name);
        const QStringList hosts = row.hosts();
        const qsizetype writes = daemonLog().count(QStringLiteral("hosts entries"));
        const Clock::time_point start = Clock::now();
        const std::optional<HostsFileError> error = HostsFile::apply(hosts, shell);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        if (row.written) {
            ASSERT_EQ(error, std::nullopt) << qPrintable(error->description());
            expected = HostsFile::render(originalHosts, hosts);
            EXPECT_TRUE(daemonLog().contains(QStringLiteral("wrote %1 hosts entries").arg(hosts.size())));
        } else {
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->userMessage, QStringLiteral("网站规则过多，无法写入 ") + hostsPath());
        }
        EXPECT_EQ(daemonLog().count(QStringLiteral("hosts entries")), writes + (row.written ? 1 : 0));
        EXPECT_EQ(hostsBytes(), expected);
        EXPECT_EQ(prompt->promptCount(), 0);
        // Within its time limit: after a time-out the shell would have written the file itself.
        EXPECT_TRUE(client->isReachable());
        std::cout << "[ figures  ] " << row.name << ": " << hosts.size() << " names, " << characters(hosts)
                  << " characters, " << took.count() << " ms\n";
    }
}

// However many administrators' processes send long lists at once, the daemon holds one of them: the others
// are not read until it is done.
TEST_F(LongHostListTest, LongListsOfSeveralClientsAreTakenOneAtATime)
{
    constexpr int clients = 8;
    constexpr qsizetype each = 4 * 1024 * 1024;
    const qint64 before = statusKiB(daemonPid(), "VmHWM:");
    std::vector<std::unique_ptr<UnixSocket::Stream>> streams;
    std::vector<qsizetype> sent(clients, 0);
    QByteArray header(NativeMessaging::headerBytes, '\0');
    const quint32 announced = HelperConstants::maxRequestBytes;
    std::memcpy(header.data(), &announced, sizeof announced);
    const QByteArray filler(64 * 1024, ' ');
    for (int i = 0; i < clients; ++i) {
        streams.push_back(UnixSocket::Stream::connectTo(socketPath()));
        ASSERT_TRUE(streams.back());
        ASSERT_TRUE(streams.back()->writeAll(header.constData(), header.size()));
    }
    // Each sends what the daemon takes, without waiting, until one has sent 4 MiB: within the daemon's time
    // limit for a whole request, after which it closes them all.
    const Clock::time_point until = Clock::now() + HelperConstants::callTimeout - std::chrono::milliseconds(500);
    while (std::find(sent.begin(), sent.end(), each) == sent.end() && Clock::now() < until) {
        for (int i = 0; i < clients; ++i) {
            if (sent[i] >= each)
                continue;
            const ssize_t count = ::send(streams[i]->fd(), filler.constData(),
                                         size_t(std::min(filler.size(), each - sent[i])), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (count > 0)
                sent[i] += count;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const qint64 grown = statusKiB(daemonPid(), "VmHWM:") - before;
    const auto read = std::max_element(sent.begin(), sent.end());
    ASSERT_EQ(*read, each);
    // What a socket holds unread (its buffer, which the last send may pass), and the one chunk the daemon
    // reads to learn how long a request is.
    int buffer = 0;
    socklen_t size = sizeof buffer;
    ASSERT_EQ(::getsockopt(streams.front()->fd(), SOL_SOCKET, SO_SNDBUF, &buffer, &size), 0);
    const qsizetype unread = buffer + filler.size() + NativeMessaging::receiveChunkBytes;
    qsizetype others = 0;
    for (auto at = sent.begin(); at != sent.end(); ++at) {
        if (at != read)
            others = std::max(others, *at);
    }
    std::cout << "[ figures  ] " << clients << " clients sending long lists at once: the daemon's peak grew by "
              << grown << " KiB; sent " << each / 1024 << " KiB by the one read, at most " << others / 1024
              << " KiB by another (a socket holds " << unread / 1024 << " KiB unread)\n";
    EXPECT_LE(others, unread);
    // Holding all of them would take 32 MiB.
    EXPECT_LT(grown, 16 * 1024);
    streams.clear();
    EXPECT_EQ(HelperClient(clientOptions()).reportedVersion(), QStringLiteral("1"));
}

// After a long request the daemon gives back the memory it took, whatever ended the request: its list
// written, its client gone midway, or its client silent until the call limit closed it. Within 2 MiB of
// what it held idle, though it may then wait days for the next request.
TEST_F(LongHostListTest, TheMemoryOfALongRequestIsGivenBackWhateverEndsIt)
{
    constexpr qint64 slackKiB = 2 * 1024;
    // About what the largest state file's list takes: 30 MB.
    constexpr qsizetype partBytes = 30 * 1000 * 1000;
    const QStringList hosts = namesOfLength(partBytes / 254, 253);
    ASSERT_EQ(HelperClient(clientOptions()).reportedVersion(), QStringLiteral("1"));
    const qint64 idle = statusKiB(daemonPid(), "VmRSS:");
    ASSERT_GT(idle, 0);
    // A frame announcing the longest request, of which `partBytes` arrive.
    const auto sendPart = [](UnixSocket::Stream& stream) {
        QByteArray header(NativeMessaging::headerBytes, '\0');
        const quint32 announced = HelperConstants::maxRequestBytes;
        std::memcpy(header.data(), &announced, sizeof announced);
        return stream.writeAll(header.constData(), header.size()) &&
               stream.writeAll(QByteArray(partBytes, ' ').constData(), partBytes);
    };
    struct Ending {
        const char* name;
        std::function<void()> request;
    };
    const Ending endings[] = {
        {"its list written", [&] { EXPECT_EQ(HelperClient(clientOptions()).sendHosts(hosts), std::nullopt); }},
        {"its client gone midway",
         [&] {
             std::unique_ptr<UnixSocket::Stream> stream = UnixSocket::Stream::connectTo(socketPath());
             ASSERT_TRUE(stream);
             EXPECT_TRUE(sendPart(*stream));
         }},
        {"its client silent until the limit",
         [&] {
             std::unique_ptr<UnixSocket::Stream> stream = UnixSocket::Stream::connectTo(socketPath());
             ASSERT_TRUE(stream);
             ASSERT_TRUE(sendPart(*stream));
             // The daemon closes the connection, unanswered, at the call limit.
             ASSERT_TRUE(stream->setTimeout(int(HelperConstants::callTimeout.count()) + 2000));
             char byte = 0;
             EXPECT_EQ(stream->read(&byte, 1), 0);
         }},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        ASSERT_NO_FATAL_FAILURE(ending.request());
        // The sanitizers' allocator keeps what is freed in quarantine: there the rows show only that the
        // daemon frees the connection safely and goes on serving.
        if (!sanitizedBuild()) {
            const bool givenBack =
                waitForProcess([&] { return statusKiB(daemonPid(), "VmRSS:") <= idle + slackKiB; }, 3000);
            std::cout << "[ figures  ] a long request, " << ending.name << ": the daemon holds "
                      << statusKiB(daemonPid(), "VmRSS:") << " KiB after it, " << idle << " KiB idle\n";
            EXPECT_TRUE(givenBack);
        }
        EXPECT_EQ(HelperClient(clientOptions()).reportedVersion(), QStringLiteral("1"));
    }
}

TEST_F(LongHostListTest, TwoLongListsSentAtOnceAreBothWritten)
{
    const QStringList first = BlockedHosts::forPatterns(ordinaryPatterns());
    const QStringList second = namesOfLength(first.size(), 20);
    auto write = [this](const QStringList& hosts) { return HelperClient(clientOptions()).sendHosts(hosts); };
    std::future<std::optional<HelperError>> one = std::async(std::launch::async, write, first);
    std::future<std::optional<HelperError>> other = std::async(std::launch::async, write, second);
    EXPECT_EQ(one.get(), std::nullopt);
    EXPECT_EQ(other.get(), std::nullopt);
    const QByteArray hosts = hostsBytes();
    EXPECT_TRUE(hosts == HostsFile::render(originalHosts, first) || hosts == HostsFile::render(originalHosts, second));
    EXPECT_EQ(daemonLog().count(QStringLiteral("wrote %1 hosts entries").arg(first.size())), 2);
}

} // namespace
} // namespace tolvane::test
