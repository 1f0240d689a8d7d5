#pragma once

#include "ui/kit/icon_id.h"

#include <optional>

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace tolvane {

// The content of the kit's labelled controls: an optional icon, a gap and a one-line title, in one colour.
// Without an icon there is no gap; without a title the icon stands alone.
struct IconTitle {
    std::optional<IconID> icon;
    qreal iconSize = 12;
    qreal gap = 4;
    QString title;
    QFont font;

    qreal width() const;
    // Draws the row centred in `area`.
    void paint(QPainter& painter, const QRectF& area, const QColor& color) const;
};

} // namespace tolvane
