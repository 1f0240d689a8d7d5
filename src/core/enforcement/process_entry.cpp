/*
 * Works out an executable's name and folders from a process entry. A known program name is used
 * whole; otherwise the path is cut from the command line, where a bundle's path may hold spaces
 * and any other path ends at the first space.
 */
#include "enforcement/process_entry.h"

#include "base/text.h"

namespace tolvane {
namespace {

const QString& bundleExecutableFolder()
{
    static const QString folder = QStringLiteral(".app/Contents/MacOS/");
    return folder;
}

QString lastPathComponent(const QString& path)
{
    const QStringList components = path.split(u'/', Qt::SkipEmptyParts);
    return components.isEmpty() ? path : components.last();
}

} // namespace

QString ProcessEntry::executablePath(const QString& command)
{
    const QString text = trimSpacesAndTabs(command);
    if (text.isEmpty())
        return {};
    const qsizetype bundle = text.indexOf(bundleExecutableFolder());
    if (bundle >= 0) {
        const QString inside = text.mid(bundle + bundleExecutableFolder().size());
        const qsizetype space = inside.indexOf(u' ');
        if (space < 0)
            return inside;
        // What follows the first space decides: "Mail -x" gives "Mail", because an option or a
        // path starts there, while "My App" is kept whole as a name with a space.
        const QStringView rest = QStringView(inside).mid(space + 1);
        if (rest.startsWith(u'-') || rest.startsWith(u'/'))
            return inside.left(space);
        return inside;
    }
    const qsizetype space = text.indexOf(u' ');
    return space < 0 ? text : text.left(space);
}

QString ProcessEntry::executable() const
{
    return lastPathComponent(program ? *program : executablePath(command));
}

QStringList ProcessEntry::executableFolders() const
{
    const QString text = program ? *program : trimSpacesAndTabs(command);
    const qsizetype bundle = text.indexOf(bundleExecutableFolder());
    if (bundle >= 0) {
        // The bundle's path may hold spaces; it ends where the executable's folder inside it ends.
        return text.left(bundle + bundleExecutableFolder().size()).split(u'/', Qt::SkipEmptyParts);
    }
    // The last component is the executable itself and is dropped: "/usr/lib/firefox/firefox -x"
    // gives usr, lib and firefox.
    QStringList components = (program ? text : executablePath(text)).split(u'/', Qt::SkipEmptyParts);
    if (!components.isEmpty())
        components.removeLast();
    components.removeIf([](const QString& folder) { return folder == u"." || folder == u".."; });
    return components;
}

} // namespace tolvane
