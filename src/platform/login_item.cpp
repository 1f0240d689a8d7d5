/*
 * Turns launch at login on and off by writing a desktop entry, and judges the state by reading
 * that file back. isEnabled, set and sync all ask isInstalled first, so a program run from another
 * layout neither reads nor writes an entry. isEnabled compares the entry's Exec value with what
 * quotedExec gives for this executable, the same text writeEntry puts there. set writes when the
 * state differs and then checks the result, while sync just reports a difference.
 */
#include "platform/login_item.h"

#include "platform/app_paths.h"
#include "platform/executable_location.h"
#include "platform/file_replace.h"
#include "platform/private_directory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tolvane {
namespace {

QString defaultConfigHome()
{
    // A relative XDG_CONFIG_HOME is ignored like an empty one, so the entry's place never depends
    // on the working directory.
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return configured;
    return QDir::homePath() + QStringLiteral("/.config");
}

// Quoted as the desktop entry rules ask, so a path with blanks or "$" stays one argument.
QString quotedExec(const QString& path)
{
    QString escaped;
    // Two levels: the quoting of the argument escapes each of these with a backslash, and the string
    // value escapes every backslash again, so one backslash of the path becomes four.
    for (const QChar c : path) {
        // "/opt/a$b" comes out as "/opt/a\\$b" inside the quotes, with two backslashes, and "100%"
        // as "100%%", since a single percent sign starts a field code.
        if (c == u'\\')
            escaped += QStringLiteral("\\\\\\\\");
        else if (c == u'"' || c == u'`' || c == u'$')
            escaped += QStringLiteral("\\\\") + c;
        else
            escaped += c == u'%' ? QStringLiteral("%%") : QString(c);
    }
    return u'"' + escaped + u'"';
}

struct Entry {
    QString exec;
    bool hidden = false;
    bool switchedOff = false;
};

std::optional<Entry> readEntry(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    Entry entry;
    bool inMainGroup = false;
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            // Any other group header ends the main group, so the Exec of a desktop action further
            // down is not taken for the entry's own.
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inMainGroup || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // The last Exec or Hidden line wins, but a single "-Autostart-enabled" key set to false
        // switches the entry off, whatever such keys follow.
        if (key == QStringLiteral("Exec"))
            entry.exec = value;
        else if (key == QStringLiteral("Hidden"))
            entry.hidden = value == QStringLiteral("true");
        else if (key.startsWith(QStringLiteral("X-")) && key.endsWith(QStringLiteral("-Autostart-enabled")))
            entry.switchedOff = entry.switchedOff || value == QStringLiteral("false");
    }
    return entry;
}

} // namespace

LoginItem::LoginItem(QString name, QString executable, QString configHome)
    : m_name(std::move(name))
    , m_executable(executable.isEmpty() ? ExecutableLocation::runningExecutable() : std::move(executable))
    , m_configHome(configHome.isEmpty() ? defaultConfigHome() : std::move(configHome))
{
}

QString LoginItem::entryPath() const
{
    return m_configHome + QStringLiteral("/autostart/") + AppPaths::bundleIdentifier() + QStringLiteral(".desktop");
}

bool LoginItem::isInstalled() const
{
    const QFileInfo executable(m_executable);
    if (m_executable.isEmpty() || executable.dir().dirName() != QStringLiteral("bin"))
        return false;
    return QFileInfo(executable.dir().absoluteFilePath(QStringLiteral("../libexec/tolvane"))).isDir();
}

bool LoginItem::isEnabled() const
{
    if (!isInstalled())
        return false;
    const std::optional<Entry> entry = readEntry(entryPath());
    // The raw, still escaped value is compared, so an entry with added arguments or other quoting
    // counts as off, and set(true) then rewrites it.
    return entry && !entry->hidden && !entry->switchedOff && entry->exec == quotedExec(m_executable);
}

bool LoginItem::writeEntry(bool hidden) const
{
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + m_name + QStringLiteral("\nExec=") +
                   quotedExec(m_executable) + QStringLiteral("\nIcon=") + AppPaths::bundleIdentifier() +
                   QStringLiteral("\nTerminal=false\n");
    // Switching off keeps the file and marks it hidden. The text is built anew each time, so a
    // desktop's own switch-off key does not survive switching on again.
    text += hidden ? QStringLiteral("Hidden=true\n") : QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    ensurePrivateDirectory(QFileInfo(entryPath()).absolutePath());
    return !FileReplace::replace(entryPath(), text.toUtf8(), std::nullopt, FileReplace::Links::Follow).has_value();
}

bool LoginItem::set(bool enabled)
{
    if (!isInstalled())
        return false;
    if (enabled != isEnabled() && !writeEntry(!enabled))
        return false;
    // Read back from the file, so success means the entry really says what was wanted.
    return isEnabled() == enabled;
}

std::optional<bool> LoginItem::sync(bool wanted) const
{
    if (!isInstalled())
        return std::nullopt;
    const bool actual = isEnabled();
    return actual != wanted ? std::optional<bool>(actual) : std::nullopt;
}

} // namespace tolvane
