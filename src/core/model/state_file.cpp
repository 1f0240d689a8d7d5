/*
 * Loads and saves the app state as one JSON file of limited size. Loading reads the bytes, decodes
 * them and falls back to the seeded state, keeping a copy of a file it could not use in full.
 * Saving asks an Encoder for bytes that fit, then replaces the file atomically. The Encoder
 * remembers the value and text of each member from its last call and encodes again just what
 * differs, so its benefit is lost unless the same Encoder serves successive saves.
 */
#include "model/state_file.h"

#include "base/atomic_file.h"
#include "base/broken_file.h"
#include "base/json_writer.h"
#include "base/keyed_reader.h"
#include "base/keyed_text_writer.h"
#include "log/kept_aside.h"
#include "log/log.h"
#include "platform/data_file.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace tolvane::StateFile {
namespace {

constexpr KeptAsideWording stateFileWording{u"the app state", u"starting from the first-run state"};

// For a file that was decoded with some members reset. The next save overwrites the lost parts, so
// failing to keep a copy is logged as an error, not as a warning.
void keepCopy(const QString& path, Log& log, const QDateTime& now)
{
    if (const auto kept = copyBrokenFileAside(path, now))
        log.warn(QStringLiteral("parts of the app state could not be read and were reset"),
                 QStringLiteral("the original file was kept as %1").arg(*kept));
    else
        log.error(QStringLiteral("parts of the app state could not be read and the file could not be kept"), path);
}

// Both styles escape "/" and differ in whitespace alone, so either form decodes to the same state.
constexpr JsonStyle stateFileStyle{.pretty = true, .escapeSlash = true};
constexpr JsonStyle compactStyle{.pretty = false, .escapeSlash = true};

JsonStyle styleOf(bool pretty)
{
    return pretty ? stateFileStyle : compactStyle;
}

// Inclusive, like the size test in Encoder::fileBytes(): exactly maxBytes still fits.
bool withinCap(const QByteArray& bytes)
{
    return bytes.size() <= maxBytes;
}

// Records never write a password. A legacy clear-text one whose conversion into a hash failed stays in
// the state file, where it was read, until a later start converts it.
QJsonValue stateSettingsJson(const Settings& settings)
{
    QJsonObject json = settings.toJson();
    if (!settings.unlockPassword.isEmpty())
        json.insert(QStringLiteral("unlockPassword"), settings.unlockPassword);
    return json;
}

// A generic lambda, not a function template, so that it can be passed to treeText() as a value and
// still pick the toJsonValue() overload for each member's type.
const auto stateMemberJson = [](const auto& value) { return toJsonValue(value); };

// A member's text from its JSON tree, at the depth of the state's members.
template <class ToJson>
auto treeText(ToJson toJson)
{
    return [toJson](const auto& value, JsonStyle style) { return writeJsonNested(toJson(value), style, 1); };
}

// Written straight to text, as the rules are: a running session changes, and is saved, every second.
QByteArray sessionText(const FocusSession& session, JsonStyle style)
{
    KeyedTextWriter writer(style, 1);
    session.writeMembers(writer);
    return writer.take();
}

} // namespace

std::optional<AppState> decode(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // A root that is an array parses without an error, so the object test is needed too. An empty
    // file also ends here.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return AppState::fromJson(document.object());
}

QByteArray encode(const AppState& state)
{
    QJsonObject json = state.toJson();
    // insert() overwrites an existing key, so the settings from toJson() give way to the version
    // that carries a password still waiting for conversion.
    json.insert(QStringLiteral("settings"), stateSettingsJson(state.settings));
    return writeJson(json, stateFileStyle);
}

// Reuse depends on the value alone; the style is not compared. A Member must therefore be used
// with the same `pretty` each time, or it would hand back text in the other style. The returned
// reference points into the member and shows new text after the next change.
template <class T, class ToText>
const QByteArray& Encoder::textOf(Member<T>& member, const T& value, ToText toText, bool pretty)
{
    if (!member.value || !(*member.value == value)) {
        member.text = toText(value, styleOf(pretty));
        member.value = value;
    }
    return member.text;
}

