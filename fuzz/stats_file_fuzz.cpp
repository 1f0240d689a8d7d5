// stats.json as found on disk, read the way the application loads it, with a small capacity so that
// trimming is reached too. Loading and saving settles: reading a save may still change it once (a
// text cut to its limit can end in white space that the next read trims), never again after that.
#include "fuzz_support.h"
#include "stats/stats_log.h"

#include <QTimeZone>

using namespace tolvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const qint64 capacity = qint64(data[0] % 32) + 1;
    const QTimeZone zone(data[0] % 2 ? 8 * 3600 : -5 * 3600);
    const StatsLog log = StatsLog::fromJson(fuzz::bytesOf(data + 1, size - 1), capacity, zone);
    (void)log.snapshot();
    const QByteArray settled = StatsLog::fromJson(log.toJson(), capacity, zone).toJson();
    fuzz::check(StatsLog::fromJson(settled, capacity, zone).toJson() == settled,
                "saved statistics keep changing when read and saved again");
    return 0;
}
