#pragma once

#include "model/enums.h"
#include "ui/kit/palette.h"

#include <QImage>
#include <QWidget>

namespace tolvane {
class PaletteContext;
}

namespace tolvane::test {

// A window-like backdrop for widget tests: it owns a PaletteContext for `theme`, paints `bg` like the window,
// and samples pixels of any widget on it after settling its animations.
class Stage : public QWidget {
public:
    explicit Stage(AppTheme theme = AppTheme::Light, QSize size = QSize(480, 320));

    PaletteContext* context() const { return m_context; }
    const Palette& palette() const;
    // Places `widget` on the stage at `at` with its size hint (or `size`), and shows the stage.
    template <class W>
    W* put(W* widget, QPoint at = QPoint(20, 20), QSize size = QSize())
    {
        place(widget, at, size);
        return widget;
    }
    // The stage's pixels after settling.
    QImage snapshot();
    // The colour of `point` of `widget` (in the widget's own coordinates) as the stage shows it.
    QColor colorAt(QWidget* widget, QPoint point);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void place(QWidget* widget, QPoint at, QSize size);

    PaletteContext* m_context;
};

} // namespace tolvane::test
