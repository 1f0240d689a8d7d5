// An export file a user picks for import: decoded, then applied to a state and a statistics log the
// way an import does. A bundle that decodes encodes to a file that decodes and encodes to the same
// file again (the bundle itself may differ: a clear password read from the file is never written).
#include "fuzz_support.h"
#include "stats/stats_log.h"
#include "transfer/transfer.h"

#include <QTimeZone>

using namespace tolvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Transfer::DecodeResult result = Transfer::decode(fuzz::bytesOf(data, size));
    const auto* bundle = std::get_if<ExportBundle>(&result);
    if (!bundle)
        return 0;
    const std::optional<QByteArray> saved = Transfer::encode(*bundle);
    fuzz::check(saved.has_value(), "a bundle read from a file cannot be written");
    const Transfer::DecodeResult again = Transfer::decode(*saved);
    fuzz::check(std::holds_alternative<ExportBundle>(again) && Transfer::encode(std::get<ExportBundle>(again)) == saved,
                "an exported bundle does not survive reading back");

    AppState state;
    (void)Transfer::apply(*bundle, state);
    StatsLog log(16, QTimeZone(8 * 3600));
    (void)Transfer::applyStats(*bundle, log);
    (void)log.snapshot();
    return 0;
}
