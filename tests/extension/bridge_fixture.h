#pragma once

#include "extension/extension_bridge.h"
#include "extension/native_messaging.h"
#include "log/log.h"
#include "support/temp_home.h"
#include "test_socket.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include <QElapsedTimer>
#include <QThread>

namespace tolvane::test {

// A real bridge on the socket of a temporary TMPDIR, with a state the test sets and a record of the
// blocked pages it reported.
class BridgeFixture : public ::testing::Test {
protected:
    struct Report {
        QString host;
        QString url;
    };

    BridgeFixture()
        : m_log(std::nullopt)
        , m_bridge(NativeMessaging::socketPath(), &m_log)
    {
        // The native host of this build, which the test program does not sit beside.
        m_bridge.setNativeHosts({QStringLiteral(TOLVANE_NATIVE_HOST)});
    }

    void configure()
    {
        m_bridge.configure(
            [this] {
                std::lock_guard guard(m_lock);
                return m_state;
            },
            [this](const QString& host, const QString& url) {
                std::lock_guard guard(m_lock);
                m_reports.push_back({host, url});
            });
    }

    void setState(ExtensionState state)
    {
        std::lock_guard guard(m_lock);
        m_state = std::move(state);
    }

    std::vector<Report> reports()
    {
        std::lock_guard guard(m_lock);
        return m_reports;
    }

    // Polls a condition the bridge thread changes, up to a generous limit.
    template <class Condition>
    static bool eventually(Condition condition, int limitMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > limitMs)
                return false;
            QThread::msleep(5);
        }
        return true;
    }

    static ExtensionState sampleState()
    {
        ExtensionState state;
        state.blocking = true;
        state.websites = {"alpha.beta", "*.alpha.beta", "video"};
        state.exceptions = {{"alpha.beta", {"mail.alpha.beta"}}};
        state.remainingSec = 1200;
        state.mode = "pomodoro";
        state.locked = true;
        state.wallMessage = QStringLiteral("访问已被拦截");
        state.wallSubtitle = QStringLiteral("专注中");
        return state;
    }

    // A state whose reply is far larger than a socket's buffers: a connection that leaves such replies
    // untaken keeps its place busy.
    static ExtensionState largeState()
    {
        ExtensionState large = sampleState();
        for (int i = 0; i < 20000; ++i)
            large.websites.push_back(QStringLiteral("site-%1.example.com").arg(i));
        return large;
    }

    // Takes `count` places of `bridge` with connections that ask for the state fifty times and never read.
    static std::vector<std::unique_ptr<TestSocket>> holdPlaces(const ExtensionBridge& bridge, int count)
    {
        QByteArray untaken;
        for (int i = 0; i < 50; ++i)
            untaken += *NativeMessaging::encode(QJsonObject{{"type", "get-state"}});
        std::vector<std::unique_ptr<TestSocket>> holders;
        for (int i = 0; i < count; ++i) {
            holders.push_back(std::make_unique<TestSocket>(bridge.socketPath()));
            EXPECT_TRUE(holders.back()->sendRaw(untaken));
        }
        return holders;
    }

    TempHome m_home;
    Log m_log;
    ExtensionBridge m_bridge;
    std::mutex m_lock;
    ExtensionState m_state;
    std::vector<Report> m_reports;
};

} // namespace tolvane::test
