/*
 * Test-side reader of an accessibility tree over D-Bus: it asks the session bus where the
 * accessibility bus is, connects there, and fetches nodes, properties and text with blocking
 * calls. A node is a pair of service and object path, and the lookups take such a pair and keep no
 * cache. Events take a second path: watchEvents or watchObjectEvents creates a sink object,
 * connects its slots to bus signals and registers the event names, after which the accessors
 * return what the sink has gathered. The slots run from the Qt event loop, so a test has to let
 * that loop run before it reads new events.
 */
#include "atspi_client.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QObject>

namespace tolvane::test {

// Receives the event signals of the accessibility bus.
class AtspiEventSink : public QObject {
    Q_OBJECT
public:
    // One entry per Focus signal in order of arrival, so the last one is the latest focus.
    std::vector<Accessible> focusEvents;
    // Holds only objects that became visible; a change to hidden adds nothing here.
    std::vector<Accessible> shownEvents;
    std::vector<CheckedChange> checkedEvents;
    // Focus, text, caret and selection events share this one list, which keeps their order
    // relative to each other.
    std::vector<TextEvent> textEvents;
    int objectEvents = 0;

public Q_SLOTS:
    // Counts the signals connected in watchObjectEvents. StateChanged, TextChanged and
    // TextCaretMoved also reach their own slots below, so one signal can both raise this count and
    // add an entry to a list. A StateChanged with "focused" counts; one with "showing" does not,
    // whether the object appears or goes.
    void objectEvent(const QDBusMessage& message)
    {
        // Orca passes over objects becoming shown or hidden as they come, without queueing them.
        if (message.member() != QStringLiteral("StateChanged") ||
            message.arguments().value(0).toString() != QStringLiteral("showing"))
            ++objectEvents;
    }
    void focus(const QDBusMessage& message)
    {
        // The sender's bus name and the object path together identify the node, in the same form
        // that children returns, so an event can be matched to a node found in the tree.
        focusEvents.push_back({message.service(), message.path()});
        // Reads back the entry pushed just before, so the two pushes must stay in this order.
        textEvents.push_back({TextEvent::Focus, focusEvents.back(), {}});
    }
    void textChanged(const QDBusMessage& message)
    {
        // The changed text is the fourth argument, wrapped in a variant; a shorter signal is
        // dropped, as reading index 3 would run past the list.
        const QList<QVariant> args = message.arguments();
        if (args.size() < 4)
            return;
        const QString text = args.at(3).value<QDBusVariant>().variant().toString();
        // Compares only the start, so a longer detail that begins with "insert" counts as an
        // insertion too. Every other detail is taken as a removal.
        const auto kind =
            args.at(0).toString().startsWith(QStringLiteral("insert")) ? TextEvent::Inserted : TextEvent::Removed;
        textEvents.push_back({kind, {message.service(), message.path()}, text});
    }
    void caretMoved(const QDBusMessage& message)
    {
        textEvents.push_back({TextEvent::CaretMoved, {message.service(), message.path()}, {}});
    }
    void selectionChanged(const QDBusMessage& message)
    {
        textEvents.push_back({TextEvent::SelectionChanged, {message.service(), message.path()}, {}});
    }
    void stateChanged(const QDBusMessage& message)
    {
        // The first argument names the state and the second is 1 when it is gained. "showing" with
        // 0 is ignored, while "checked" is recorded both ways, with 0 stored as false.
        const QList<QVariant> args = message.arguments();
        if (args.size() >= 2 && args.at(0).toString() == QStringLiteral("showing") && args.at(1).toInt() == 1)
            shownEvents.push_back({message.service(), message.path()});
        if (args.size() >= 2 && args.at(0).toString() == QStringLiteral("checked"))
            checkedEvents.push_back({{message.service(), message.path()}, args.at(1).toInt() == 1});
    }
};

namespace {

const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString actionInterface = QStringLiteral("org.a11y.atspi.Action");
const QString registry = QStringLiteral("org.a11y.atspi.Registry");
// Used with the registry service, this is the node whose children are the running applications.
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
// Limit for one call, not for a whole method: actions on a node with 3 actions makes 4 calls and
// can block for up to 20 seconds.
constexpr int callTimeoutMs = 5000;

// Asks the session bus for the address of the separate accessibility bus. On failure it returns an
// empty string and leaves the bus's message in error.
QString a11yAddress(const QString& sessionAddress, QString& error)
{
    QDBusConnection session = QDBusConnection::connectToBus(sessionAddress, QStringLiteral("test-session"));
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusMessage reply = session.call(call, QDBus::Block, 20000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        error = reply.errorMessage();
        return {};
    }
    return reply.arguments().constFirst().toString();
}

} // namespace

// a11yAddress writes to m_error while m_bus is being initialised, so m_error has to be declared
// before m_bus in the class; otherwise it would be written before its constructor had run.
AtspiClient::AtspiClient(const QString& sessionBusAddress)
    : m_bus(QDBusConnection::connectToBus(a11yAddress(sessionBusAddress, m_error), QStringLiteral("test-a11y")))
{
}

AtspiClient::~AtspiClient()
{
    // The sink goes first, while the connection that delivers to it still exists. Qt keeps named
    // connections for the whole process until they are closed by name, so both must be closed here
    // for a later client to open fresh ones. For the same reason two clients must not live at
    // once.
    m_events.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("test-a11y"));
    QDBusConnection::disconnectFromBus(QStringLiteral("test-session"));
}

