#pragma once

#include "model/enums.h"

#include <QWidget>

class QHBoxLayout;

namespace tolvane {

class TextLabel;

// The head of a main screen: the screen's eyebrow upper-cased in `accent`, its title and its description,
// with the owner's trailing controls at the right, bottom-aligned; 18 px of space below.
class ViewHeader : public QWidget {
    Q_OBJECT
public:
    explicit ViewHeader(ViewID view, QWidget* parent = nullptr);

    ViewID view() const { return m_view; }
    void setView(ViewID view);
    // Adds a trailing control, aligned on the bottom line.
    void addTrailing(QWidget* widget);
    QHBoxLayout* trailingLayout() const { return m_trailing; }
    TextLabel* eyebrowLabel() const { return m_eyebrow; }
    TextLabel* titleLabel() const { return m_title; }
    TextLabel* descLabel() const { return m_desc; }

private:
    ViewID m_view;
    TextLabel* m_eyebrow;
    TextLabel* m_title;
    TextLabel* m_desc;
    QHBoxLayout* m_trailing;
};

} // namespace tolvane
