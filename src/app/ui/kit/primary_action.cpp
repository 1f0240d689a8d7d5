#include "ui/kit/primary_action.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

namespace tolvane {
namespace {

// Kept as a child of the holder, so it goes with it; the button may go first.
class PrimaryHolder final : public QObject {
public:
    explicit PrimaryHolder(QWidget* holder)
        : QObject(holder)
    {
        setObjectName(name());
    }
    static QString name() { return QStringLiteral("primaryAction"); }
    QPointer<QAbstractButton> button;
};

PrimaryHolder* holderOf(const QWidget* widget)
{
    // Without a meta-object of its own, it is told from the holder's other children by name and type.
    for (QObject* child : widget->children())
        if (child->objectName() == PrimaryHolder::name())
            if (auto* kept = dynamic_cast<PrimaryHolder*>(child))
                return kept;
    return nullptr;
}

} // namespace

namespace PrimaryAction {

void set(QWidget* holder, QAbstractButton* button)
{
    PrimaryHolder* kept = holderOf(holder);
    if (!kept)
        kept = new PrimaryHolder(holder);
    kept->button = button;
}

QAbstractButton* of(const QWidget* widget)
{
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        if (const PrimaryHolder* kept = holderOf(at); kept && kept->button)
            return kept->button;
        if (at->isWindow())
            break;
    }
    return nullptr;
}

} // namespace PrimaryAction
} // namespace tolvane
