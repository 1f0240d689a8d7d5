// The browser extension's paths: state round trips on the bridge socket, the host matcher and the
// native host's start.
#include "extension/extension_bridge.h"
#include "extension/host_matcher.h"
#include "extension/native_messaging.h"
#include "extension/socket_crowd.h"
#include "platform/unix_socket.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

using namespace tolvane;

namespace {

// The next replies the native host writes, or none when it writes nothing within `limitMs` of a wait.
std::vector<Message> nextReplies(QProcess& host, NativeMessaging::Decoder& decoder, int limitMs)
{
    std::vector<Message> replies;
    while ((replies = decoder.drain()).empty()) {
        if (!host.waitForReadyRead(limitMs))
            return {};
        decoder.append(host.readAllStandardOutput());
    }
    return replies;
}

using Clock = std::chrono::steady_clock;

// A private TMPDIR and the application object the bridge thread's event loop wants.
void prepareProcess()
{
    static QTemporaryDir folder;
    static bool done = [] {
        qputenv("TMPDIR", folder.path().toLocal8Bit());
        static int argc = 1;
        static char name[] = "bench_extension";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
        return true;
    }();
    (void)done;
}

ExtensionState stateWith(int patterns)
{
    ExtensionState state;
    state.blocking = true;
    state.mode = QStringLiteral("pomodoro");
    state.remainingSec = 1500;
    for (int i = 0; i < patterns; ++i)
        state.websites.push_back(QStringLiteral("site-%1.example.com").arg(i));
    for (int i = 0; i < patterns; i += 50)
        state.exceptions.insert(state.websites[i], {QStringLiteral("mail.site-%1.example.com").arg(i)});
    return state;
}

// One bridge for the whole program, serving a state of 2,000 patterns.
ExtensionBridge& sharedBridge()
{
    prepareProcess();
    static ExtensionBridge* bridge = [] {
        auto* created = new ExtensionBridge(NativeMessaging::socketPath());
        static const ExtensionState state = stateWith(2000);
        created->configure([] { return state; }, {});
        created->start();
        return created;
    }();
    return *bridge;
}

class Client {
public:
    explicit Client(const QString& path)
        : m_stream(UnixSocket::Stream::connectTo(path))
    {
    }

    bool connected() const { return m_stream != nullptr; }

    // Sends the request and takes the whole reply frame off the socket. The reply is not parsed: what
    // is timed is the bridge and the socket, not the client's JSON reader.
    bool roundTrip(const QByteArray& request)
    {
        if (!m_stream->writeAll(request.constData(), request.size()))
            return false;
        char header[4];
        if (!readExactly(header, 4))
            return false;
        m_payload.resize(qsizetype(qFromLittleEndian<quint32>(header)));
        return readExactly(m_payload.data(), m_payload.size()) && m_payload.endsWith('}');
    }

    qsizetype lastReplySize() const { return m_payload.size(); }

private:
    bool readExactly(char* data, qint64 size)
    {
        for (qint64 done = 0; done < size;) {
            const qint64 count = m_stream->read(data + done, size - done);
            if (count <= 0)
                return false;
            done += count;
        }
        return true;
    }

    std::unique_ptr<UnixSocket::Stream> m_stream;
    QByteArray m_payload;
};

const QByteArray& getStateRequest()
{
    static const QByteArray request = *NativeMessaging::encode(
        {{QStringLiteral("type"), QStringLiteral("get-state")}, {QStringLiteral("id"), QStringLiteral("b")}});
    return request;
}

void reportPercentiles(benchmark::State& state, std::vector<double>& micros)
{
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

// One get-state after the other on one connection, each timed; the size of the last reply is counted.
void timeGetStates(benchmark::State& state, const QString& socketPath)
{
    Client client(socketPath);
    if (!client.connected()) {
        state.SkipWithError("cannot connect to the bridge");
        return;
    }
    std::vector<double> micros;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!client.roundTrip(getStateRequest())) {
            state.SkipWithError("the bridge did not answer");
            return;
        }
        const double elapsed = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        micros.push_back(elapsed);
        state.SetIterationTime(elapsed / 1e6);
    }
    reportPercentiles(state, micros);
    state.counters["reply_bytes"] = double(client.lastReplySize());
}