std::optional<Accessible> AtspiClient::application(qint64 pid) const
{
    // Asks the bus itself for the process behind each application's connection, so the match does
    // not depend on what an application calls itself. An application whose owner cannot be read is
    // skipped.
    for (const Accessible& app : children({registry, rootPath})) {
        const QDBusReply<uint> owner =
            m_bus.interface()->call(QStringLiteral("GetConnectionUnixProcessID"), app.service);
        if (owner.isValid() && qint64(owner.value()) == pid)
            return app;
    }
    return std::nullopt;
}

// Returns an empty list when the call fails, so a caller cannot tell a vanished node from one
// without children.
std::vector<Accessible> AtspiClient::children(const Accessible& node) const
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(node.service, node.path, accessibleInterface, QStringLiteral("GetChildren"));
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, callTimeoutMs);
    std::vector<Accessible> found;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return found;
    // Must be const: QDBusArgument has const overloads of beginArray and beginStructure for
    // reading and non-const ones for writing, and a non-const object would pick the writing ones.
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString service;
        QDBusObjectPath path;
        list.beginStructure();
        list >> service >> path;
        list.endStructure();
        found.push_back({service, path.path()});
    }
    list.endArray();
    return found;
}

QString AtspiClient::name(const Accessible& node) const
{
    return textProperty(node, QStringLiteral("Name"));
}

QString AtspiClient::description(const Accessible& node) const
{
    return textProperty(node, QStringLiteral("Description"));
}

QString AtspiClient::textProperty(const Accessible& node, const QString& property) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        node.service, node.path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << accessibleInterface << property;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Get returns its value inside a D-Bus variant, hence the two steps of unwrapping before the
    // string.
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

QString AtspiClient::roleName(const Accessible& node) const
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(node.service, node.path, accessibleInterface, QStringLiteral("GetRoleName"));
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, callTimeoutMs);
    return reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().toString();
}

// States arrive as an array of 32-bit words, with state n in word n / 32 at bit n % 32. State 35,
// for example, is bit 3 of word 1. A state beyond the words received counts as not set, as does a
// failed call; state must not be negative.
bool AtspiClient::hasState(const Accessible& node, int state) const
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(node.service, node.path, accessibleInterface, QStringLiteral("GetState"));
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    std::vector<uint> words;
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        uint word = 0;
        list >> word;
        words.push_back(word);
    }
    list.endArray();
    const std::size_t index = std::size_t(state / 32);
    return index < words.size() && (words[index] & (1u << (state % 32))) != 0;
}

// The position of a name in the result is the index the node knows the action by, and doAction
// relies on this.
QStringList AtspiClient::actions(const Accessible& node) const
{
    QDBusMessage count = QDBusMessage::createMethodCall(
        node.service, node.path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    count << actionInterface << QStringLiteral("NActions");
    const QDBusMessage counted = m_bus.call(count, QDBus::Block, callTimeoutMs);
    if (counted.type() != QDBusMessage::ReplyMessage || counted.arguments().isEmpty())
        return {};
    const int total = counted.arguments().constFirst().value<QDBusVariant>().variant().toInt();
    QStringList names;
    for (int i = 0; i < total; ++i) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(node.service, node.path, actionInterface, QStringLiteral("GetName"));
        call << i;
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, callTimeoutMs);
        // A name that cannot be read still takes up a place as an empty string; leaving it out
        // would shift the later indexes and make doAction trigger the wrong action.
        names << (reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().toString());
    }
    return names;
}

