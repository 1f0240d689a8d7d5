/*
 * Walks the parent links from the widget itself upward, looking for a null child entry.
 */
#include "ui/kit/window_teardown.h"

#include <QWidget>

namespace tolvane {

bool inTeardown(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->children().contains(nullptr))
            return true;
    }
    return false;
}

} // namespace tolvane
