#include "platform/admin_prompt.h"

#include "platform/child_process.h"
#include "platform/process_control.h"

#include <mutex>
#include <set>

namespace tolvane {
namespace {

// pkexec exits 126 when the dialog was dismissed and 127 when it refused; a script may exit with the
// same codes. The wrapper writes this line to standard error before it runs the script, so a status is
// the script's own exactly when the line is there.
constexpr char startedLine[] = "tolvane-authorized\n";

class PkexecAdminPrompt final : public AdminPrompt {
public:
    explicit PkexecAdminPrompt(QString program)
        : m_program(std::move(program))
    {
    }

    AdminPromptResult run(const QString& script, const QByteArray& input) override
    {
        AdminPromptResult refused;
        refused.outcome = AdminPromptResult::Outcome::Cancelled;
        {
            std::lock_guard guard(m_lock);
            if (m_refusing)
                return refused;
        }
        // Refusing may begin while the program starts; the check at its start closes that gap.
        std::shared_ptr<ProcessHandle> prompt;
        // The script travels as one argument of its own: nothing in it is parsed by the wrapper.
        const QString wrapper = QStringLiteral("printf 'tolvane-authorized\\n' >&2 && exec /bin/sh -c \"$1\" sh");
        const ChildResult child = runChild(
            m_program, {QStringLiteral("/bin/sh"), QStringLiteral("-c"), wrapper, QStringLiteral("sh"), script},
            {.channels = ChildOutput::Separate, .input = input, .environment = {}, .started = [&](qint64 pid) {
                 std::lock_guard guard(m_lock);
                 if (m_refusing)
                     return false;
                 prompt = ProcessHandle::open(pid);
                 if (prompt)
                     m_open.insert(prompt);
                 return true;
             }});
        {
            std::lock_guard guard(m_lock);
            m_open.erase(prompt);
            // Ended by the refusal; a script that ran to its end keeps its own result.
            if (m_refusing && child.started && child.exitStatus == -1)
                return refused;
        }
        AdminPromptResult result;
        if (!child.started) {
            result.startError = child.startError;
            return result;
        }
        result.output = child.output;
        result.error = child.error;
        result.exitStatus = child.exitStatus;
        if (child.error.startsWith(startedLine)) {
            result.error.remove(0, qsizetype(sizeof startedLine - 1));
            result.outcome = AdminPromptResult::Outcome::Completed;
        } else {
            result.outcome = child.exitStatus == 126 ? AdminPromptResult::Outcome::Cancelled
                                                     : AdminPromptResult::Outcome::NotAuthorized;
        }
        return result;
    }

    void setRefusing(bool refusing) override
    {
        std::lock_guard guard(m_lock);
        m_refusing = refusing;
        // Until it has authorised, pkexec runs with the user's real uid, so the user may end it; a script
        // already running as root is short and is waited for.
        if (refusing) {
            for (const std::shared_ptr<ProcessHandle>& prompt : m_open)
                prompt->send(ProcessSignal::Terminate);
        }
    }

private:
    const QString m_program;
    std::mutex m_lock;
    bool m_refusing = false;
    std::set<std::shared_ptr<ProcessHandle>> m_open;
};

} // namespace

std::shared_ptr<AdminPrompt> AdminPrompt::system()
{
    static const std::shared_ptr<AdminPrompt> prompt = pkexec(QStringLiteral("/usr/bin/pkexec"));
    return prompt;
}

std::shared_ptr<AdminPrompt> AdminPrompt::pkexec(const QString& program)
{
    return std::make_shared<PkexecAdminPrompt>(program);
}

} // namespace tolvane
