#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

namespace tolvane {

// The block state served to the companion browser extension. The containers are implicitly shared,
// so the copy the bridge takes per request costs no more than a few reference counts.
struct ExtensionState {
    bool blocking = false;
    QStringList websites;
    QMap<QString, QStringList> exceptions;
    qint64 remainingSec = 0;
    QString mode = QStringLiteral("\u2014");
    bool locked = false;
    QString wallMessage = QStringLiteral("访问已被拦截");
    QString wallSubtitle;

    // The all-defaults state, served until the application has configured its state provider.
    static const ExtensionState& idle();

    // The eight members "blocking", "websites", "exceptions", "remainingSec", "mode", "locked",
    // "wallMessage" and "wallSubtitle".
    QJsonObject toJson() const;

    bool operator==(const ExtensionState&) const = default;
};

} // namespace tolvane
