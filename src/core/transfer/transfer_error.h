#pragma once

#include <QString>

namespace tolvane {

// Why an export file cannot be imported. The description is the only text the error carries; the
// user sees it in a toast.
struct TransferError {
    enum class Kind { TooNew, Unreadable, NotAnExport, Empty, SessionActive };

    Kind kind = Kind::NotAnExport;
    qint64 version = 0; // the file's format version, for TooNew only

    static TransferError tooNew(qint64 version) { return {Kind::TooNew, version}; }
    static TransferError unreadable() { return {Kind::Unreadable, 0}; }
    static TransferError notAnExport() { return {Kind::NotAnExport, 0}; }
    static TransferError empty() { return {Kind::Empty, 0}; }
    // An import while a focus session runs could weaken the session; it is refused as a whole.
    static TransferError sessionActive() { return {Kind::SessionActive, 0}; }

    QString description() const;

    bool operator==(const TransferError&) const = default;
};

} // namespace tolvane
