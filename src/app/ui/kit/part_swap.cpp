#include "ui/kit/part_swap.h"

#include "ui/kit/reading_order.h"

#include <QPointer>
#include <QWidget>

namespace tolvane::PartSwap {

void apply(QWidget* panel, const QList<std::pair<QWidget*, bool>>& parts)
{
    const QPointer<QWidget> focused = panel->window()->focusWidget();
    const auto holdsFocus = [&focused](const QWidget* part) {
        return focused && (part == focused || part->isAncestorOf(focused));
    };
    bool losing = false;
    QList<QWidget*> fresh;
    for (const auto& [part, shown] : parts) {
        if (!shown && !part->isHidden() && holdsFocus(part))
            losing = true;
        if (shown && part->isHidden())
            fresh.append(part);
    }
    // Let go of the focus first, so that hiding its part does not hand it on; what goes hides before what
    // comes shows, so the panel is never laid out with both.
    if (losing)
        focused->clearFocus();
    for (const auto& [part, shown] : parts) {
        if (!shown)
            part->setVisible(false);
    }
    for (QWidget* part : fresh)
        part->setVisible(true);
    if (!losing)
        return;
    QWidget* target = nullptr;
    for (QWidget* part : fresh) {
        if ((target = ReadingOrder::next(part, nullptr, true)))
            break;
    }
    if (!target && focused)
        target = ReadingOrder::nearest(panel, focused);
    if (target)
        ReadingOrder::focus(target, Qt::OtherFocusReason);
}

} // namespace tolvane::PartSwap
