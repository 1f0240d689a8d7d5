// state.json as a user may have edited or broken it, read the way the application loads it. Whatever
// was read saves to a file that reads back, and loading and saving settles: reading a save may still
// fill in defaults once (an empty set of notice switches is read back as every switch on), but the
// save after that is the same file again.
#include "fuzz_support.h"
#include "model/state_file.h"

using namespace tolvane;

namespace {

QByteArray reloaded(const QByteArray& saved)
{
    const std::optional<AppState> state = StateFile::decode(saved);
    fuzz::check(state.has_value(), "a saved state does not read back");
    return StateFile::encode(*state);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<AppState> state = StateFile::decode(fuzz::bytesOf(data, size));
    if (!state)
        return 0;
    const QByteArray settled = reloaded(StateFile::encode(*state));
    fuzz::check(reloaded(settled) == settled, "a saved state keeps changing when read and saved again");
    return 0;
}
