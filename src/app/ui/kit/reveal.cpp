#include "ui/kit/reveal.h"

#include "ui/kit/decorations.h"

#include <algorithm>

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace tolvane {
namespace {

// The room kept between a revealed control and the view's edge, where the view is tall enough.
constexpr int viewMargin = 16;
constexpr int ringMargin = Decorations::focusRingGap + Decorations::focusRingWidth;

// Kept as a child of the owner, so it goes with it; the companion may go first.
class Companion final : public QObject {
public:
    explicit Companion(QWidget* owner)
        : QObject(owner)
    {
        setObjectName(name());
    }
    static QString name() { return QStringLiteral("revealedTogether"); }
    QPointer<QWidget> with;
};

Companion* companionOf(const QWidget* owner)
{
    // Without a meta-object of its own, it is told from the owner's other children by name and type.
    for (QObject* child : owner->children())
        if (child->objectName() == Companion::name())
            if (auto* kept = dynamic_cast<Companion*>(child))
                return kept;
    return nullptr;
}

QRect rectIn(const QWidget* widget, const QWidget* content)
{
    return {widget->mapTo(content, QPoint(0, 0)), widget->size()};
}

// Moves `bar` by as little as makes [first, last] show in a view of `extent`; where the whole does not fit,
// [first, first + extent) shows, `first` being the control's own edge.
void scrollOnto(QScrollBar* bar, int first, int last, int extent)
{
    if (last - first + 1 > extent)
        last = first + extent - 1;
    int value = bar->value();
    if (first < value)
        value = first;
    else if (last >= value + extent)
        value = last - extent + 1;
    bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
}

void showIn(QScrollArea* scroll, const QWidget* widget)
{
    QWidget* content = scroll->widget();
    const QSize view = scroll->viewport()->size();
    const QRect own = rectIn(widget, content);
    QRect whole = own;
    for (const QWidget* w = widget; w && w != content; w = w->parentWidget()) {
        if (const Companion* kept = companionOf(w);
            kept && kept->with && kept->with->isVisible() && content->isAncestorOf(kept->with))
            whole |= rectIn(kept->with, content);
    }
    // The margin shrinks in a view that is hardly taller than the control (a short list of chips).
    const int vertical = std::clamp((view.height() - own.height()) / 2, 0, viewMargin);
    const int horizontal = std::clamp((view.width() - own.width()) / 2, 0, ringMargin);
    // The control first, so that where the companion lies the other way the control still shows.
    const int top = own.top() - vertical;
    scrollOnto(scroll->verticalScrollBar(), std::min(top, whole.top()), whole.bottom() + vertical, view.height());
    scrollOnto(scroll->verticalScrollBar(), top, own.bottom() + vertical, view.height());
    scrollOnto(scroll->horizontalScrollBar(), own.left() - horizontal, own.right() + horizontal, view.width());
}

} // namespace
} // namespace tolvane

namespace tolvane::Reveal {

void together(QWidget* owner, QWidget* with)
{
    Companion* kept = companionOf(owner);
    if (!kept)
        kept = new Companion(owner);
    kept->with = with;
}

void show(QWidget* widget)
{
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        auto* scroll = qobject_cast<QScrollArea*>(w);
        if (scroll && scroll->widget() && scroll->widget()->isAncestorOf(widget))
            showIn(scroll, widget);
    }
}

} // namespace tolvane::Reveal