void BM_BridgeGetStateRoundTrip(benchmark::State& state)
{
    timeGetStates(state, sharedBridge().socketPath());
}
BENCHMARK(BM_BridgeGetStateRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BridgeGetStateEightClients(benchmark::State& state)
{
    static std::once_flag ready;
    std::call_once(ready, [] { sharedBridge(); });
    Client client(sharedBridge().socketPath());
    if (!client.connected()) {
        state.SkipWithError("cannot connect to the bridge");
        return;
    }
    for (auto _ : state) {
        if (!client.roundTrip(getStateRequest())) {
            state.SkipWithError("the bridge did not answer");
            return;
        }
    }
    state.counters["requests_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BridgeGetStateEightClients)->Threads(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

// get-state with 40,000 patterns (about 1 MiB, the most a browser takes in one message) and with 100,000 (too
// many: answered "state too large"), the state the same at every request or new at each, as a session's
// countdown makes it every second.
void BM_BridgeGetStateLargeList(benchmark::State& state)
{
    prepareProcess();
    const int patterns = int(state.range(0));
    const bool changing = state.range(1) != 0;
    const QString path = QFileInfo(NativeMessaging::socketPath()).absolutePath() +
                         QStringLiteral("/large-%1-%2.sock").arg(patterns).arg(changing);
    const ExtensionState served = stateWith(patterns);
    std::atomic<qint64> countdown{served.remainingSec};
    ExtensionBridge bridge(path);
    bridge.configure(
        [&] {
            ExtensionState now = served;
            if (changing)
                now.remainingSec = --countdown;
            return now;
        },
        {});
    bridge.start();
    timeGetStates(state, path);
}
BENCHMARK(BM_BridgeGetStateLargeList)
    ->ArgsProduct({{40000, 100000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

QStringList tenThousandPatterns()
{
    QStringList patterns;
    for (int i = 0; i < 9000; ++i)
        patterns.push_back(QStringLiteral("site-%1.example.com").arg(i));
    for (int i = 0; i < 950; ++i)
        patterns.push_back(QStringLiteral("*.wild-%1.example.org").arg(i));
    for (int i = 0; i < 30; ++i)
        patterns.push_back(QStringLiteral("keyword%1").arg(i));
    for (int i = 0; i < 20; ++i)
        patterns.push_back(QStringLiteral("glob%1*.example.net").arg(i));
    return patterns;
}

const QStringList& queries()
{
    static const QStringList hosts = {
        QStringLiteral("www.site-8999.example.com"), QStringLiteral("a.b.wild-900.example.org"),
        QStringLiteral("nothing-here.example.io"),   QStringLiteral("https://www.unknown.test/path?q=1"),
        QStringLiteral("mykeyword29site.test"),      QStringLiteral("glob19x.example.net")};
    return hosts;
}

void BM_HostPatternSetQuery10k(benchmark::State& state)
{
    const HostPatternSet set(tenThousandPatterns(), {});
    const QStringList& hosts = queries();
    qsizetype index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(set.matchesAny(hosts[index]));
        index = (index + 1) % hosts.size();
    }
}
BENCHMARK(BM_HostPatternSetQuery10k)->Unit(benchmark::kMicrosecond);

// Hosts of the most a frame holds, as a client other than a browser may send them: many dots, a name in another
// script that has no ASCII form, and runs of combining marks, whose normal form would take time growing with the
// square of their length.
void BM_HostPatternSetQueryLongHosts(benchmark::State& state)
{
    const HostPatternSet set(tenThousandPatterns(), {});
    const qsizetype characters = 1024 * 1024 / 2;
    const QStringList hosts = {QStringLiteral("a.").repeated(characters / 2) + QStringLiteral("com"),
                               QStringLiteral("\u00fc ").repeated(characters / 2) + QStringLiteral(".at"),
                               QStringLiteral("a\u0301").repeated(characters / 2)};
    qsizetype index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(set.matchesAny(hosts[index]));
        index = (index + 1) % hosts.size();
    }
}
BENCHMARK(BM_HostPatternSetQueryLongHosts)->Unit(benchmark::kMillisecond);

void BM_HostPatternSetBuild10k(benchmark::State& state)
{
    const QStringList patterns = tenThousandPatterns();
    for (auto _ : state)
        benchmark::DoNotOptimize(HostPatternSet(patterns, {}));
}
BENCHMARK(BM_HostPatternSetBuild10k)->Unit(benchmark::kMillisecond);

// The per-pattern rule applied to every pattern in turn, for comparison with the prepared set.
void BM_HostMatcherLinear10k(benchmark::State& state)
{
    const QStringList patterns = tenThousandPatterns();
    const QStringList& hosts = queries();
    qsizetype index = 0;
    for (auto _ : state) {
        bool hit = false;
        for (const QString& pattern : patterns) {
            if (HostMatcher::matches(hosts[index], pattern, {})) {
                hit = true;
                break;
            }
        }
        benchmark::DoNotOptimize(hit);
        index = (index + 1) % hosts.size();
    }
}
BENCHMARK(BM_HostMatcherLinear10k)->Unit(benchmark::kMicrosecond);

// From starting the process to the first reply on its standard output.
void nativeHostFirstReply(benchmark::State& state)
{
    const QByteArray hello = *NativeMessaging::encode(
        {{QStringLiteral("type"), QStringLiteral("hello")}, {QStringLiteral("id"), QStringLiteral("1")}});
    std::vector<double> micros;
    for (auto _ : state) {
        const auto start = Clock::now();
        QProcess host;
        host.start(QStringLiteral(TOLVANE_NATIVE_HOST), {});
        host.write(hello);
        NativeMessaging::Decoder decoder;
        if (nextReplies(host, decoder, 5000).empty()) {
            state.SkipWithError("no reply from the native host");
            return;
        }
        const double elapsed = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        micros.push_back(elapsed);
        state.SetIterationTime(elapsed / 1e6);
        host.closeWriteChannel();
        host.waitForFinished(5000);
    }
    reportPercentiles(state, micros);
}

void BM_NativeHostStartToFirstReplyOffline(benchmark::State& state)
{
    prepareProcess();
    nativeHostFirstReply(state);
}
BENCHMARK(BM_NativeHostStartToFirstReplyOffline)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

void BM_NativeHostStartToFirstReplyRelayed(benchmark::State& state)
{
    sharedBridge();
    nativeHostFirstReply(state);
}
BENCHMARK(BM_NativeHostStartToFirstReplyRelayed)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

// The native host's replies beside 600 connections of the user's own programs that connect again whenever
// they are closed (talking, silent or pipelining), or quiet; each message is timed from its write to the
// host's standard input to its reply on the host's standard output, through the real bridge.
void BM_NativeHostBesideACrowd(benchmark::State& state)
{
    prepareProcess();
    const int shape = int(state.range(0));
    const int connections = int(state.range(1));
    QTemporaryDir folder;
    const QString path = folder.path() + u'/' + NativeMessaging::socketName();
    static const ExtensionState served = stateWith(200);
    ExtensionBridge bridge(path);
    bridge.setNativeHosts({QStringLiteral(TOLVANE_NATIVE_HOST)});
    bridge.configure([] { return served; }, {});
    bridge.start();
    std::unique_ptr<test::SocketCrowd> crowd;
    if (shape > 0)
        crowd = std::make_unique<test::SocketCrowd>(path, test::SocketCrowd::Shape(shape - 1), connections);
    // Until the crowd is at it: every connection made once, or a second for the silent ones.
    QElapsedTimer warming;
    warming.start();
    while (crowd && crowd->connects() < connections && warming.elapsed() < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), folder.path());
    host.setProcessEnvironment(environment);
    host.start(QStringLiteral(TOLVANE_NATIVE_HOST), {});
    const QString kinds[] = {QStringLiteral("ping"), QStringLiteral("get-state"), QStringLiteral("blocked")};
    NativeMessaging::Decoder decoder;
    std::vector<double> micros;
    qsizetype offline = 0;
    const qint64 repliesBefore = crowd ? crowd->replies() : 0;
    QElapsedTimer measuring;
    measuring.start();
    for (auto _ : state) {
        const QString kind = kinds[micros.size() % 3];
        const QByteArray request =
            *NativeMessaging::encode({{QStringLiteral("type"), kind},
                                      {QStringLiteral("host"), QStringLiteral("site-7.example.com")},
                                      {QStringLiteral("id"), QStringLiteral("n")}});
        const auto start = Clock::now();
        host.write(request);
        const std::vector<Message> replies = nextReplies(host, decoder, 10000);
        if (replies.empty()) {
            state.SkipWithError("no reply from the native host");
            return;
        }
        const double elapsed = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        micros.push_back(elapsed);
        state.SetIterationTime(elapsed / 1e6);
        if (replies.front().contains(QStringLiteral("appRunning")) ||
            replies.front().value(QStringLiteral("error")) == QStringLiteral("app-not-running"))
            ++offline;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    const double seconds = double(measuring.elapsed()) / 1000.0;
    host.closeWriteChannel();
    host.waitForFinished(5000);
    reportPercentiles(state, micros);
    state.counters["slowest_ms"] = *std::max_element(micros.begin(), micros.end()) / 1000.0;
    state.counters["offline_replies"] = double(offline);
    if (crowd) {
        state.counters["crowd_replies_per_s"] = double(crowd->replies() - repliesBefore) / seconds;
        state.counters["crowd_connects"] = double(crowd->connects());
    }
    crowd.reset();
}
BENCHMARK(BM_NativeHostBesideACrowd)
    ->ArgNames({"crowd", "connections"})
    ->Args({0, 0})
    ->Args({1, 600})
    ->Args({2, 600})
    ->Args({3, 600})
    ->Iterations(60)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
