#include "log/log.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace tolvane {
namespace {

// One logged entry as a tamper tool that keeps coming back writes it: the in-memory entry, the system-log
// copy and the line appended to a real file, which moves aside at every 1 MiB.
void logTamperLine(benchmark::State& state)
{
    QTemporaryDir dir;
    Log log(dir.filePath(QStringLiteral("tolvane.log")));
    for (auto _ : state)
        log.warn(QStringLiteral("tamper tool blocked"), QStringLiteral("top"));
}
BENCHMARK(logTamperLine)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tolvane
