#pragma once

#include "ui/kit/icon_id.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/motion_value.h"

#include <optional>

namespace tolvane {

enum class WallTone { Primary, Danger, Ghost };

// The block wall's own large button: an optional 13 px icon and the title in 13 px semibold, 38 px high
// with 16 px at the sides, in one of three tones whose colours change with the pointer over it. Disabled,
// it ignores clicks and is drawn at half opacity.
class WallButton : public KitButton {
    Q_OBJECT
public:
    WallButton(const QString& title, std::optional<IconID> icon, WallTone tone, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    WallTone tone() const { return m_tone; }
    std::optional<IconID> icon() const { return m_icon; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QString visibleText() const override { return m_title; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hoverChanged() override;

private:
    QString m_title;
    std::optional<IconID> m_icon;
    WallTone m_tone;
    MotionValue* m_hot;
};

} // namespace tolvane
