#pragma once

#include <QWidget>

class QVBoxLayout;

namespace tolvane {

// The frame of the blocklist's centred dialogs: 440 px wide on `surface` with a 1 px `border`, 16 px of
// padding around a leading-aligned column without spacing.
class DialogFrame : public QWidget {
    Q_OBJECT
public:
    explicit DialogFrame(QWidget* parent = nullptr);

    QVBoxLayout* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_column;
};

} // namespace tolvane
