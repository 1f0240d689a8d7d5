// The native-messaging host a browser starts for the companion extension. Its standard output carries
// reply frames and nothing else; it always exits with status 0, as the browsers expect.
#include "native_host.h"

#include "log/log.h"
#include "platform/byte_channel.h"

using namespace tolvane;

int main()
{
    Log::takePlatformWarnings();
    ignoreBrokenPipeSignal();
    FdChannel input(StandardStreams::input);
    FdChannel output(StandardStreams::output);
    NativeHost::run(input, output);
    return 0;
}
