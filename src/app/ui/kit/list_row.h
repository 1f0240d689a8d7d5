#pragma once

#include <QWidget>

class QHBoxLayout;

namespace tolvane {

// A bare list row: the owner's children side by side 10 px apart and centred vertically, at least 44 px high,
// 4 px of side padding, and a 1 px `borderSoft` rule below unless showsBorder is false.
class ListRow : public QWidget {
    Q_OBJECT
public:
    explicit ListRow(bool showsBorder = true, QWidget* parent = nullptr);

    bool showsBorder() const { return m_showsBorder; }
    void setShowsBorder(bool showsBorder);
    QHBoxLayout* contentLayout() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_content;
    bool m_showsBorder;
};

} // namespace tolvane
