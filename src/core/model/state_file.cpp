#include "model/state_file.h"

#include "base/atomic_file.h"
#include "base/broken_file.h"
#include "base/json_writer.h"
#include "log/log.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

namespace tolvane::StateFile {
namespace {

enum class ReadResult { Missing, Unusable, Read };

ReadResult readAll(const QString& path, QByteArray& bytes)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return ReadResult::Missing;
    if (info.size() > maxBytes)
        return ReadResult::Unusable;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ReadResult::Unusable;
    bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes || file.error() != QFileDevice::NoError)
        return ReadResult::Unusable;
    return ReadResult::Read;
}

void keepAside(const QString& path, Log& log)
{
    if (const auto kept = moveBrokenFileAside(path))
        log.warn(QStringLiteral("the app state could not be read; starting from the first-run state"),
                 QStringLiteral("the unreadable file was kept as %1").arg(*kept));
    else
        log.error(QStringLiteral("the app state could not be read and could not be moved aside"), path);
}

} // namespace

std::optional<AppState> decode(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return AppState::fromJson(document.object());
}

QByteArray encode(const AppState& state)
{
    return writeJson(state.toJson(), JsonStyle{.pretty = true, .escapeSlash = true});
}

AppState load(const QString& path, Log& log)
{
    QByteArray bytes;
    switch (readAll(path, bytes)) {
    case ReadResult::Missing:
        return AppState::seeded();
    case ReadResult::Unusable:
        keepAside(path, log);
        return AppState::seeded();
    case ReadResult::Read:
        break;
    }
    if (std::optional<AppState> state = decode(bytes))
        return std::move(*state);
    keepAside(path, log);
    return AppState::seeded();
}

std::optional<QString> write(const QString& path, const AppState& state)
{
    return writeFileAtomically(path, encode(state));
}

std::optional<QString> save(const QString& path, const AppState& state, Log& log)
{
    const std::optional<QString> error = write(path, state);
    if (error)
        log.error(QStringLiteral("could not save the app state"), *error);
    return error;
}

} // namespace tolvane::StateFile
