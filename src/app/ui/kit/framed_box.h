#pragma once

#include "ui/kit/palette_color.h"

#include <QBoxLayout>
#include <QWidget>

namespace tolvane {

// A padded panel on a small-radius rounded rectangle with a fill and a 1 px outline taken from the current
// palette: banners, notices, dialogs and the unlock's phrase box. The owner fills contentLayout().
class FramedBox : public QWidget {
    Q_OBJECT
public:
    FramedBox(PaletteColor fill, PaletteColor stroke, QMargins padding, QBoxLayout::Direction direction,
              QWidget* parent = nullptr);

    QBoxLayout* contentLayout() const { return m_content; }
    void setFill(PaletteColor fill);
    void setStroke(PaletteColor stroke);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PaletteColor m_fill;
    PaletteColor m_stroke;
    QBoxLayout* m_content;
};

// A widget with fixed empty space around another, so a gap disappears together with what it separates.
QWidget* padded(QWidget* content, QMargins margins, QWidget* parent = nullptr);

} // namespace tolvane
