#pragma once

#include "ui/kit/palette_color.h"

#include <memory>

#include <QLabel>
#include <QTextLayout>

namespace tolvane {

// A line or paragraph of plain text in a Typo font and a palette colour; the colour follows theme changes.
// Always plain text, whatever the text holds. Optional upper case and extra letter spacing.
class TextLabel : public QLabel {
    Q_OBJECT
public:
    TextLabel(const QString& text, const QFont& font, const PaletteColor& color = PaletteColor(&Palette::fg),
              QWidget* parent = nullptr);

    QString sourceText() const { return m_source; }
    // Sets the text to show (upper-cased when the label is).
    void setSourceText(const QString& text);
    void setColor(const PaletteColor& color);
    QColor currentColor() const;
    void setUpperCase(bool upper);
    void setLetterSpacing(qreal spacing);
    // Extra space between wrapped lines, in pixels.
    void setLineSpacing(qreal spacing);
    // Whether the text is told as the accessible name or description of the control it labels or explains
    // (its owner sets that name or description). While it is, the label is reported as not showing, as a
    // hidden widget is: a screen reader would otherwise read it once more, as a loose label of the dialog
    // around it.
    bool isToldWithControl() const { return m_toldWithControl; }
    void setToldWithControl(bool told);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The text laid out in one line per paragraph, with the size it takes: shaped once per text and font
    // for both the size hint and the paint.
    struct Unwrapped {
        QString text;
        QFont font;
        qreal lineSpacing = 0;
        std::unique_ptr<QTextLayout> layout;
        QSizeF size;
    };

    void apply();
    const Unwrapped& unwrapped() const;

    QString m_source;
    PaletteColor m_color;
    bool m_upper = false;
    bool m_toldWithControl = false;
    qreal m_lineSpacing = 0;
    mutable Unwrapped m_unwrapped;
};

} // namespace tolvane
