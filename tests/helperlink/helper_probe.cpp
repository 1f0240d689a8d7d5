#include "helperlink/helper_client.h"

#include <cstdio>

#include <QCoreApplication>
#include <QStringList>

// helper_probe SOCKET MARKER_FILE HOST...: applies the hosts and prints the error, or "ok".
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3)
        return 2;
    tolvane::HelperClient client({.socketPath = arguments[1],
                                  .binaryPath = arguments[2],
                                  .unitPath = arguments[2],
                                  .timeout = std::chrono::milliseconds(5000),
                                  .log = nullptr,
                                  .expectedPeerUid = 0,
                                  .clock = {}});
    const std::optional<tolvane::HelperError> error = client.sendHosts(arguments.mid(3));
    std::printf("%s\n", error ? error->description().toUtf8().constData() : "ok");
    return error ? 1 : 0;
}
