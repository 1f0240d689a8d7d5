#pragma once

#include <QWidget>

class QVBoxLayout;

namespace tolvane {

class TextLabel;

// The titled card of each configuration section of the focus screen: the title upper-cased 12 px above the
// owner's content, padded 16 on `bg` with a 1 px `border`, standing 16 below whatever comes before it.
class FocusConfigPanel : public QWidget {
    Q_OBJECT
public:
    explicit FocusConfigPanel(const QString& title, QWidget* parent = nullptr);

    QVBoxLayout* contentLayout() const { return m_content; }
    TextLabel* titleLabel() const { return m_title; }

private:
    TextLabel* m_title;
    QVBoxLayout* m_content;
};

} // namespace tolvane