bool AtspiClient::doAction(const Accessible& node, const QString& action) const
{
    // Looks the name up afresh on every call, so the index fits the node's present actions. If two
    // actions share a name, the first is used.
    const int index = int(actions(node).indexOf(action));
    if (index < 0)
        return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(node.service, node.path, actionInterface, QStringLiteral("DoAction"));
    call << index;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, callTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().toBool();
}

// Walks the tree below root depth first and returns matches in document order; root itself is not
// tested. The limit bounds the nodes visited, not the matches, which also ends the walk if the
// tree loops back on itself.
std::vector<Accessible> AtspiClient::find(const Accessible& root, const std::function<bool(const Accessible&)>& match,
                                          int limit) const
{
    std::vector<Accessible> found;
    std::vector<Accessible> pending = children(root);
    int visited = 0;
    while (!pending.empty() && visited < limit) {
        const Accessible node = pending.front();
        pending.erase(pending.begin());
        ++visited;
        if (match(node))
            found.push_back(node);
        const std::vector<Accessible> below = children(node);
        // Children go to the front, ahead of the node's siblings. With A and B under root and A1
        // under A, the visits run A, A1, B.
        pending.insert(pending.begin(), below.begin(), below.end());
    }
    return found;
}

bool AtspiClient::watchEvents()
{
    // Keeps the existing sink, since a new one would throw away the events recorded so far.
    if (m_events)
        return true;
    m_events = std::make_unique<AtspiEventSink>();
    // An empty service and path match signals from any sender and any object. After one failed
    // connect the && skips the remaining ones.
    bool connected = m_bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Focus"),
                                   QStringLiteral("Focus"), m_events.get(), SLOT(focus(QDBusMessage)));
    connected =
        connected && m_bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                                   QStringLiteral("StateChanged"), m_events.get(), SLOT(stateChanged(QDBusMessage)));
    connected =
        connected && m_bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                                   QStringLiteral("TextChanged"), m_events.get(), SLOT(textChanged(QDBusMessage)));
    connected =
        connected && m_bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                                   QStringLiteral("TextCaretMoved"), m_events.get(), SLOT(caretMoved(QDBusMessage)));
    connected = connected && m_bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                                           QStringLiteral("TextSelectionChanged"), m_events.get(),
                                           SLOT(selectionChanged(QDBusMessage)));
    // Stands before && connected so that registration is carried out even when a connect has
    // failed.
    return registerEvents({"focus:", "object:state-changed:showing", "object:state-changed:focused",
                           "object:text-changed", "object:text-caret-moved", "object:text-selection-changed"}) &&
           connected;
}

// Announces the wanted events to the registry, one call per name. A refusal does not stop the
// loop, so the other names are still registered, and m_error keeps the message of the last
// failure.
bool AtspiClient::registerEvents(std::initializer_list<const char*> events)
{
    bool registered = true;
    for (const char* event : events) {
        QDBusMessage call = QDBusMessage::createMethodCall(registry, QStringLiteral("/org/a11y/atspi/registry"),
                                                           registry, QStringLiteral("RegisterEvent"));
        call << QString::fromLatin1(event);
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, callTimeoutMs);
        registered = registered && reply.type() == QDBusMessage::ReplyMessage;
        if (reply.type() != QDBusMessage::ReplyMessage)
            m_error = reply.errorMessage();
    }
    return registered;
}

// Needs the sink that watchEvents creates, so it calls that first. The signals are then connected
// a second time, to the counting slot, next to the slots that record them in detail.
bool AtspiClient::watchObjectEvents()
{
    if (!watchEvents())
        return false;
    bool connected = true;
    for (const char* signal : {"PropertyChange", "StateChanged", "TextChanged", "TextCaretMoved", "ChildrenChanged"})
        connected =
            connected && m_bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                                       QString::fromLatin1(signal), m_events.get(), SLOT(objectEvent(QDBusMessage)));
    // "object:state-changed" without a state name asks for all state changes, where watchEvents
    // names only showing and focused.
    return registerEvents({"object:property-change", "object:state-changed", "object:text-changed",
                           "object:text-caret-moved", "object:children-changed"}) &&
           connected;
}

int AtspiClient::objectEvents() const
{
    return m_events ? m_events->objectEvents : 0;
}

