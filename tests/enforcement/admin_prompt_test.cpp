/*
 * Checks how AdminPrompt tells the outcomes of a pkexec run apart, with a shell script in its
 * place. promptAnswering writes a script that either refuses with an exit code or runs the command
 * it is handed; the test then calls run and looks at the outcome. For a program that is missing,
 * no script is written.
 */
#include "platform/admin_prompt.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace tolvane;
using Outcome = AdminPromptResult::Outcome;

namespace {

// A stand-in for pkexec with polkit's exit codes: the real program is never run by the tests.
class PkexecStandIn : public testing::Test {
protected:
    // Each call overwrites the same file, so a prompt has to be run before the next one is made,
    // or it would start the later script.
    std::shared_ptr<AdminPrompt> promptAnswering(const QByteArray& body)
    {
        const QString path = m_dir.filePath(QStringLiteral("pkexec"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("#!/bin/sh\n" + body);
        // Closing writes out the buffered text and must come before the run, since Linux refuses
        // to execute a file still open for writing.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return AdminPrompt::pkexec(path);
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(PkexecStandIn, GrantedPromptRunsTheScriptWithItsInputAndStatus)
{
    const auto prompt = promptAnswering("exec \"$@\"\n");
    // The script's own 127 (a missing command) is not mistaken for a refusal.
    const AdminPromptResult result = prompt->run(QStringLiteral("cat; echo 'to stderr' >&2; exit 127"), "中文 input");
    EXPECT_EQ(result.outcome, Outcome::Completed);
    EXPECT_EQ(result.exitStatus, 127);
    EXPECT_EQ(result.output, QStringLiteral("中文 input").toUtf8());
    EXPECT_EQ(result.error, "to stderr\n");
}

TEST_F(PkexecStandIn, DismissedAndRefusedPrompts)
{
    const AdminPromptResult dismissed =
        promptAnswering("echo 'Error executing command as another user: Request dismissed' >&2; exit 126\n")
            ->run(QStringLiteral("true"));
    EXPECT_EQ(dismissed.outcome, Outcome::Cancelled);

    // The exit code is 127, as in the granted test, but here the command never ran.
    const AdminPromptResult refused =
        promptAnswering("echo 'Error executing command as another user: Not authorized' >&2; exit 127\n")
            ->run(QStringLiteral("true"));
    EXPECT_EQ(refused.outcome, Outcome::NotAuthorized);
    EXPECT_EQ(refused.error, "Error executing command as another user: Not authorized\n");
}

TEST_F(PkexecStandIn, MissingProgramIsNotStarted)
{
    const AdminPromptResult result =
        AdminPrompt::pkexec(m_dir.filePath(QStringLiteral("absent")))->run(QStringLiteral("true"));
    EXPECT_EQ(result.outcome, Outcome::NotStarted);
    EXPECT_FALSE(result.startError.isEmpty());
}

TEST_F(PkexecStandIn, WhileRefusingNoPromptStartsAndAScriptThatRanKeepsItsResult)
{
    const QString started = m_dir.filePath(QStringLiteral("started"));
    // The marker file is made before the command is handed on, so its absence shows that the
    // program itself was not started.
    const auto prompt = promptAnswering("touch '" + started.toUtf8() + "'\nexec \"$@\"\n");
    prompt->setRefusing(true);
    EXPECT_EQ(prompt->run(QStringLiteral("exit 3")).outcome, Outcome::Cancelled);
    EXPECT_FALSE(QFile::exists(started));

    prompt->setRefusing(false);
    const AdminPromptResult granted = prompt->run(QStringLiteral("exit 3"));
    EXPECT_EQ(granted.outcome, Outcome::Completed);
    EXPECT_EQ(granted.exitStatus, 3);
    EXPECT_TRUE(QFile::exists(started));
}
