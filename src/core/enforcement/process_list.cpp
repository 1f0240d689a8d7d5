/*
 * Parses process table text into entries and matches entries against watched names. Matcher
 * prepares the names once as hash tables of lower-cased forms, each leading to an index in the
 * list; firstMatch looks up the parts of an entry there and keeps the lowest index. The functions
 * for a single name build a Matcher of one, so they follow the same rules.
 */
#include "enforcement/process_list.h"

#include "base/text.h"

namespace tolvane::ProcessList {
namespace {

// The text without its last extension; a name that is nothing but an extension keeps it.
QString withoutExtension(const QString& text)
{
    const qsizetype dot = text.lastIndexOf(u'.');
    return dot > 0 ? text.left(dot) : text;
}

// The kernel keeps this many bytes of a process's name.
constexpr qsizetype taskNameBytes = 15;

bool mayBeCut(const QString& taskName)
{
    // A shorter name was not cut and has to match in full; one of exactly 15 bytes may be whole or
    // cut.
    return taskName.toUtf8().size() >= taskNameBytes;
}

QString cut(const QString& text)
{
    // The text must have at least 15 bytes, as first requires; the constructor checks this before
    // it calls.
    return QString::fromUtf8(text.toUtf8().first(taskNameBytes));
}

void consider(std::optional<qsizetype>& first, const QHash<QString, qsizetype>& forms, const QString& form)
{
    // Keeps the smaller index, so the order in which an entry's parts are checked does not affect
    // the result.
    const auto found = forms.constFind(form);
    if (found != forms.constEnd() && (!first || *found < *first))
        first = *found;
}

std::optional<qint64> decimalPid(QStringView text)
{
    // Eighteen digits always fit in a qint64, so the sum below cannot overflow.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

std::vector<ProcessEntry> parse(const QString& text)
{
    std::vector<ProcessEntry> entries;
    for (QStringView rawLine : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringView line = trimSpacesAndTabs(rawLine);
        const qsizetype space = line.indexOf(u' ');
        if (space < 0)
            continue;
        // "  412 /bin/sh -c x" gives pid 412 and the command "/bin/sh -c x"; a heading such as
        // "PID COMMAND" fails here, as letters are no digits.
        const std::optional<qint64> pid = decimalPid(line.left(space));
        if (!pid)
            continue;
        const QStringView command = trimSpacesAndTabs(line.mid(space + 1));
        if (command.isEmpty())
            continue;
        entries.push_back({*pid, command.toString(), 0});
    }
    return entries;
}

bool matches(const ProcessEntry& entry, const QString& name)
{
    return Matcher({name}).firstMatch(entry).has_value();
}

std::vector<ProcessEntry> matching(const std::vector<ProcessEntry>& entries, const QString& name)
{
    const Matcher matcher({name});
    std::vector<ProcessEntry> result;
    for (const ProcessEntry& entry : entries) {
        if (matcher.firstMatch(entry))
            result.push_back(entry);
    }
    return result;
}

Matcher::Matcher(const QStringList& names)
{
    for (qsizetype index = 0; index < names.size(); ++index) {
        // Blank names are skipped but still counted, so an index always refers to the caller's own
        // list.
        const QString name = trimSpacesAndTabs(names[index]).toLower();
        if (name.isEmpty())
            continue;
        add(m_names, name, index);
        add(m_stripped, withoutExtension(name), index);
        for (const QString& form : {name, withoutExtension(name)}) {
            // "verylongprogramname" is stored as "verylongprogram". A form of 15 bytes or fewer is
            // never cut by the kernel, so the other tables cover it.
            if (form.toUtf8().size() > taskNameBytes)
                add(m_cut, cut(form), index);
        }
    }
}

void Matcher::add(QHash<QString, qsizetype>& forms, const QString& form, qsizetype index)
{
    // The earlier name wins.
    forms.insert(form, forms.value(form, index));
}

std::optional<qsizetype> Matcher::firstMatch(const ProcessEntry& entry) const
{
    if (m_names.isEmpty())
        return std::nullopt;
    std::optional<qsizetype> first;
    auto check = [&](const QString& part) {
        const QString lowered = part.toLower();
        consider(first, m_names, lowered);
        consider(first, m_stripped, lowered);
        // The stripped part is tried against the full names alone: a watched "run.sh" catches
        // "run", and a watched "run" catches "run.sh", but "run.sh" does not catch "run.py".
        const QString stripped = withoutExtension(lowered);
        if (stripped != lowered)
            consider(first, m_names, stripped);
    };
    check(entry.executable());
    for (const QString* name : {&entry.file, &entry.script, &entry.scriptFile, &entry.taskName}) {
        if (!name->isEmpty())
            check(*name);
    }
    // Only the kernel's name is tried against the cut forms; a file or script name that merely
    // equals the start of a watched name does not match.
    if (!entry.taskName.isEmpty() && mayBeCut(entry.taskName))
        consider(first, m_cut, entry.taskName.toLower());
    // Of the folders only application bundles count: a rule such as "lib" or "share" must not catch every
    // program that lives in a folder of that name.
    for (const QString& folder : entry.executableFolders()) {
        if (folder.endsWith(QStringLiteral(".app"), Qt::CaseInsensitive))
            check(folder);
    }
    return first;
}

} // namespace tolvane::ProcessList
