/*
 * Describes a failed helper call as a kind and a text, with one factory per kind; the factories
 * fill the text for Unreachable and Refused alone.
 */
#pragma once

#include <QString>

namespace tolvane {

// The failure of one call to the helper daemon.
struct HelperError {
    enum class Kind { Unreachable, Refused, NotInstalled, TimedOut };

    Kind kind = Kind::NotInstalled;
    QString message;

    static HelperError unreachable(QString message) { return {Kind::Unreachable, std::move(message)}; }
    static HelperError refused(QString message) { return {Kind::Refused, std::move(message)}; }
    static HelperError notInstalled() { return {Kind::NotInstalled, {}}; }
    static HelperError timedOut() { return {Kind::TimedOut, {}}; }

    QString description() const;

    // Compares the message too, so two refusals with different texts are unequal.
    bool operator==(const HelperError&) const = default;
};

} // namespace tolvane
