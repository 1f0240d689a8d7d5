#include "as_nobody.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace tolvane::test {
namespace {

// The first line of the test's own report that tells why it was skipped, if it was.
QString skipReason(const QString& output)
{
    for (const QString& line : output.split(u'\n')) {
        if (line.contains(QStringLiteral("Skipped")) || line.contains(QStringLiteral("SKIPPED")))
            return line.trimmed();
    }
    return {};
}

} // namespace

void runAgainAsNobody(const char* test)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/setpriv")))
        GTEST_SKIP() << "runs as an ordinary user; as root it needs setpriv to become nobody, not installed";
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setWorkingDirectory(QStringLiteral("/"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
    env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
    child.setProcessEnvironment(env);
    child.start(QStringLiteral("/usr/bin/setpriv"),
                {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                 QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + QLatin1StringView(test)});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
    if (output.contains(QStringLiteral("[  SKIPPED ]")))
        GTEST_SKIP() << "as nobody: " << skipReason(output).toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace tolvane::test
