/*
 * Takes the place of the administrator prompt in tests: it records each script, then returns a
 * canned answer if one was set or runs the script through /bin/sh without raising privileges. One
 * mutex covers the record and the settings, so a test may read or change them while the engine
 * prompts from another thread.
 */
#include "fake_admin_prompt.h"

#include "platform/child_process.h"

namespace tolvane::test {

AdminPromptResult FakeAdminPrompt::run(const QString& script, const QByteArray& input)
{
    std::optional<AdminPromptResult> answer;
    QString prelude;
    {
        // Held only to record and copy, so promptCount() and scripts() do not block while a script
        // runs.
        std::lock_guard guard(m_lock);
        m_scripts.push_back(script);
        answer = m_answer;
        prelude = m_prelude;
    }
    if (answer)
        return *answer;
    QStringList arguments{QStringLiteral("-c"), script};
    // The script travels as $1, with "sh" filling $0, so it needs no quoting; exec keeps the
    // prelude's redirections in force for it.
    if (!prelude.isEmpty())
        arguments = {QStringLiteral("-c"), prelude + QStringLiteral("\nexec /bin/sh -c \"$1\""), QStringLiteral("sh"),
                     script};
    const ChildResult child = runChild(QStringLiteral("/bin/sh"), arguments,
                                       {.channels = ChildOutput::Separate, .input = input, .environment = {}, .started = {}});
    AdminPromptResult result;
    result.outcome = AdminPromptResult::Outcome::Completed;
    result.exitStatus = child.exitStatus;
    result.output = child.output;
    result.error = child.error;
    return result;
}

void FakeAdminPrompt::answer(AdminPromptResult::Outcome outcome, QByteArray error)
{
    std::lock_guard guard(m_lock);
    AdminPromptResult result;
    result.outcome = outcome;
    result.exitStatus = outcome == AdminPromptResult::Outcome::Cancelled ? 126 : 127;
    result.error = std::move(error);
    result.startError = QStringLiteral("No such file or directory");
    // Stays in force for every later run; nothing here resets it.
    m_answer = result;
}

void FakeAdminPrompt::setPrelude(QString prelude)
{
    std::lock_guard guard(m_lock);
    m_prelude = std::move(prelude);
}

std::vector<QString> FakeAdminPrompt::scripts() const
{
    std::lock_guard guard(m_lock);
    return m_scripts;
}

qsizetype FakeAdminPrompt::promptCount() const
{
    std::lock_guard guard(m_lock);
    return qsizetype(m_scripts.size());
}

} // namespace tolvane::test
