#pragma once

#include "ui/kit/icon_id.h"
#include "ui/kit/palette.h"

#include <optional>

#include <QWidget>

namespace tolvane {

enum class BadgeTone { Neutral, Accent, Attention, Success, Danger };

// A small non-interactive label, 20 px high: the optional icon and the text in upper case, coloured by tone.
// It always takes its ideal size.
class BadgeLabel : public QWidget {
    Q_OBJECT
public:
    struct Colors {
        QColor text;
        QColor fill;
        QColor outline; // fully transparent for neutral
        qreal outlineWidth = 0;
    };

    explicit BadgeLabel(const QString& text, BadgeTone tone = BadgeTone::Neutral,
                        std::optional<IconID> icon = std::nullopt, qreal iconSize = 10, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    BadgeTone tone() const { return m_tone; }
    void setTone(BadgeTone tone);
    void setIcon(std::optional<IconID> icon);
    void setIconSize(qreal size);

    static Colors colors(BadgeTone tone, const Palette& palette);
    // The text as shown: upper case (Chinese is unchanged by it).
    QString shownText() const { return m_text.toUpper(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();

    QString m_text;
    BadgeTone m_tone;
    std::optional<IconID> m_icon;
    qreal m_iconSize;
};

} // namespace tolvane
