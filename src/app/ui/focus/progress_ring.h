#pragma once

#include <QImage>
#include <QWidget>

namespace tolvane {

class MotionValue;
class TextLabel;

// The session's progress ring: a `border` track, a `warn` arc from the top, clockwise, over the share of
// the phase that has passed (clamped to 0…1, eased out over 0.3 s), and the remaining time with its caption
// in the middle. 200 px square.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit ProgressRing(QWidget* parent = nullptr);

    void display(double progress, const QString& time, const QString& caption);
    // The arc's target share, after clamping.
    double progress() const;
    TextLabel* timeLabel() const { return m_time; }
    TextLabel* captionLabel() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // A stroke drawn once, and what it was drawn for.
    struct Layer {
        QImage image;
        QColor color;
        int span = 0;
        qreal ratio = 0;
        // The arc's layer before the last step, in the same colour and ratio, moved on at the next step in
        // place of a copy of `image`; -1 when there is none.
        QImage spare;
        int spareSpan = -1;
    };

    void repaintArc(int before, int after);
    QRegion bandRegion() const;
    bool holds(const Layer& cache, const QColor& color, int span) const;
    const QImage& layer(Layer& cache, const QColor& color, int span);

    MotionValue* m_arc;
    TextLabel* m_time;
    TextLabel* m_caption;
    Layer m_trackLayer;
    Layer m_arcLayer;
};

} // namespace tolvane
