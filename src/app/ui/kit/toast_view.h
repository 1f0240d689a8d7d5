#pragma once

#include <QWidget>

namespace tolvane {

// The toast bubble: the message in 12.5 px semibold `fg` on `surface` with a 1 px `border` and a soft shadow
// below. It is as wide as its text up to maximumTextWidth(), then wraps; it takes no input. The shadow is
// painted inside the widget's margins (shadowMargins()), so place the widget by its bubbleRect().
class ToastView : public QWidget {
    Q_OBJECT
public:
    explicit ToastView(const QString& message = QString(), QWidget* parent = nullptr);

    QString message() const { return m_message; }
    void setMessage(const QString& message);
    void setMaximumTextWidth(int width);
    static QMargins shadowMargins();
    // The bubble inside the widget, without the shadow's room.
    QRect bubbleRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF textSize() const;

    QString m_message;
    int m_maxTextWidth = 520;
};

} // namespace tolvane
