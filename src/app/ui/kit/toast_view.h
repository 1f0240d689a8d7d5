#pragma once

#include <QWidget>

namespace tolvane {

// The toast bubble: the message in 12.5 px semibold `fg` on `surface` with a 1 px `border` and a soft shadow
// below. It is as wide as its text up to maximumTextWidth(), then wraps; it takes no input. The shadow is
// painted inside the widget's margins (shadowMargins()), so place the widget by its bubbleRect(). It is an
// accessible notification named by its message; announce() tells screen readers about the message shown.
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
    // Announces the message as an alert. Qt's AT-SPI bridge passes no alerts on, but screen readers speak a
    // notification when it becomes shown: showing it does that, and for a message that replaces one still
    // on screen this says it once more.
    void announce();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QSizeF textSize() const;

    QString m_message;
    int m_maxTextWidth = 520;
    bool m_justShown = false;
};

} // namespace tolvane
