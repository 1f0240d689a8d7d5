#pragma once

#include "../protection/fake_session_event_source.h"
#include "model/state_file.h"
#include "platform/app_paths.h"
#include "platform/notification_poster.h"
#include "protection/session_watch.h"
#include "services/app_environment.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <QFile>

#include <memory>

namespace tolvane::test {

// The whole application environment on a temporary home and a temporary hosts file, with no session
// or system bus: the real store, blocking engine and process monitor.
class EnvironmentFixture : public ::testing::Test {
protected:
    EnvironmentFixture()
    {
        qputenv("TOLVANE_HOSTS_FILE", hostsPath().toLocal8Bit());
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        QFile hosts(hostsPath());
        EXPECT_TRUE(hosts.open(QIODevice::WriteOnly));
        hosts.write("127.0.0.1 localhost\n");
    }
    ~EnvironmentFixture() override
    {
        if (environment)
            environment->shutdown();
        qunsetenv("TOLVANE_HOSTS_FILE");
    }

    QString hostsPath() const { return home.file(QStringLiteral("hosts")); }

    QByteArray hosts() const
    {
        QFile file(hostsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Starts the services over the given state, as the window does when it is first shown.
    StateStore& start(const AppState& state)
    {
        StateFile::write(AppPaths::stateFile(), state);
        AppEnvironment::Platform platform;
        platform.beep = [] {};
        platform.notifications = std::make_unique<Silent>();
        platform.sessionWatch =
            std::make_unique<SessionWatch>(std::make_unique<FakeSessionEventSource>(), defaultSessionSignals());
        environment = std::make_unique<AppEnvironment>(std::move(platform));
        environment->start();
        return environment->store();
    }

    TempHome home;
    std::unique_ptr<AppEnvironment> environment;

private:
    class Silent final : public NotificationPoster {
    public:
        void post(const QString&, const QString&) override {}
    };
};

} // namespace tolvane::test
