#include "model/state_file.h"

#include "base/atomic_file.h"
#include "base/broken_file.h"
#include "base/json_writer.h"
#include "base/keyed_reader.h"
#include "log/log.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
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

void keepAside(const QString& path, Log& log, const QDateTime& now)
{
    if (const auto kept = moveBrokenFileAside(path, now))
        log.warn(QStringLiteral("the app state could not be read; starting from the first-run state"),
                 QStringLiteral("the unreadable file was kept as %1").arg(*kept));
    else
        log.error(QStringLiteral("the app state could not be read and could not be moved aside"), path);
}

void keepCopy(const QString& path, Log& log, const QDateTime& now)
{
    if (const auto kept = copyBrokenFileAside(path, now))
        log.warn(QStringLiteral("parts of the app state could not be read and were reset"),
                 QStringLiteral("the original file was kept as %1").arg(*kept));
    else
        log.error(QStringLiteral("parts of the app state could not be read and the file could not be kept"), path);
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
    QJsonObject json = state.toJson();
    // Records never write a password. A legacy clear-text one whose conversion into a hash failed stays in
    // the state file, where it was read, until a later start converts it.
    if (!state.settings.unlockPassword.isEmpty()) {
        QJsonObject settings = json.value(QStringLiteral("settings")).toObject();
        settings.insert(QStringLiteral("unlockPassword"), state.settings.unlockPassword);
        json.insert(QStringLiteral("settings"), settings);
    }
    return writeJson(json, JsonStyle{.pretty = true, .escapeSlash = true});
}

AppState load(const QString& path, Log& log, const QDateTime& now)
{
    QByteArray bytes;
    switch (readAll(path, bytes)) {
    case ReadResult::Missing:
        return AppState::seeded();
    case ReadResult::Unusable:
        keepAside(path, log, now);
        return AppState::seeded();
    case ReadResult::Read:
        break;
    }
    const FallbackWatch fallbacks;
    if (std::optional<AppState> state = decode(bytes)) {
        if (fallbacks.count() > 0)
            keepCopy(path, log, now);
        return std::move(*state);
    }
    keepAside(path, log, now);
    return AppState::seeded();
}

std::optional<QString> write(const QString& path, const AppState& state)
{
    return writeFileAtomically(path, encode(state), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::optional<QString> save(const QString& path, const AppState& state, Log& log)
{
    const std::optional<QString> error = write(path, state);
    if (error)
        log.error(QStringLiteral("could not save the app state"), *error);
    return error;
}

} // namespace tolvane::StateFile
