#include "helperlink/helper_client.h"
#include "platform/unix_socket.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

// The real daemon on a temporary socket and hosts file, with its log in the temporary folder.
struct Daemon {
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
        QFile marker(dir.filePath(QStringLiteral("installed")));
        marker.open(QIODevice::WriteOnly);
        marker.close();
        process.start(QStringLiteral(TOLVANE_HELPER_EXE), {});
        process.waitForStarted();
        for (int i = 0; i < 500 && !QFileInfo::exists(socket()); ++i)
            QThread::msleep(10);
    }
    ~Daemon()
    {
        process.terminate();
        process.waitForFinished();
    }
    QString socket() const { return dir.filePath(QStringLiteral("helper.sock")); }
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

    QTemporaryDir dir;
    QProcess process;
};

Daemon& daemon()
{
    static Daemon instance;
    return instance;
}

void BM_VersionRoundTrip(benchmark::State& state)
{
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
        if (client.sendHosts(hosts))
            state.SkipWithError("the daemon refused the list");
    }
}
BENCHMARK(BM_ApplyTenThousandHosts)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
