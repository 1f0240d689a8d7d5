#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

namespace tolvane {

struct AdminPromptResult {
    enum class Outcome {
        Completed,     // the script ran as administrator; see exitStatus
        Cancelled,     // the user dismissed the password dialog
        NotAuthorized, // the system refused (no authentication agent, not an administrator, wrong password)
        NotStarted,    // the prompt program could not be started
    };

    Outcome outcome = Outcome::NotStarted;
    int exitStatus = -1;
    QByteArray output;
    QByteArray error;
    // The system's reason when the prompt could not be started.
    QString startError;

    bool operator==(const AdminPromptResult&) const = default;
};

// Runs one shell script with administrator rights after the system has asked the user for a password.
class AdminPrompt {
public:
    virtual ~AdminPrompt() = default;

    // Blocks until the user has answered and the script has ended. The input goes to the script's
    // standard input.
    virtual AdminPromptResult run(const QString& script, const QByteArray& input = {}) = 0;
    // While refusing, a prompt still waiting for its answer is ended and every new one ends at once as
    // cancelled: the end of the process does not wait for a password nobody may type.
    virtual void setRefusing(bool refusing) { (void)refusing; }

    // polkit's pkexec running /bin/sh -c SCRIPT; the desktop's authentication agent asks for the password.
    static std::shared_ptr<AdminPrompt> system();
    // The same prompt through another pkexec program (tests use a stand-in for polkit).
    static std::shared_ptr<AdminPrompt> pkexec(const QString& program);
};

} // namespace tolvane
