#pragma once

#include <QScrollBar>

class QAbstractScrollArea;

namespace tolvane {

// The kit's scroll bar: a 10 px lane without arrow buttons or a drawn track, holding a rounded 6 px handle in
// `border` that turns `muted` under the pointer and while dragged. A click beside the handle pages, as Qt's
// own bar does.
class ThinScrollBar : public QScrollBar {
    Q_OBJECT
public:
    static constexpr int extent = 10;
    static constexpr int minimumHandle = 24;

    explicit ThinScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);
    // Gives `area` a thin vertical bar in place of Qt's.
    static void install(QAbstractScrollArea* area);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tolvane
