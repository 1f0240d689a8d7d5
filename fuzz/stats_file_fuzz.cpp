// stats.json as found on disk, read the way the application loads it, with a small capacity so that
// trimming is reached too. What was read saves to a file that reads back to the same save.
#include "fuzz_support.h"
#include "stats/stats_log.h"

#include <QTimeZone>

using namespace tolvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const qint64 capacity = qint64(data[0] % 32) + 1;
    const QTimeZone zone = QTimeZone(data[0] % 2 ? 8 * 3600 : -5 * 3600);
    const StatsLog log = StatsLog::fromJson(fuzz::bytesOf(data + 1, size - 1), capacity, zone);
    (void)log.snapshot();
    const QByteArray saved = log.toJson();
    const StatsLog again = StatsLog::fromJson(saved, capacity, zone);
    fuzz::check(again.toJson() == saved, "saved statistics change when read and saved again");
    return 0;
}
