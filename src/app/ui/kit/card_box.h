#pragma once

#include <optional>

#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace tolvane {

class TextLabel;

// The card: a full-width `surface` panel with a 1 px `border`, padded on all sides, with an optional header
// (the title upper-cased, the hint at the trailing end) 12 px above the content. A hint without a title is
// not shown. The owner fills contentLayout().
class CardBox : public QWidget {
    Q_OBJECT
public:
    explicit CardBox(const std::optional<QString>& title = std::nullopt,
                     const std::optional<QString>& hint = std::nullopt, int padding = 16, QWidget* parent = nullptr);

    void setTitle(const std::optional<QString>& title);
    void setHint(const std::optional<QString>& hint);
    void setPadding(int padding);
    // A leading-aligned column without spacing.
    QVBoxLayout* contentLayout() const { return m_content; }
    TextLabel* titleLabel() const { return m_title; }
    TextLabel* hintLabel() const { return m_hint; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showHeader();

    QVBoxLayout* m_column;
    QWidget* m_header;
    TextLabel* m_title;
    TextLabel* m_hint;
    QVBoxLayout* m_content;
    bool m_hasTitle = false;
    bool m_hasHint = false;
};

} // namespace tolvane
