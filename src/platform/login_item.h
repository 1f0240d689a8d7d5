#pragma once

#include <optional>

#include <QString>

namespace tolvane {

// Launch at login through an XDG autostart entry, <config home>/autostart/<bundle id>.desktop. It acts
// only for a program run from an installed layout (<prefix>/bin beside <prefix>/libexec/tolvane): an
// autostart entry must never point into a build folder.
class LoginItem {
public:
    // `name`: the entry's name, which the desktop's settings show. Defaults: the running executable and
    // $XDG_CONFIG_HOME (else ~/.config).
    explicit LoginItem(QString name, QString executable = {}, QString configHome = {});

    bool isInstalled() const;
    // On only when installed and the entry exists, points at this executable and is neither hidden
    // nor switched off by a desktop's own "X-…-Autostart-enabled=false".
    bool isEnabled() const;
    // True when afterwards the registration matches the wanted value.
    bool set(bool enabled);
    // The actual registration when it differs from the wanted value, else none.
    std::optional<bool> sync(bool wanted) const;

    QString entryPath() const;

private:
    bool writeEntry(bool hidden) const;

    QString m_name;
    QString m_executable;
    QString m_configHome;
};

} // namespace tolvane
