#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QDBusConnection>
#include <QString>
#include <QStringList>

namespace tolvane::test {

// One object of the accessibility tree: its owner on the accessibility bus and its path.
struct Accessible {
    QString service;
    QString path;
    bool operator==(const Accessible&) const = default;
};

// A focus move or a text event of an object, as a screen reader receives them.
struct TextEvent {
    enum Kind { Focus, CaretMoved, Inserted, Removed, SelectionChanged };
    Kind kind;
    Accessible object;
    QString text; // what was inserted or removed
};

// A change of an object's checked state, as a screen reader hears it ("checked", "selected").
struct CheckedChange {
    Accessible object;
    bool checked;
};

class AtspiEventSink;

// Reads and drives the accessibility tree over the AT-SPI bus, as a screen reader does.
class AtspiClient {
public:
    // Asks the session bus for the accessibility bus (starting it when needed) and connects to it.
    explicit AtspiClient(const QString& sessionBusAddress);
    ~AtspiClient();

    bool connected() const { return m_bus.isConnected(); }
    QString error() const { return m_error; }

    // The application root registered by the process with this id, if any.
    std::optional<Accessible> application(qint64 pid) const;
    std::vector<Accessible> children(const Accessible& node) const;
    QString name(const Accessible& node) const;
    // What a screen reader says of the object after its name and role.
    QString description(const Accessible& node) const;
    QString roleName(const Accessible& node) const;
    // Whether the node's state set holds the AT-SPI state with this number.
    bool hasState(const Accessible& node, int state) const;
    QStringList actions(const Accessible& node) const;
    bool doAction(const Accessible& node, const QString& action) const;
    // Asks every application for the events a screen reader follows (focus moves, objects becoming shown,
    // caret moves, selection and text changes) and records them as the event loop delivers them.
    bool watchEvents();
    // Asks for every change of objects' names, states, texts and children as well (as Orca does) and counts
    // those Orca queues (all but objects becoming shown or hidden): a screen reader that gets too many at
    // once drops what it was about to say.
    bool watchObjectEvents();
    int objectEvents() const;
    // The run of alike text around `offset` of a text object (start, end), as a screen reader splits what it
    // speaks by; and the text from `start` to `end` (-1: to the end).
    std::optional<std::pair<int, int>> attributeRun(const Accessible& node, int offset) const;
    QString text(const Accessible& node, int start = 0, int end = -1) const;
    // The first selected run of a text (start, end), none without one; and how many characters it holds.
    std::optional<std::pair<int, int>> selection(const Accessible& node) const;
    int characterCount(const Accessible& node) const;
    // How many event listeners (screen readers, this client) the registry knows.
    int registeredEvents() const;
    // The object the last focus event named, and how many focus events came so far.
    std::optional<Accessible> focused() const;
    int focusMoves() const;
    // The objects that became shown, oldest first.
    std::vector<Accessible> shown() const;
    // The checked states that changed, oldest first.
    std::vector<CheckedChange> checkedChanges() const;
    // Focus moves, caret moves and text changes, in the order they came.
    std::vector<TextEvent> textEvents() const;
    // The parent of a node, if it has one.
    std::optional<Accessible> parent(const Accessible& node) const;
    // Depth first below `root` (root excluded), at most `limit` nodes.
    std::vector<Accessible> find(const Accessible& root, const std::function<bool(const Accessible&)>& match,
                                 int limit = 2000) const;

    static constexpr int stateChecked = 4;
    static constexpr int stateEnabled = 8;
    static constexpr int stateFocused = 12;
    static constexpr int stateShowing = 25;
    static constexpr int stateVisible = 30;

private:
    // A text property of the object's accessible interface.
    QString textProperty(const Accessible& node, const QString& property) const;
    // Asks the registry to have applications send these events; false (and the error kept) if it refused.
    bool registerEvents(std::initializer_list<const char*> events);

    QDBusConnection m_bus;
    QString m_error;
    std::unique_ptr<AtspiEventSink> m_events;
};

} // namespace tolvane::test