// Walks the new rules and the old ones forward together, copying the text of rules found again and
// encoding the rest. With old rules A B C and new rules A X C, A matches at 0, X is not found and
// is encoded, and C is found at 2 by searching on from 1.
template <class Rule>
bool Encoder::followRules(RuleList<Rule>& list, const std::vector<Rule>& rules, bool pretty)
{
    // The flag matters for an empty list: a fresh RuleList also has no rules, but its text does
    // not yet hold the empty array.
    if (list.encoded && list.rules == rules)
        return false;
    // A rule is an object in a list of the blocklist, itself a member of the state.
    constexpr int ruleDepth = 3;
    // Rules come and go a few at a time: a rule's old text is looked for this far ahead of the last one used.
    constexpr std::size_t lookAhead = 16;
    const JsonStyle style = styleOf(pretty);
    JsonArrayWriter out(style, ruleDepth - 1, list.text.size() + 1024);
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    spans.reserve(rules.size());
    std::size_t next = 0;
    for (const Rule& rule : rules) {
        std::optional<std::size_t> same;
        // At most 16 old rules are compared for each new one. A rule moved to before `next` is not
        // found and is encoded again, which costs time but does not change the result. When 16 or
        // more adjacent rules are deleted, the search cannot reach past the gap, and the distinct
        // rules after it are encoded again as well.
        for (std::size_t k = next; !same && k < std::min(next + lookAhead, list.rules.size()); ++k) {
            if (list.rules[k] == rule)
                same = k;
        }
        QByteArray fresh;
        QByteArrayView text;
        if (same) {
            // A view into the old list text, which is why list.text is replaced after the loop and
            // not during it.
            text = QByteArrayView(list.text).sliced(list.spans[*same].first, list.spans[*same].second);
            next = *same + 1;
        } else {
            KeyedTextWriter writer(style, ruleDepth);
            rule.writeMembers(writer);
            fresh = writer.take();
            text = fresh;
        }
        // Offset and length of this rule's text within the new list text; the next call slices by
        // them.
        spans.push_back({out.append(text), text.size()});
        // Encoded for the first time, the list's text is about as many times as large as its first rule's.
        if (spans.size() == 1 && list.text.isEmpty())
            out.reserve(text.size() * qsizetype(rules.size()) * 5 / 4 + 1024);
    }
    // Text, rules and spans must be replaced together: spans[i] locates the text of rules[i]
    // inside this very text.
    list.text = out.take();
    list.rules = rules;
    list.spans = std::move(spans);
    list.encoded = true;
    return true;
}

const QByteArray& Encoder::blocklistText(BlocklistMember& member, const Blocklist& blocklist, bool pretty)
{
    // Both calls stand before the test because each also brings its list's text up to date.
    // Written inside the condition, the second would be skipped whenever the first reported a
    // change.
    const bool websites = followRules(member.websites, blocklist.websites, pretty);
    const bool apps = followRules(member.apps, blocklist.apps, pretty);
    if (member.encoded && !websites && !apps && member.groups == blocklist.groups)
        return member.text;
    // The members of Blocklist::toJson.
    member.text = writeJsonObjectNested(
        {
            {QStringLiteral("apps"), member.apps.text},
            {QStringLiteral("groups"), writeJsonNested(toJsonValue(blocklist.groups), styleOf(pretty), 2)},
            {QStringLiteral("websites"), member.websites.text},
        },
        styleOf(pretty), 1);
    member.groups = blocklist.groups;
    member.encoded = true;
    return member.text;
}

std::vector<JsonMemberText> Encoder::memberTexts(const AppState& state, Members& m, bool pretty)
{
    // The members of AppState::toJson.
    std::vector<JsonMemberText> texts{
        {QStringLiteral("theme"), textOf(m.theme, state.theme, treeText(stateMemberJson), pretty)},
        {QStringLiteral("view"), textOf(m.view, state.view, treeText(stateMemberJson), pretty)},
        {QStringLiteral("settings"), textOf(m.settings, state.settings, treeText(stateSettingsJson), pretty)},
        {QStringLiteral("focusConfig"), textOf(m.focusConfig, state.focusConfig, treeText(stateMemberJson), pretty)},
        {QStringLiteral("themes"), textOf(m.themes, state.themes, treeText(stateMemberJson), pretty)},
        {QStringLiteral("focusSchedules"),
         textOf(m.focusSchedules, state.focusSchedules, treeText(stateMemberJson), pretty)},
        {QStringLiteral("focusSession"), textOf(m.focusSession, state.focusSession, sessionText, pretty)},
        {QStringLiteral("blocklist"), blocklistText(m.blocklist, state.blocklist, pretty)},
        {QStringLiteral("stats"), textOf(m.stats, state.stats, treeText(stateMemberJson), pretty)},
        {QStringLiteral("recentBlocks"), textOf(m.recentBlocks, state.recentBlocks, treeText(stateMemberJson), pretty)},
    };
    // An empty list adds no key at all. Its cached text may then be out of date, but textOf()
    // compares the value again before reusing it.
    if (!state.uncountedEnds.empty())
        texts.emplace_back(QStringLiteral("uncountedEnds"),
                           textOf(m.uncountedEnds, state.uncountedEnds, treeText(stateMemberJson), pretty));
    return texts;
}

