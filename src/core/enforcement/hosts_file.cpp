#include "enforcement/hosts_file.h"

#include "enforcement/privileged_executing.h"
#include "enforcement/utf8_text.h"

#include <QFile>
#include <QSet>

namespace tolvane {
namespace {

struct FileText {
    QString text;
    std::optional<QString> error;
};

// A missing file is empty text; one that exists but cannot be read or decoded is an error.
FileText readForRewrite(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("cannot read %1: %2").arg(path, file.errorString())};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {{}, QStringLiteral("cannot read %1: %2").arg(path, file.errorString())};
    std::optional<QString> text = decodeUtf8Strictly(bytes);
    if (!text)
        return {{}, QStringLiteral("%1 is not UTF-8 text").arg(path)};
    return {*text, std::nullopt};
}

} // namespace

QString HostsFile::defaultPath()
{
    return QStringLiteral("/etc/hosts");
}

QString HostsFile::configuredPath()
{
    const QString configured = qEnvironmentVariable("TOLVANE_HOSTS_FILE");
    return configured.isEmpty() ? defaultPath() : configured;
}

QString HostsFile::marker()
{
    return QStringLiteral("# Radeved Udi");
}

HostsFile::HostsFile(QString path)
    : m_path(std::move(path))
{
}

QString HostsFile::read() const
{
    FileText contents = readForRewrite(m_path);
    return contents.error ? QString() : contents.text;
}

QStringList HostsFile::blockedHosts() const
{
    return blockedHosts(read());
}

bool HostsFile::entriesIntact(const QStringList& names) const
{
    return entriesIntact(names, read());
}

std::optional<HostsFileError> HostsFile::applyDirect(const QStringList& hosts, PrivilegedExecuting& shell) const
{
    const FileText current = readForRewrite(m_path);
    if (current.error)
        return HostsFileError::writeFailed(*current.error);
    if (std::optional<HostsFileError> error = shell.writeFile(m_path, render(current.text, hosts)))
        return error;
    flushDNS(shell);
    return std::nullopt;
}

QStringList HostsFile::blockedHosts(const QString& text)
{
    const QString mark = marker();
    QStringList hosts;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (!line.contains(mark))
            continue;
        const auto pieces = line.split(u' ', Qt::SkipEmptyParts);
        if (pieces.size() >= 2)
            hosts.append(pieces[1].toString());
    }
    return hosts;
}

bool HostsFile::entriesIntact(const QStringList& names, const QString& text)
{
    const QStringList present = blockedHosts(text);
    const QSet<QString> marked(present.begin(), present.end());
    for (const QString& name : names) {
        if (!marked.contains(name))
            return false;
    }
    return true;
}

QStringList HostsFile::hostsForDomain(const QString& domain)
{
    const QString name = trimSpacesAndTabs(domain).toLower();
    if (name.isEmpty())
        return {};
    if (name.startsWith(QStringLiteral("www.")))
        return {name};
    return {name, QStringLiteral("www.") + name};
}

QString HostsFile::render(const QString& existing, const QStringList& hosts)
{
    const QString mark = marker();
    QList<QStringView> kept;
    for (QStringView line : QStringView(existing).split(u'\n')) {
        if (!line.contains(mark))
            kept.append(line);
    }
    while (!kept.isEmpty() && trimSpacesAndTabs(kept.last().toString()).isEmpty())
        kept.removeLast();

    QString text;
    qsizetype size = 0;
    for (QStringView line : kept)
        size += line.size() + 1;
    text.reserve(size + hosts.size() * (mark.size() + 32));
    for (QStringView line : kept) {
        text.append(line);
        text.append(u'\n');
    }
    for (const QString& host : hosts) {
        text.append(QStringLiteral("127.0.0.1 "));
        text.append(host);
        text.append(u' ');
        text.append(mark);
        text.append(u'\n');
    }
    return text;
}

std::optional<HostsFileError> HostsFile::apply(const QStringList& hosts, PrivilegedExecuting& shell)
{
    return shell.applyHosts(hosts);
}

std::optional<HostsFileError> HostsFile::clear(PrivilegedExecuting& shell)
{
    return apply({}, shell);
}

void HostsFile::flushDNS(PrivilegedExecuting& shell)
{
    if (const std::optional<QString> command = shell.dnsFlushCommand())
        shell.run(*command);
}

} // namespace tolvane
