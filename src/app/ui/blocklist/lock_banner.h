#pragma once

#include <QWidget>

namespace tolvane {

class BadgeLabel;
class TextLabel;

// The notice above the rules while they cannot be changed: an "attention" badge with the lock icon, the
// wrapping message and an optional trailing control, on a warn-washed rounded box.
class LockBanner : public QWidget {
    Q_OBJECT
public:
    LockBanner(const QString& badge, const QString& message, QWidget* parent = nullptr);

    void addTrailing(QWidget* widget);
    TextLabel* messageLabel() const { return m_message; }
    BadgeLabel* badge() const { return m_badge; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BadgeLabel* m_badge;
    TextLabel* m_message;
};

} // namespace tolvane