// Yields the start and end of the attribute run around offset; the attributes themselves, argument
// 0 of the reply, are passed over.
std::optional<std::pair<int, int>> AtspiClient::attributeRun(const Accessible& node, int offset) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(node.service, node.path, QStringLiteral("org.a11y.atspi.Text"),
                                                       QStringLiteral("GetAttributeRun"));
    call << offset << false;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 3)
        return std::nullopt;
    return std::pair(reply.arguments().at(1).toInt(), reply.arguments().at(2).toInt());
}

QString AtspiClient::text(const Accessible& node, int start, int end) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(node.service, node.path, QStringLiteral("org.a11y.atspi.Text"),
                                                       QStringLiteral("GetText"));
    call << start << end;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, callTimeoutMs);
    return reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().toString();
}

std::optional<std::pair<int, int>> AtspiClient::selection(const Accessible& node) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(node.service, node.path, QStringLiteral("org.a11y.atspi.Text"),
                                                       QStringLiteral("GetSelection"));
    // Index 0 asks for the first selection; further ones are not looked at.
    call << 0;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return std::nullopt;
    const int start = reply.arguments().at(0).toInt();
    const int end = reply.arguments().at(1).toInt();
    // An empty range counts as no selection: 4 to 4 gives nullopt, 4 to 9 gives the pair.
    if (start == end)
        return std::nullopt;
    return std::pair(start, end);
}

int AtspiClient::characterCount(const Accessible& node) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        node.service, node.path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.a11y.atspi.Text") << QStringLiteral("CharacterCount");
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, callTimeoutMs);
    // -1 marks a failed query and keeps it apart from a text of length 0.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return -1;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toInt();
}

// Counts the registrations of every client on the bus, not just this one, as the bus name in each
// pair is read but not compared. A failed call also gives 0.
int AtspiClient::registeredEvents() const
{
    QDBusMessage call = QDBusMessage::createMethodCall(registry, QStringLiteral("/org/a11y/atspi/registry"), registry,
                                                       QStringLiteral("GetRegisteredEvents"));
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return 0;
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    int count = 0;
    list.beginArray();
    while (!list.atEnd()) {
        QString bus;
        QString event;
        list.beginStructure();
        // Both strings have to be read although neither is used, because reading is what moves the
        // argument on to the next entry.
        list >> bus >> event;
        list.endStructure();
        ++count;
    }
    list.endArray();
    return count;
}

// Answers from the last Focus signal received, without asking the bus, so focus taken before
// watchEvents is unknown here.
std::optional<Accessible> AtspiClient::focused() const
{
    if (!m_events || m_events->focusEvents.empty())
        return std::nullopt;
    return m_events->focusEvents.back();
}

// Counts signals rather than distinct objects: focus going from A to B and back to A adds 3 if A's
// first focus was seen.
int AtspiClient::focusMoves() const
{
    return m_events ? int(m_events->focusEvents.size()) : 0;
}

// Returns a copy, so a list taken earlier does not grow as events arrive; comparing two copies
// shows what is new. Without a sink it is empty.
std::vector<Accessible> AtspiClient::shown() const
{
    return m_events ? m_events->shownEvents : std::vector<Accessible>{};
}

std::vector<CheckedChange> AtspiClient::checkedChanges() const
{
    return m_events ? m_events->checkedEvents : std::vector<CheckedChange>{};
}

std::vector<TextEvent> AtspiClient::textEvents() const
{
    return m_events ? m_events->textEvents : std::vector<TextEvent>{};
}

std::optional<Accessible> AtspiClient::parent(const Accessible& node) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        node.service, node.path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << accessibleInterface << QStringLiteral("Parent");
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // The property is a structure of service and path inside the variant, so it comes out as a
    // QDBusArgument that still has to be read field by field.
    const QDBusArgument value = reply.arguments().constFirst().value<QDBusVariant>().variant().value<QDBusArgument>();
    QString service;
    QDBusObjectPath path;
    value.beginStructure();
    value >> service >> path;
    value.endStructure();
    // AT-SPI uses a special null path for "no object"; it is turned into nullopt so that callers
    // walking upwards stop there and do not query it as a node.
    if (path.path().isEmpty() || path.path() == QStringLiteral("/org/a11y/atspi/null"))
        return std::nullopt;
    return Accessible{service, path.path()};
}

} // namespace tolvane::test

#include "atspi_client.moc"
