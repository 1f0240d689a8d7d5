#pragma once

#include "enforcement/process_entry.h"

#include <optional>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

namespace tolvane {

// Reading the process table and matching watched names against it.
//
// A watched name matches a process when, compared without regard to case, it equals the executable's
// name (the last component of the name it was started by), the name of the file it runs, the name of the
// script it runs, or the name of an application bundle (a folder ending in ".app") on the executable's
// path, any of them also with its last extension removed, or when the name without its own extension
// equals one of them. Where the file it runs is not known, the kernel's name of the process counts as
// the file's name; that name is cut to 15 bytes, and a cut one matches a watched name that begins with
// it. So "Mail.app" and "Mail" catch /Applications/Mail.app/Contents/MacOS/Mail and the helpers inside
// that bundle, "firefox" catches /usr/lib/firefox/firefox and a link of another name to it, "blockme"
// catches a script blockme.sh started by its path, while "lib" catches no program in a lib folder, and
// nothing matches by the arguments: a rule "mail" leaves an editor opened on "mail-notes.txt" alone.
namespace ProcessList {

// One entry per line holding a decimal pid, a space and a command; the heading line, blank lines and
// lines without a command give none. Leading spaces before a right-aligned pid are accepted.
std::vector<ProcessEntry> parse(const QString& text);

bool matches(const ProcessEntry& entry, const QString& name);
// The entries that match, in table order.
std::vector<ProcessEntry> matching(const std::vector<ProcessEntry>& entries, const QString& name);

// A watch list prepared once for matching many processes.
class Matcher {
public:
    explicit Matcher(const QStringList& names);

    // The index of the first name in the list's order that matches the process, if any.
    std::optional<qsizetype> firstMatch(const ProcessEntry& entry) const;

private:
    void add(QHash<QString, qsizetype>& forms, const QString& form, qsizetype index);

    // Each lower-cased name, and each name without its extension, to the first index it appears at.
    QHash<QString, qsizetype> m_names;
    QHash<QString, qsizetype> m_stripped;
    // The first 15 bytes of each of those forms that is longer, as the kernel cuts a process's name.
    QHash<QString, qsizetype> m_cut;
};

} // namespace ProcessList
} // namespace tolvane
