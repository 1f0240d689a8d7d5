#pragma once

#include "../protection/fake_session_event_source.h"
#include "platform/notification_poster.h"
#include "services/app_environment.h"
#include "support/manual_timers.h"
#include "support/temp_home.h"

#include <memory>
#include <vector>

#include <QFile>

namespace tolvane::test {

class SilentPoster final : public NotificationPoster {
public:
    void post(const QString& title, const QString& body) override { posted.push_back(title + u'|' + body); }
    std::vector<QString> posted;
};

// The environment on a temporary home with hand-driven timers and clock in Berlin time, without a
// session or system bus; its engine runs no timed checks of its own.
class ManualEnvironment {
public:
    explicit ManualEnvironment(const QDateTime& start)
        : timers(start)
    {
        qputenv("TOLVANE_HOSTS_FILE", home.file(QStringLiteral("hosts")).toLocal8Bit());
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        QFile hosts(home.file(QStringLiteral("hosts")));
        hosts.open(QIODevice::WriteOnly);
    }

    std::unique_ptr<AppEnvironment> make()
    {
        AppEnvironment::Platform platform;
        auto notifications = std::make_unique<SilentPoster>();
        poster = notifications.get();
        platform.notifications = std::move(notifications);
        platform.sessionWatch =
            std::make_unique<SessionWatch>(std::make_unique<FakeSessionEventSource>(), defaultSessionSignals());
        platform.wallClock = timers.clock();
        platform.monotonic = timers.monotonic();
        platform.bootId = bootId;
        platform.timers = &timers;
        platform.zone = zone;
        platform.engineIntervals.tamper = 1e6;
        platform.engineIntervals.schedule = 1e6;
        return std::make_unique<AppEnvironment>(std::move(platform));
    }

    TempHome home;
    ManualTimers timers;
    // The notices of the environment made last.
    SilentPoster* poster = nullptr;
    // Changed by a test to start the next run of the application in another boot.
    QString bootId = QStringLiteral("boot-1");
    // The time zone of the next run.
    QTimeZone zone = QTimeZone("Europe/Berlin");
};

} // namespace tolvane::test
