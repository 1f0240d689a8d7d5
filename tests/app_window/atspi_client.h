#pragma once

#include <functional>
#include <optional>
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
    QString roleName(const Accessible& node) const;
    // Whether the node's state set holds the AT-SPI state with this number.
    bool hasState(const Accessible& node, int state) const;
    QStringList actions(const Accessible& node) const;
    bool doAction(const Accessible& node, const QString& action) const;
    // Depth first below `root` (root excluded), at most `limit` nodes.
    std::vector<Accessible> find(const Accessible& root, const std::function<bool(const Accessible&)>& match,
                                 int limit = 2000) const;

    static constexpr int stateChecked = 4;
    static constexpr int stateShowing = 25;
    static constexpr int stateVisible = 30;

private:
    QDBusConnection m_bus;
    QString m_error;
};

} // namespace tolvane::test
