#include "enforcement/hosts_file.h"

#include "base/text.h"
#include "enforcement/privileged_executing.h"
#include "model/domain_name.h"
#include "model/hosts_names.h"
#include "platform/file_status.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include <QFile>
#include <QSet>

namespace tolvane {

namespace {

struct FileBytes {
    QByteArray bytes;
    std::optional<QString> error;
};

// A missing file is empty; one that exists but cannot be read is an error.
FileBytes readForRewrite(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("cannot read %1: %2").arg(path, file.errorString())};
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {{}, QStringLiteral("cannot read %1: %2").arg(path, file.errorString())};
    return {std::move(bytes), std::nullopt};
}

// Any line that holds the marker anywhere is ours.
bool isMarked(QByteArrayView line, std::string_view mark)
{
    return std::string_view(line.data(), size_t(line.size())).find(mark) != std::string_view::npos;
}

// Calls `visit` with each line of the text, split at line feeds, the last one after the final line feed
// included (empty when the text ends with one).
template <typename Visit>
void forEachLine(QByteArrayView text, Visit visit)
{
    qsizetype begin = 0;
    for (;;) {
        const qsizetype end = text.indexOf('\n', begin);
        if (end < 0) {
            visit(text.sliced(begin));
            return;
        }
        visit(text.sliced(begin, end - begin));
        begin = end + 1;
    }
}

constexpr QByteArrayView ipv4Loopback("127.0.0.1");
constexpr QByteArrayView ipv6Loopback("::1");

// The first three pieces of a line between spaces (empty pieces do not count): the address, the name and
// its alias.
struct LinePieces {
    QByteArrayView address;
    QByteArrayView name;
    QByteArrayView alias;
};

std::optional<LinePieces> piecesOf(QByteArrayView line)
{
    QByteArrayView found[3];
    int count = 0;
    qsizetype begin = 0;
    while (begin < line.size() && count < 3) {
        const qsizetype space = line.indexOf(' ', begin);
        const qsizetype end = space < 0 ? line.size() : space;
        if (end > begin)
            found[count++] = line.sliced(begin, end - begin);
        begin = end + 1;
    }
    if (count < 3)
        return std::nullopt;
    return LinePieces{found[0], found[1], found[2]};
}

// The bytes a name takes in the file.
qsizetype nameSize(const QString& host)
{
    return DomainName::isAscii(host) ? host.size() : host.toUtf8().size();
}

// Writes into room already made, with no check of size on every piece: a block of 100,000 rules is
// hundreds of thousands of lines.
class BlockWriter {
public:
    explicit BlockWriter(char* at)
        : m_at(at)
    {
    }
    void put(QByteArrayView bytes)
    {
        std::memcpy(m_at, bytes.data(), size_t(bytes.size()));
        m_at += bytes.size();
    }
    void put(char c) { *m_at++ = c; }
    const char* at() const { return m_at; }
    // Host names are ASCII once validated; copying them needs no conversion.
    void putName(const QString& host)
    {
        if (!DomainName::isAscii(host)) {
            put(host.toUtf8());
            return;
        }
        m_at = std::transform(host.begin(), host.end(), m_at, [](QChar c) { return char(c.unicode()); });
    }

private:
    char* m_at;
};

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

QByteArray HostsFile::read() const
{
    FileBytes contents = readForRewrite(m_path);
    return contents.error ? QByteArray() : std::move(contents.bytes);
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
    FileBytes current = readForRewrite(m_path);
    if (current.error)
        return HostsFileError::writeFailed(*current.error);
    // A bind-mounted file (as containers set up) cannot be renamed over, and a write in place could
    // leave it cut short; the user is told why rather than asked for a password that cannot help.
    if (FileStatus::isMountPoint(m_path))
        return HostsFileError::writeFailed(
            QStringLiteral("%1 is a mount point and cannot be replaced").arg(m_path),
            QStringLiteral("无法写入 %1：它是单独挂载的文件（容器中常见），不能被整体替换").arg(m_path));
    if (FileStatus::isUnreplaceable(m_path))
        return HostsFileError::writeFailed(
            QStringLiteral("%1 is immutable or append-only and cannot be replaced").arg(m_path),
            QStringLiteral("无法写入 %1：它带有不可更改的属性（chattr +i 或 +a），不能被整体替换").arg(m_path));
    if (std::optional<HostsFileError> error = shell.writeFile(m_path, render(std::move(current.bytes), hosts)))
        return error;
    flushDNS(shell);
    return std::nullopt;
}

HostsFile::Block HostsFile::parseBlock(const QByteArray& text)
{
    const QByteArray mark = marker().toUtf8();
    const std::string_view markView(mark.constData(), size_t(mark.size()));
    // A name is blocked where both its lines stand whole: the loopback address of either family, the name
    // and its fully qualified form.
    QList<QByteArrayView> loopback;
    QSet<QByteArrayView> ipv6;
    // IPv4 lines less IPv6 lines, by name: zero for every name of a block this build wrote.
    QHash<QByteArrayView, qsizetype> balance;
    bool whole = true;
    forEachLine(text, [&](QByteArrayView line) {
        if (!isMarked(line, markView))
            return;
        const std::optional<LinePieces> pieces = piecesOf(line);
        if (!pieces || pieces->alias.size() != pieces->name.size() + 1 || !pieces->alias.startsWith(pieces->name) ||
            !pieces->alias.endsWith('.')) {
            whole = false;
            return;
        }
        if (pieces->address == ipv4Loopback) {
            loopback.append(pieces->name);
            ++balance[pieces->name];
        } else if (pieces->address == ipv6Loopback) {
            ipv6.insert(pieces->name);
            --balance[pieces->name];
        } else {
            whole = false;
        }
    });
    Block block;
    block.hosts.reserve(loopback.size());
    for (QByteArrayView name : loopback) {
        if (ipv6.contains(name))
            block.hosts.append(QString::fromUtf8(name));
    }
    for (auto it = balance.cbegin(); it != balance.cend(); ++it)
        whole = whole && it.value() == 0;
    block.whole = whole;
    return block;
}

QStringList HostsFile::blockedHosts(const QByteArray& text)
{
    return parseBlock(text).hosts;
}

std::optional<QStringList> HostsFile::wholeBlock() const
{
    Block block = parseBlock(read());
    if (!block.whole)
        return std::nullopt;
    return std::move(block.hosts);
}

bool HostsFile::holdsBlock(const QStringList& hosts) const
{
    const FileBytes contents = readForRewrite(m_path);
    if (contents.error)
        return false;
    const Block block = parseBlock(contents.bytes);
    return block.whole && block.hosts == hosts;
}

bool HostsFile::entriesIntact(const QStringList& names, const QByteArray& text)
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
    return HostsNames::forDomain(domain);
}