// Gives the pretty form whatever its size; the limit is applied in fileBytes().
QByteArray Encoder::encode(const AppState& state)
{
    return writeJsonObject(memberTexts(state, m_pretty, true), stateFileStyle);
}

std::optional<QByteArray> Encoder::fileBytes(const AppState& state)
{
    // Indentation can make the pretty form half as large again as the compact one: a state that loads
    // must not be saved into a file the next start refuses. A form too large is measured, not written
    // (a session saves every second).
    for (const bool pretty : {true, false}) {
        // Each form has its own cache, so a state whose size moves back and forth across the limit
        // never mixes text of two styles.
        std::vector<JsonMemberText> members = memberTexts(state, pretty ? m_pretty : m_compact, pretty);
        if (jsonObjectSize(members, styleOf(pretty)) <= maxBytes)
            return writeJsonObject(std::move(members), styleOf(pretty));
    }
    // Even the compact form is too large; write() turns this into the error text.
    return std::nullopt;
}

QString tooLargeText()
{
    return QStringLiteral("the state would take more than %1 bytes, which the next start could not read; "
                          "the previous file stays")
        .arg(maxBytes);
}

DataFile::Contents readBytes(const QString& path)
{
    return DataFile::read(path, maxBytes, DataFile::Links::Refuse);
}

AppState load(const QString& path, Log& log, const QDateTime& now)
{
    const DataFile::Contents contents = readBytes(path);
    // Tested before the general error, since a first start has no file to keep aside and nothing
    // to log.
    if (contents.error == DataFile::ReadError::Missing)
        return AppState::seeded();
    if (contents.error) {
        keepBrokenFileAside(path, stateFileWording, contents.detail, &log, now);
        return AppState::seeded();
    }
    // Must exist before decode() runs: its count, read right after, tells whether members were
    // replaced by their fallbacks.
    const FallbackWatch fallbacks;
    if (std::optional<AppState> state = decode(contents.bytes)) {
        if (fallbacks.count() > 0)
            keepCopy(path, log, now);
        // Without the move, the whole state would be copied out of the optional.
        return std::move(*state);
    }
    keepBrokenFileAside(path, stateFileWording, QStringLiteral("not a JSON object"), &log, now);
    return AppState::seeded();
}

std::optional<QString> writeBytes(const QString& path, const QByteArray& bytes)
{
    // Checked here as well as in fileBytes(), because callers can pass bytes that did not come
    // from an Encoder.
    if (!withinCap(bytes))
        return tooLargeText();
    return writeFileAtomically(path, bytes, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Success carries the staged write and failure the error text, whereas writeBytes() signals
// success by returning no value.
std::variant<FileReplace::Staged, QString> stageBytes(const QString& path, const QByteArray& bytes)
{
    if (!withinCap(bytes))
        return tooLargeText();
    return stageFileAtomically(path, bytes, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::optional<QString> write(const QString& path, const AppState& state)
{
    Encoder encoder;
    return write(path, state, encoder);
}

std::optional<QString> write(const QString& path, const AppState& state, Encoder& encoder)
{
    const std::optional<QByteArray> bytes = encoder.fileBytes(state);
    return bytes ? writeBytes(path, *bytes) : tooLargeText();
}

std::optional<QString> save(const QString& path, const AppState& state, Log& log)
{
    const std::optional<QString> error = write(path, state);
    if (error)
        log.error(QStringLiteral("could not save the app state"), *error);
    return error;
}

} // namespace tolvane::StateFile
