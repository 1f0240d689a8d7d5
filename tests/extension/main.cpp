// The bridge runs its own thread with an event loop; Qt wants an application object for that.
#include "bridge_child.h"
#include "scripted_client.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv)
{
    // Started again under another user id by the peer-check tests, to play a client of that user.
    if (const std::optional<int> status = tolvane::test::runScriptedClientIfAsked())
        return *status;
    // Started again to play an application the tests can stop.
    if (const std::optional<int> status = tolvane::test::runBridgeIfAsked(argc, argv))
        return *status;
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
