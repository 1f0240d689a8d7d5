// The real daemon's round trips: the version, 10,000 names, and 100,000 website rules (with their
// "www." forms about 200,000 names) with the daemon's peak memory.
#include "enforcement/blocked_hosts.h"
#include "enforcement/hosts_file.h"
#include "helperlink/helper_client.h"
#include "model/domain_name.h"
#include "platform/unix_socket.h"

#include <benchmark/benchmark.h>

#include <cstring>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

// The real daemon on a temporary socket and hosts file, with its log in the temporary folder.
struct Daemon {
    // The settings go into this process's own environment, which the child inherits, so they must
    // be in place before process.start. The hosts file and marker also exist by then. A later
    // Daemon overwrites the variables, but a daemon already running keeps the copy it started
    // with, and client() passes its socket path explicitly.
    Daemon()
    {
        qputenv("HOME", dir.path().toUtf8());
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
        qputenv("TOLVANE_HELPER_SOCKET", socket().toUtf8());
        qputenv("TOLVANE_HOSTS_FILE", dir.filePath(QStringLiteral("hosts")).toUtf8());
        QFile hosts(dir.filePath(QStringLiteral("hosts")));
        hosts.open(QIODevice::WriteOnly);
        hosts.write("127.0.0.1 localhost\n");
        hosts.close();
        // An empty file is enough here: client() names it as both the binary and the unit.
        QFile marker(dir.filePath(QStringLiteral("installed")));
        marker.open(QIODevice::WriteOnly);
        marker.close();
        process.start(QStringLiteral(TOLVANE_HELPER_EXE), {});
        process.waitForStarted();
        // Waits at most 500 × 10 ms = 5 s for the socket to appear. Running out of time raises no
        // error here.
        for (int i = 0; i < 500 && !QFileInfo::exists(socket()); ++i)
            QThread::msleep(10);
    }
    // The body runs before the members are destroyed, so the daemon is asked to stop and waited
    // for while its folder still exists.
    ~Daemon()
    {
        process.terminate();
        process.waitForFinished();
    }
    QString socket() const { return dir.filePath(QStringLiteral("helper.sock")); }
    // The daemon is a child of this process and runs as the same user, hence the current uid as
    // the expected peer.
    tolvane::HelperClient client() const
    {
        return tolvane::HelperClient({.socketPath = socket(),
                                      .binaryPath = dir.filePath(QStringLiteral("installed")),
                                      .unitPath = dir.filePath(QStringLiteral("installed")),
                                      .timeout = std::chrono::milliseconds(5000),
                                      .log = nullptr,
                                      .expectedPeerUid = tolvane::UnixSocket::currentUid(),
                                      .clock = {}});
    }

    // Declared before process, so it is destroyed after it and the folder outlives the process
    // object.
    QTemporaryDir dir;
    QProcess process;
};

// The most the process has held resident so far (VmHWM), in MiB.
double peakMiB(qint64 pid, const char* field = "VmHWM:")
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line "VmHWM:   20480 kB" loses its field name, is trimmed to "20480 kB", and its first
    // word divided by 1024 gives 20 MiB. A field that is not there ends in -1, as does a process
    // that is gone.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').front().toDouble() / 1024;
    }
    return -1;
}

// Started on the first call and kept until the program exits, so the version and 10,000-name
// benchmarks share one daemon across all their repetitions.
Daemon& daemon()
{
    static Daemon instance;
    return instance;
}

void BM_VersionRoundTrip(benchmark::State& state)
{
    // Made before the loop, so starting the daemon is not part of the measured time.
    tolvane::HelperClient client = daemon().client();
    for (auto _ : state) {
        if (!client.reportedVersion())
            state.SkipWithError("the daemon did not answer");
    }
}
BENCHMARK(BM_VersionRoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ApplyTenThousandHosts(benchmark::State& state)
{
    tolvane::HelperClient client = daemon().client();
    QStringList hosts;
    for (int i = 0; i < 10000; ++i)
        hosts.append(QStringLiteral("site%1.example.com").arg(i));
    for (auto _ : state) {
        // A set result means failure here, the reverse of reportedVersion, where an empty one
        // does.
        if (client.sendHosts(hosts))
            state.SkipWithError("the daemon refused the list");
    }
}
BENCHMARK(BM_ApplyTenThousandHosts)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The values travel as integer benchmark arguments and are cast back in BM_ApplyLongList, so their
// order decides the numbers shown in the results.
enum class Names { Ordinary, LongestOfAFullState, MostCharacters };

QStringList namesOf(Names names)
{
    QStringList patterns;
    switch (names) {
    case Names::Ordinary:
        for (int i = 0; i < 100000; ++i)
            patterns.append(QStringLiteral("site%1.example.com").arg(i));
        return tolvane::BlockedHosts::forPatterns(patterns);
    // Six padded digits and a dot, 63 letters and ".com" make 7 + 63 + 4 = 74; the padding keeps
    // all names equally long up to 099999.
    case Names::LongestOfAFullState:
        // 74 characters: the longest of which a state file holds 100,000 rules.
        for (int i = 0; i < 100000; ++i)
            patterns.append(QStringLiteral("%1.").arg(i, 6, 10, QChar(u'0')) + QString(63, u'x') +
                            QStringLiteral(".com"));
        return tolvane::BlockedHosts::forPatterns(patterns);
    case Names::MostCharacters:
        // The largest request the daemon takes: names of 253 characters, as many as the block holds.
        for (qint64 i = 0; i < tolvane::HostsFile::maxHostCharacters / tolvane::DomainName::maxLength; ++i) {
            // The last label takes up what the number leaves. The three full labels with their
            // dots are 192 characters; for i = 7 the number "7." is 2, so the last label has 253 -
            // 192 - 2 = 59, within the 63 a label may have.
            const QString number = QString::number(i) + u'.';
            patterns.append(number + QString(63, u'a') + u'.' + QString(63, u'b') + u'.' + QString(63, u'c') + u'.' +
                            QString(tolvane::DomainName::maxLength - 192 - number.size(), u'd'));
        }
        // Returned without forPatterns, so the count and lengths stay exactly as built.
        return patterns;
    }
    return {};
}

// Each list on a daemon of its own, so that its peak memory is that list's.
void BM_ApplyLongList(benchmark::State& state)
{
    Daemon own;
    tolvane::HelperClient client = own.client();
    const QStringList hosts = namesOf(Names(state.range(0)));
    // Must be read before the first request: the high-water mark does not fall again.
    const double idle = peakMiB(own.process.processId());
    for (auto _ : state) {
        if (client.sendHosts(hosts))
            state.SkipWithError("the daemon refused the list");
    }
    qint64 characters = 0;
    for (const QString& host : hosts)
        characters += host.size();
    state.counters["names"] = double(hosts.size());
    state.counters["characters"] = double(characters);
    state.counters["idle_MiB"] = idle;
    state.counters["peak_MiB"] = peakMiB(own.process.processId());
    // The daemon gives freed memory back just after its answer.
    QThread::msleep(500);
    // VmRSS is the present size; the peak could not show memory given back.
    state.counters["after_MiB"] = peakMiB(own.process.processId(), "VmRSS:");
}
// With the iterations fixed there are no trial runs to find a count, so each list gets one daemon
// and ten sends.
BENCHMARK(BM_ApplyLongList)
    ->ArgName("names")
    ->Arg(int(Names::Ordinary))
    ->Arg(int(Names::LongestOfAFullState))
    ->Arg(int(Names::MostCharacters))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace
