#include "model/state_file.h"

#include "base/atomic_file.h"
#include "base/broken_file.h"
#include "base/json_writer.h"
#include "base/keyed_reader.h"
#include "log/kept_aside.h"
#include "log/log.h"
#include "platform/data_file.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace tolvane::StateFile {
namespace {

// `reason` says why it could not be used, for the log.
void keepAside(const QString& path, const QString& reason, Log& log, const QDateTime& now)
{
    keepBrokenFileAside(path, QStringLiteral("the app state"), QStringLiteral("starting from the first-run state"),
                        reason, &log, now);
}

void keepCopy(const QString& path, Log& log, const QDateTime& now)
{
    if (const auto kept = copyBrokenFileAside(path, now))
        log.warn(QStringLiteral("parts of the app state could not be read and were reset"),
                 QStringLiteral("the original file was kept as %1").arg(*kept));
    else
        log.error(QStringLiteral("parts of the app state could not be read and the file could not be kept"), path);
}

constexpr JsonStyle stateFileStyle{.pretty = true, .escapeSlash = true};

// Records never write a password. A legacy clear-text one whose conversion into a hash failed stays in
// the state file, where it was read, until a later start converts it.
QJsonValue stateSettingsJson(const Settings& settings)
{
    QJsonObject json = settings.toJson();
    if (!settings.unlockPassword.isEmpty())
        json.insert(QStringLiteral("unlockPassword"), settings.unlockPassword);
    return json;
}

const auto stateMemberJson = [](const auto& value) { return toJsonValue(value); };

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
    json.insert(QStringLiteral("settings"), stateSettingsJson(state.settings));
    return writeJson(json, stateFileStyle);
}

template <class T, class ToJson>
const QByteArray& Encoder::textOf(Member<T>& member, const T& value, ToJson toJson)
{
    if (!member.value || !(*member.value == value)) {
        member.text = writeJsonNested(toJson(value), stateFileStyle, 1);
        member.value = value;
    }
    return member.text;
}

QByteArray Encoder::encode(const AppState& state)
{
    // The members of AppState::toJson, each with the text it encodes to.
    return writeJsonObject(
        {
            {QStringLiteral("theme"), textOf(m_theme, state.theme, stateMemberJson)},
            {QStringLiteral("view"), textOf(m_view, state.view, stateMemberJson)},
            {QStringLiteral("settings"), textOf(m_settings, state.settings, stateSettingsJson)},
            {QStringLiteral("focusConfig"), textOf(m_focusConfig, state.focusConfig, stateMemberJson)},
            {QStringLiteral("themes"), textOf(m_themes, state.themes, stateMemberJson)},
            {QStringLiteral("focusSchedules"), textOf(m_focusSchedules, state.focusSchedules, stateMemberJson)},
            {QStringLiteral("focusSession"), textOf(m_focusSession, state.focusSession, stateMemberJson)},
            {QStringLiteral("blocklist"), textOf(m_blocklist, state.blocklist, stateMemberJson)},
            {QStringLiteral("stats"), textOf(m_stats, state.stats, stateMemberJson)},
            {QStringLiteral("recentBlocks"), textOf(m_recentBlocks, state.recentBlocks, stateMemberJson)},
        },
        stateFileStyle);
}

DataFile::Contents readBytes(const QString& path)
{
    return DataFile::read(path, maxBytes, DataFile::Links::Refuse);
}

AppState load(const QString& path, Log& log, const QDateTime& now)
{
    const DataFile::Contents contents = readBytes(path);
    if (contents.error == DataFile::ReadError::Missing)
        return AppState::seeded();
    if (contents.error) {
        keepAside(path, contents.detail, log, now);
        return AppState::seeded();
    }
    const FallbackWatch fallbacks;
    if (std::optional<AppState> state = decode(contents.bytes)) {
        if (fallbacks.count() > 0)
            keepCopy(path, log, now);
        return std::move(*state);
    }
    keepAside(path, QStringLiteral("not a JSON object"), log, now);
    return AppState::seeded();
}

std::optional<QString> write(const QString& path, const AppState& state)
{
    return writeFileAtomically(path, encode(state), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::optional<QString> write(const QString& path, const AppState& state, Encoder& encoder)
{
    return writeFileAtomically(path, encoder.encode(state), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::optional<QString> save(const QString& path, const AppState& state, Log& log)
{
    const std::optional<QString> error = write(path, state);
    if (error)
        log.error(QStringLiteral("could not save the app state"), *error);
    return error;
}

} // namespace tolvane::StateFile
