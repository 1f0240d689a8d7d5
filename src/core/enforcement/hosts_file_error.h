#pragma once

#include <optional>

#include <QString>

namespace tolvane {

// The error of every privileged operation.
struct HostsFileError {
    enum class Kind {
        WriteFailed,         // a file write failed; `message` says why
        CommandFailed,       // a command exited with `status` other than 0, printing `output`
        AuthorizationDenied, // the administrator prompt was cancelled, refused or could not be started
    };

    Kind kind = Kind::WriteFailed;
    QString message;
    qint32 status = 0;
    QString output;
    // The text the user is shown for this failure. It travels with the error, so an operation that ends
    // meanwhile on another thread cannot replace it.
    std::optional<QString> userMessage;

    static HostsFileError writeFailed(QString message, std::optional<QString> userMessage = std::nullopt);
    static HostsFileError commandFailed(qint32 status, QString output,
                                        std::optional<QString> userMessage = std::nullopt);
    static HostsFileError authorizationDenied(std::optional<QString> userMessage = std::nullopt);

    // An English description for the log.
    QString description() const;

    bool operator==(const HostsFileError&) const = default;
};

} // namespace tolvane
