/*
 * Starts a copy of the running test program as another user with a filter for one test, then turns
 * the child's exit code and printed report into the result of the calling test. skipReason finds
 * the line to quote when the child skipped.
 */
#include "as_nobody.h"

#include "support/other_user.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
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
    if (const std::optional<QString> reason = whyNoOtherUser())
        GTEST_SKIP() << "runs as an ordinary user; " << reason->toStdString();
    ReachableCopies copies;
    const QString program = copies.add(QCoreApplication::applicationFilePath());
    ASSERT_FALSE(program.isEmpty()) << "the test program could not be copied where nobody may run it";
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setWorkingDirectory(QStringLiteral("/"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
    env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
    child.setProcessEnvironment(env);
    // The list begins with the command that changes the user; its first entry is taken off below
    // as the program to start.
    QStringList arguments = asUser();
    arguments << program << QStringLiteral("--gtest_filter=") + QLatin1StringView(test);
    child.start(arguments.takeFirst(), arguments);
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
    // A skipped test also ends with exit code 0, so only the text tells.
    if (output.contains(QStringLiteral("[  SKIPPED ]")))
        GTEST_SKIP() << "as nobody: " << skipReason(output).toStdString();
    // A filter that matches no test exits with 0 too; the count of 1 shows that the test ran.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace tolvane::test
