#pragma once

#include "ui/kit/icon_id.h"
#include "ui/kit/palette_color.h"

#include <QWidget>

class QPainter;

namespace tolvane {

// One icon of the set in a size × size square, in a colour taken from the current palette (`fg` unless the
// owner names another). Hidden from accessibility: it carries no name of its own.
class Icon : public QWidget {
    Q_OBJECT
public:
    explicit Icon(IconID id, qreal size = 16, qreal strokeWidth = 1.6, QWidget* parent = nullptr);

    IconID id() const { return m_id; }
    void setId(IconID id);
    qreal iconSize() const { return m_size; }
    void setIconSize(qreal size);
    void setStrokeWidth(qreal strokeWidth);
    void setColor(const PaletteColor& color);

    QSize sizeHint() const override;

    // Draws `id` into the largest centred square of `rect`; the stroke width is in grid units (24 per side).
    static void paint(QPainter& painter, IconID id, const QRectF& rect, const QColor& color, qreal strokeWidth = 1.6);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconID m_id;
    qreal m_size;
    qreal m_strokeWidth;
    PaletteColor m_color{&Palette::fg};
};

} // namespace tolvane
