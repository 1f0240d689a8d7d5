#pragma once

#include "ui/kit/palette_color.h"

#include <QWidget>

namespace tolvane {

// Plain text in a wall font, centred line by line and wrapped within the width it is given (or cut to one
// line with an ellipsis), with extra letter spacing and optional upper case.
class WallText : public QWidget {
    Q_OBJECT
public:
    WallText(const QFont& font, const PaletteColor& color, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setColor(const PaletteColor& color);
    void setLetterSpacing(qreal spacing);
    void setUpperCase(bool upper);
    // One line, cut with an ellipsis, instead of wrapping.
    void setSingleLine(bool single);
    void setAlignment(Qt::Alignment alignment);
    // The text as drawn (upper-cased when asked; cut when single-line).
    QString shownText() const;

    bool hasHeightForWidth() const override { return !m_single; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString source() const { return m_upper ? m_text.toUpper() : m_text; }

    QString m_text;
    PaletteColor m_color;
    bool m_upper = false;
    bool m_single = false;
    Qt::Alignment m_alignment = Qt::AlignHCenter;
};

// The state badge of the wall head: the text in the badge colour on a 16 % wash with a 45 % outline.
class WallBadge : public QWidget {
    Q_OBJECT
public:
    explicit WallBadge(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void set(const QString& text, bool locked);
    bool isLocked() const { return m_locked; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    bool m_locked = false;
};

// A box of `surface` with a 1 px `border` (the amount line), or of `border` with the cells inside it
// (the telemetry strip), clipped to the small radius.
class WallPanel : public QWidget {
    Q_OBJECT
public:
    WallPanel(QColor Palette::*fill, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor Palette::*m_fill;
};

} // namespace tolvane
