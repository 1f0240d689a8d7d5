#include "bus_session.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

// These tests need a session bus of their own: the program runs itself again inside dbus-run-session,
// so no test ever talks to the bus of the desktop it runs on, and on a bus that starts no service by itself.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!tolvane::test::underPrivateBus()) {
        const QString runner = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
        if (!runner.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(tolvane::test::privateBusVariable), QStringLiteral("1"));
            QProcess child;
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.setInputChannelMode(QProcess::ForwardedInputChannel);
            child.start(runner, QStringList{QStringLiteral("--config-file=" TOLVANE_TEST_BUS_CONFIG),
                                            QStringLiteral("--"), QCoreApplication::applicationFilePath()} +
                                    QCoreApplication::arguments().mid(1));
            child.waitForFinished(-1);
            return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
        }
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