QByteArray HostsFile::render(QByteArray existing, const QStringList& hosts)
{
    const QByteArray mark = marker().toUtf8();
    const std::string_view markView(mark.constData(), size_t(mark.size()));
    // The final line feed ends the last line; no line follows it. Every line is kept, blank ones at the end
    // too: they are the user's as much as any other. They are copied out, so that the old text, often as
    // large as the new block, is let go before the new one is made.
    QByteArray kept;
    {
        QByteArrayView lines(existing);
        if (lines.endsWith('\n'))
            lines.chop(1);
        QList<QByteArrayView> keptLines;
        qsizetype keptSize = 0;
        if (!existing.isEmpty()) {
            forEachLine(lines, [&](QByteArrayView line) {
                if (!isMarked(line, markView)) {
                    keptLines.append(line);
                    keptSize += line.size() + 1;
                }
            });
        }
        kept.reserve(keptSize);
        for (QByteArrayView line : keptLines) {
            kept.append(line);
            kept.append('\n');
        }
    }
    existing = QByteArray();

    // Sized whole: a list of 100,000 rules makes tens of megabytes, which growing would copy.
    constexpr QByteArrayView addresses[] = {ipv4Loopback, ipv6Loopback};
    constexpr QByteArrayView finalDot(". ");
    qsizetype size = kept.size();
    for (const QString& host : hosts) {
        // After each address: a space, the name, a space, the name with its dot and a space, the mark, a line
        // feed.
        const qsizetype rest = 1 + 2 * nameSize(host) + 1 + finalDot.size() + mark.size() + 1;
        size += ipv4Loopback.size() + ipv6Loopback.size() + 2 * rest;
    }
    QByteArray text(size, Qt::Uninitialized);
    BlockWriter writer(text.data());
    writer.put(kept);
    kept = QByteArray();
    for (const QString& host : hosts) {
        for (QByteArrayView address : addresses) {
            writer.put(address);
            writer.put(' ');
            writer.putName(host);
            writer.put(' ');
            writer.putName(host);
            writer.put(finalDot);
            writer.put(mark);
            writer.put('\n');
        }
    }
    Q_ASSERT(writer.at() == text.constData() + text.size());
    return text;
}

bool HostsFile::withinLimits(const QStringList& hosts)
{
    if (hosts.size() > maxHosts)
        return false;
    qint64 characters = 0;
    for (const QString& host : hosts)
        characters += host.size();
    return characters <= maxHostCharacters;
}

std::optional<HostsFileError> HostsFile::apply(const QStringList& hosts, PrivilegedExecuting& shell)
{
    // Before a way of writing is chosen: with the helper refusing such a list, every synchronisation would
    // ask for a password instead.
    if (!withinLimits(hosts))
        return HostsFileError::writeFailed(QStringLiteral("%1 hosts are more than a block holds").arg(hosts.size()),
                                           QStringLiteral("网站规则过多，无法写入 %1").arg(shell.hostsPath()));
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
