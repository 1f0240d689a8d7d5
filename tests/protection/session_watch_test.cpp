/*
 * Drives a SessionWatch through a fake event source and checks which session events reach its
 * handler. The fixture holds a shared pointer to the fake's observer table, so a test can post a
 * notification by name and inspect the registrations even after the watch has been destroyed.
 * Delivery depends on start(handler), which the tests call before they post. The last test needs
 * no watch: it checks which session events count as tampering.
 */
#include "protection/session_watch.h"

#include "fake_session_event_source.h"
#include "platform/session_event_source.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

class SessionWatchTest : public testing::Test {
protected:
    std::unique_ptr<SessionWatch> makeWatch(std::map<QString, SessionEvent> signalMap = defaultSessionSignals())
    {
        auto source = std::make_unique<test::FakeSessionEventSource>();
        // The table has to be fetched before the next line moves the source into the watch; after
        // that, source is null here.
        observers = source->observers();
        return std::make_unique<SessionWatch>(std::move(source), std::move(signalMap));
    }

    void post(const char* name) { test::FakeSessionEventSource::post(*observers, QString::fromLatin1(name)); }

    std::shared_ptr<test::FakeSessionEventSource::Observers> observers;
    std::vector<SessionEvent> received;
    SessionWatch::Handler handler = [this](SessionEvent event) { received.push_back(event); };
};

TEST_F(SessionWatchTest, MapsEveryNotification)
{
    const auto watch = makeWatch();
    watch->start(handler);
    post(SessionSignalNames::willSleep);
    post(SessionSignalNames::didWake);
    post(SessionSignalNames::sessionDidResignActive);
    post(SessionSignalNames::sessionDidBecomeActive);
    // A name outside the map is dropped, so five posts leave four events, in posting order.
    post("something-else");
    EXPECT_EQ(received, (std::vector<SessionEvent>{SessionEvent::WillSleep, SessionEvent::DidWake,
                                                   SessionEvent::DidResignActive, SessionEvent::DidBecomeActive}));
}

TEST_F(SessionWatchTest, StartingTwiceObservesOnce)
{
    const auto watch = makeWatch();
    watch->start(handler);
    watch->start(handler);
    post(SessionSignalNames::willSleep);
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(observers->byToken.size(), 4u);
}

TEST_F(SessionWatchTest, StopAndDestructionRemoveEveryObserver)
{
    auto watch = makeWatch();
    // Stopping a watch that was not started has to be harmless, and must not prevent a later
    // start.
    watch->stop();
    EXPECT_FALSE(watch->isRunning());
    watch->start(handler);
    EXPECT_TRUE(watch->isRunning());
    watch->stop();
    EXPECT_FALSE(watch->isRunning());
    post(SessionSignalNames::willSleep);
    EXPECT_TRUE(received.empty());
    watch->start(handler);
    // The watch is destroyed while running, so the destructor itself has to remove the observers.
    watch.reset();
    EXPECT_TRUE(observers->byToken.empty());
}

TEST_F(SessionWatchTest, EmptyMapDoesNotRun)
{
    const auto watch = makeWatch({});
    watch->start(handler);
    EXPECT_FALSE(watch->isRunning());
}

TEST(SessionEvent, TamperTypes)
{
    EXPECT_EQ(tamperType(SessionEvent::WillSleep), TamperType::Suspended);
    EXPECT_EQ(tamperType(SessionEvent::DidResignActive), TamperType::UserSwitch);
    EXPECT_EQ(tamperType(SessionEvent::DidWake), std::nullopt);
    EXPECT_EQ(tamperType(SessionEvent::DidBecomeActive), std::nullopt);
}

} // namespace
} // namespace tolvane
