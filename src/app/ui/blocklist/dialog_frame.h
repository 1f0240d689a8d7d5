#pragma once

#include <optional>

#include <QWidget>

class QVBoxLayout;

namespace tolvane {

// The frame of the blocklist's centred dialogs: 440 px wide on `surface` with a 1 px `border`, 16 px of
// padding around a leading-aligned column without spacing. Never taller than the window leaves room for:
// what can shrink in it (a scrolled list) does, down to its least height.
class DialogFrame : public QWidget {
    Q_OBJECT
public:
    explicit DialogFrame(QWidget* parent = nullptr);

    QVBoxLayout* column() const { return m_column; }
    // The width of the column inside the padding.
    static int columnWidth();

    // The host places a dialog at its size hint: the height its wrapping texts need at its width.
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The modal host sizes a dialog once, when it shows it: one that grows later (an error line, more
    // chips) fits its surface to the new size itself, centred as before.
    void refit();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<int> room() const;

    QVBoxLayout* m_column;
};

} // namespace tolvane
