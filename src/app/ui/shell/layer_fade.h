#pragma once

#include <functional>

#include <QObject>

class QGraphicsOpacityEffect;
class QWidget;

namespace tolvane {

class MotionValue;

// Brings a layer of the window in and out with an opacity transition (the controls' motion). The layer is
// shown while it fades in and hidden once it has faded out; fully shown it carries no effect, so it is
// drawn as crisply as any widget.
class LayerFade final : public QObject {
    Q_OBJECT

public:
    explicit LayerFade(QWidget* layer);

    void fadeIn();
    // `gone` runs once the layer is hidden, unless a fadeIn() came first.
    void fadeOut(std::function<void()> gone = {});
    bool isComingIn() const;

private:
    void apply(double opacity);
    void settled();

    QWidget* m_layer;
    MotionValue* m_value;
    QGraphicsOpacityEffect* m_effect = nullptr;
    std::function<void()> m_gone;
};

} // namespace tolvane
