#pragma once

#include "platform/admin_prompt.h"

#include <mutex>
#include <optional>
#include <vector>

#include <QString>

namespace tolvane::test {

// Stands in for pkexec: the script really runs, with /bin/sh and as the test's own user, so what the
// shell builds is what gets executed. Without a forced answer it behaves like a granted prompt.
class FakeAdminPrompt final : public AdminPrompt {
public:
    AdminPromptResult run(const QString& script, const QByteArray& input) override;

    // Answer every prompt with this instead of running the script.
    void answer(AdminPromptResult::Outcome outcome, QByteArray error = {});
    // Shell text run before every script (for example "ulimit -f 0" to make writes fail).
    void setPrelude(QString prelude);

    std::vector<QString> scripts() const;
    qsizetype promptCount() const;

private:
    mutable std::mutex m_lock;
    std::vector<QString> m_scripts;
    std::optional<AdminPromptResult> m_answer;
    QString m_prelude;
};

} // namespace tolvane::test
