#pragma once

#include "transfer/unreadable_member.h"

#include <QString>

namespace tolvane {

// Why an export file cannot be imported. The description is the only text the error carries; the
// user sees it in a toast.
struct TransferError {
    enum class Kind {
        TooNew,
        Unreadable,
        FileTooLarge,
        NotAnExport,
        Empty,
        SessionActive,
        TooLarge,
        BlocklistLocked,
        StatsNotSaved,
        StateNotSaved,
        DiskFull,
        UnreadablePart
    };

    Kind kind = Kind::NotAnExport;
    qint64 version = 0;    // the file's format version, for TooNew only
    UnreadableMember part; // for UnreadablePart only

    static TransferError tooNew(qint64 version) { return {Kind::TooNew, version, {}}; }
    static TransferError unreadable() { return {Kind::Unreadable, 0, {}}; }
    // The file holds more than an import reads (Transfer::maxFileBytes); it is refused unread.
    static TransferError fileTooLarge() { return {Kind::FileTooLarge, 0, {}}; }
    static TransferError notAnExport() { return {Kind::NotAnExport, 0, {}}; }
    static TransferError empty() { return {Kind::Empty, 0, {}}; }
    // An import while a focus session runs could weaken the session; it is refused as a whole.
    static TransferError sessionActive() { return {Kind::SessionActive, 0, {}}; }
    // The state after the import would not fit the state file the next start reads.
    static TransferError tooLarge() { return {Kind::TooLarge, 0, {}}; }
    // The import would change the locked blocklist or lift its lock, and the lock is not lifted.
    static TransferError blocklistLocked() { return {Kind::BlocklistLocked, 0, {}}; }
    // The merged statistics could not be written; nothing was imported.
    static TransferError statsNotSaved() { return {Kind::StatsNotSaved, 0, {}}; }
    // The imported state could not be written; nothing was imported.
    static TransferError stateNotSaved() { return {Kind::StateNotSaved, 0, {}}; }
    // The imported state or statistics could not be written for want of room; nothing was imported.
    static TransferError diskFull() { return {Kind::DiskFull, 0, {}}; }
    // A part holds a member that cannot be read as its type; nothing was imported.
    static TransferError unreadablePart(UnreadableMember what) { return {Kind::UnreadablePart, 0, std::move(what)}; }

    QString description() const;
    // The toast of a refused import: "导入失败：" and the description, the session's refusal on its own.
    QString toast() const;

    bool operator==(const TransferError&) const = default;
};

} // namespace tolvane
