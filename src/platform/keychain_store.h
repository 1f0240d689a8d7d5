#pragma once

#include <QByteArray>
#include <QString>

namespace tolvane {

// The outcome of one call on the system's secret store.
struct KeychainReply {
    enum class Status { Success, ItemNotFound, Failed };

    Status status = Status::Success;
    // The backend's own error number when the call failed, for the log.
    int code = 0;
    QString message;
    // The item's value, for a successful read.
    QByteArray data;

    static KeychainReply success(QByteArray data = {}) { return {Status::Success, 0, {}, std::move(data)}; }
    static KeychainReply notFound() { return {Status::ItemNotFound, 0, {}, {}}; }
    static KeychainReply failed(int code, QString message) { return {Status::Failed, code, std::move(message), {}}; }

    bool operator==(const KeychainReply&) const = default;
};

// One generic-password item per (service, account) in the user's secret store. Every call returns
// once the store has answered or a time limit has passed; calls may come from any thread.
class KeychainStore {
public:
    virtual ~KeychainStore() = default;

    virtual KeychainReply read(const QString& service, const QString& account) = 0;
    // Replaces any value the item had.
    virtual KeychainReply write(const QString& service, const QString& account, const QByteArray& data) = 0;
    // A missing item is no error.
    virtual KeychainReply remove(const QString& service, const QString& account) = 0;
};

} // namespace tolvane
