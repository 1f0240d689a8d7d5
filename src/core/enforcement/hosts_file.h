#pragma once

#include "base/size_limits.h"
#include "enforcement/hosts_file_error.h"

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tolvane {

class PrivilegedExecuting;

// The marked block lines of one hosts file, each mapping one host name to the loopback address. This is
// the only definition of the file format; the application and the helper daemon share it.
//
// Every line that is not marked is kept in its order, byte for byte whatever its encoding, blank lines
// included (a last line without a line feed gets one). The marked lines follow all unmarked lines, two per
// host: "127.0.0.1 <host> <host>. <marker>" and the same for "::1". The alias answers the fully qualified
// name, which the resolver compares as written, and the IPv6 line a lookup of that family alone. Only the
// marked lines are ever parsed.
class HostsFile {
public:
    // The most names, and characters of names, a block holds: no way of writing a longer list is tried.
    static constexpr qsizetype maxHosts = SizeLimits::blockedHosts;
    static constexpr qint64 maxHostCharacters = SizeLimits::blockedHostCharacters;

    static QString defaultPath();
    // TOLVANE_HOSTS_FILE when set and not empty, else the system's hosts file.
    static QString configuredPath();
    // Any line containing this text is a marked line.
    static QString marker();

    explicit HostsFile(QString path);
    const QString& path() const { return m_path; }

    // The file's bytes; none when it cannot be read.
    QByteArray read() const;
    QStringList blockedHosts() const;
    // The blocked hosts, when every marked line is part of a name's pair as this build writes them; none
    // when a line is cut short or unpaired (by hand, or as an older build wrote them), which a rewrite mends.
    std::optional<QStringList> wholeBlock() const;
    bool entriesIntact(const QStringList& names) const;
    // Whether the file can be read and its marked lines are those a write of these hosts gives, whole.
    bool holdsBlock(const QStringList& hosts) const;
    // Renders the file with these hosts, writes it through the executor and flushes the DNS cache. A file
    // that exists but cannot be read is never rewritten: rendering it from nothing would drop every line
    // of the system's and the user's. Nor is a file that is a mount point, which only a rename could
    // replace whole.
    std::optional<HostsFileError> applyDirect(const QStringList& hosts, PrivilegedExecuting& shell) const;

    // The host names of the marked IPv4 lines whose IPv6 line stands beside them, both with the name's
    // fully qualified alias, in file order, duplicates kept. A name with a line missing or cut short (as an
    // older build wrote them) is not blocked in full and not listed.
    static QStringList blockedHosts(const QByteArray& text);
    // Whether every name is listed by blockedHosts (exact comparison).
    static bool entriesIntact(const QStringList& names, const QByteArray& text);
    // The names to block for one domain (HostsNames::forDomain): the name and, unless it begins with "www.",
    // is a top-level label or an address, its "www." form.
    static QStringList hostsForDomain(const QString& domain);
    // The new file text: the unmarked lines of `existing`, then each host's two marked lines, in order.
    static QByteArray render(QByteArray existing, const QStringList& hosts);
    // Whether the names stay within maxHosts and maxHostCharacters.
    static bool withinLimits(const QStringList& hosts);
    // Writes the block through the executor's own way (which may be the helper daemon); a list beyond the
    // limits is refused before anything is asked of the executor.
    static std::optional<HostsFileError> apply(const QStringList& hosts, PrivilegedExecuting& shell);
    // Removes every marked line.
    static std::optional<HostsFileError> clear(PrivilegedExecuting& shell);
    // Never fails: a failed flush does not undo a written file.
    static void flushDNS(PrivilegedExecuting& shell);

private:
    struct Block {
        QStringList hosts;
        bool whole = true;
    };
    static Block parseBlock(const QByteArray& text);

    QString m_path;
};

} // namespace tolvane
