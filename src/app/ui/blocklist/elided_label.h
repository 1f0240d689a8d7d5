#pragma once

#include "ui/kit/palette_color.h"

#include <QWidget>

namespace tolvane {

// One line of plain text with an ellipsis where it does not fit (at its end, or in its middle); it never asks
// for more width than its container gives, so a long pattern or name cannot widen its row.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    ElidedLabel(const QString& text, const QFont& font, const PaletteColor& color, QWidget* parent = nullptr,
                Qt::TextElideMode mode = Qt::ElideRight);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // The text as it is drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    PaletteColor m_color;
    Qt::TextElideMode m_mode;
};

} // namespace tolvane
