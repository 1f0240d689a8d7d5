#pragma once

#include "ui/kit/button_tone.h"
#include "ui/kit/icon_id.h"
#include "ui/kit/icon_title.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/motion_value.h"

#include <optional>

namespace tolvane {

// The kit's text button: an optional icon and a title in the look of its tone and size. Also the kit's
// counterpart of giving any button the tone look: a button with an icon and a text label is a TextButton.
// Disabled, it ignores clicks and is drawn at half opacity (setDimsWhenDisabled(false) leaves the dimming to
// the owner). Pressed, it shows the tone's pressed background at 92 % opacity, animated.
class TextButton : public KitButton {
    Q_OBJECT
public:
    explicit TextButton(const QString& title, ButtonTone tone = ButtonTone::Ghost, bool small = false,
                        QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    std::optional<IconID> icon() const { return m_icon; }
    void setIcon(std::optional<IconID> icon);
    void setIconSize(qreal size);
    ButtonTone tone() const { return m_tone; }
    void setTone(ButtonTone tone);
    bool isSmall() const { return m_small; }
    void setSmall(bool small);
    void setDimsWhenDisabled(bool dims);
    // Extra opacity the owner applies on top of the look (1 by default).
    void setOpacity(qreal opacity);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QString visibleText() const override { return m_title; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();
    IconTitle content() const;

    QString m_title;
    std::optional<IconID> m_icon;
    qreal m_iconSize = 13;
    ButtonTone m_tone;
    bool m_small;
    bool m_dimsWhenDisabled = true;
    qreal m_opacity = 1;
    MotionValue* m_pressed;
};

} // namespace tolvane
