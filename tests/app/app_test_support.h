#pragma once

#include "model/app_state.h"
#include "support/test_files.h"

#include <vector>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

namespace tolvane::test {

// The folders of one user below `root`: home, data, configuration and a private TMPDIR (where the
// socket goes), and a hosts file with `hosts` in it.
inline void makeAppFolders(const QString& root, const QByteArray& hosts)
{
    for (const char* folder : {"home", "data/Tolvane", "config", "tmp"})
        QDir().mkpath(root + u'/' + QString::fromLatin1(folder));
    QFile::setPermissions(root + QStringLiteral("/tmp"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_NO_FATAL_FAILURE(writeBytes(root + QStringLiteral("/hosts"), hosts));
}

// The real application on those folders, offscreen, without a session bus and without the helper daemon.
inline QProcessEnvironment appEnvironment(const QString& root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("TOLVANE_HOSTS_FILE"), root + QStringLiteral("/hosts"));
    env.insert(QStringLiteral("TOLVANE_HELPER_SOCKET"), root + QStringLiteral("/no-helper.sock"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}

// A one-off session without protection that has 1400 of its 1500 seconds left.
inline AppState runningSession(std::vector<WebsiteRule> sites, std::vector<AppRule> apps = {})
{
    AppState state;
    state.focusSession.state = FocusState::Running;
    state.focusSession.mode = FocusMode::Oneoff;
    state.focusSession.protection = ProtectionLevel::None;
    state.focusSession.totalSec = 1500;
    state.focusSession.remainingSec = 1400;
    state.blocklist.websites = std::move(sites);
    state.blocklist.apps = std::move(apps);
    return state;
}

} // namespace tolvane::test
