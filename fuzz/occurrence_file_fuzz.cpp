// schedule-occurrences.json as a user may have edited or broken it, read the way the application reads
// it, in a zone with summer time. Whatever was read saves to a file that reads back as the same, and a
// file that is refused is refused without a crash or undefined behaviour.
#include "fuzz_support.h"
#include "schedule/occurrence_file.h"

using namespace tolvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QTimeZone zone("Europe/Berlin");
    const std::optional<OccurrenceFile> file = OccurrenceFile::decode(fuzz::bytesOf(data, size), zone);
    if (!file)
        return 0;
    const QByteArray saved = file->encode();
    const std::optional<OccurrenceFile> reread = OccurrenceFile::decode(saved, zone);
    fuzz::check(reread.has_value(), "a saved occurrence file does not read back");
    fuzz::check(reread->encode() == saved, "a saved occurrence file keeps changing when read and saved again");
    return 0;
}
