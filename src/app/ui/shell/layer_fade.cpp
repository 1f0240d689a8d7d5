/*
 * Turns an animated number into a layer's opacity and visibility: each value goes to apply(), and
 * the end of a run to settled(), which hides the layer if it was heading out.
 */
#include "ui/shell/layer_fade.h"

#include "ui/kit/motion_value.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace tolvane {

LayerFade::LayerFade(QWidget* layer)
    : QObject(layer)
    , m_layer(layer)
    , m_value(new MotionValue(layer, layer->isVisible() ? 1 : 0))
{
    connect(m_value, &MotionValue::valueChanged, this, [this](qreal value) { apply(value); });
    connect(m_value, &MotionValue::finished, this, [this] { settled(); });
}

bool LayerFade::isComingIn() const
{
    return m_value->target() > 0;
}

void LayerFade::fadeIn()
{
    m_gone = nullptr;
    if (!m_layer->isVisible()) {
        // Set before show(), so that a layer coming in from zero is not first drawn at full
        // opacity.
        apply(m_value->value());
        m_layer->show();
    }
    m_value->setTarget(1);
}

void LayerFade::fadeOut(std::function<void()> gone)
{
    m_gone = std::move(gone);
    // A hidden layer has nothing to animate, so `gone` runs before this call returns.
    if (!m_layer->isVisible()) {
        m_value->setTarget(0, false);
        settled();
        return;
    }
    m_value->setTarget(0);
}

void LayerFade::apply(double opacity)
{
    if (opacity >= 1) {
        if (m_effect)
            m_layer->setGraphicsEffect(nullptr); // deletes the effect
        m_effect = nullptr;
        return;
    }
    if (!m_effect) {
        m_effect = new QGraphicsOpacityEffect(m_layer);
        m_layer->setGraphicsEffect(m_effect);
    }
    m_effect->setOpacity(opacity);
}

void LayerFade::settled()
{
    apply(m_value->value());
    if (m_value->target() > 0)
        return;
    m_layer->hide();
    // Emptied before the call, so a fade started from inside `gone` can store its own callback.
    if (std::function<void()> gone = std::exchange(m_gone, nullptr))
        gone();
}

} // namespace tolvane
