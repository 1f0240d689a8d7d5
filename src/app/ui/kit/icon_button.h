#pragma once

#include "ui/kit/icon_id.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/metrics.h"
#include "ui/kit/motion_value.h"
#include "ui/kit/palette_color.h"

#include <optional>

namespace tolvane {

// A square button showing one icon; `surfaceWarm` background and `fg` glyph under the pointer (`muted`
// otherwise), or the fixed tint in every state. Disabled, it ignores clicks and is drawn at 40 % opacity.
// Its accessible name is its tooltip unless an accessible name is set, so give every icon button a tooltip.
class IconButton : public KitButton {
    Q_OBJECT
public:
    explicit IconButton(IconID icon, qreal size = 16, int buttonSize = Metrics::iconButton, QWidget* parent = nullptr);

    IconID icon() const { return m_icon; }
    void setIcon(IconID icon);
    void setGlyphSize(qreal size);
    void setButtonSize(int buttonSize);
    void setTint(std::optional<PaletteColor> tint);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hoverChanged() override;

private:
    IconID m_icon;
    qreal m_size;
    int m_buttonSize;
    std::optional<PaletteColor> m_tint;
    MotionValue* m_hot;
};

} // namespace tolvane
