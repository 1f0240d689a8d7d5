#pragma once

#include "helperlink/helper_client.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

namespace tolvane::test {

// The real daemon on a socket and hosts file of a temporary folder that every user may enter.
class DaemonFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString socketPath() const { return m_dir.filePath(QStringLiteral("helper.sock")); }
    QString hostsPath() const { return m_dir.filePath(QStringLiteral("hosts")); }
    QString installedMarker() const { return m_dir.filePath(QStringLiteral("installed")); }
    QByteArray hostsBytes() const;
    HelperClient::Options clientOptions() const;
    QString daemonLog() const;
    qint64 daemonPid() const { return m_daemon.processId(); }
    // The daemon's soft and hard limit of open descriptors; set before SetUp.
    void setDescriptorLimit(int limit) { m_descriptorLimit = limit; }
    // Runs the daemon with its own user and group databases (in a mount namespace of its own, so the
    // system's stay as they are); set before SetUp, which skips where namespaces are not allowed.
    void setAccounts(QByteArray passwd, QByteArray group) { m_accounts = {std::move(passwd), std::move(group)}; }

    static const QByteArray originalHosts;

private:
    TempHome m_home;
    QTemporaryDir m_dir{QStringLiteral("/tmp/tolvane-helper-XXXXXX")};
    QProcess m_daemon;
    std::optional<int> m_descriptorLimit;
    std::optional<std::pair<QByteArray, QByteArray>> m_accounts;
};

} // namespace tolvane::test
