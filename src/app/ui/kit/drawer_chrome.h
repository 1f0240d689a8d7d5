#pragma once

#include <optional>

#include <QWidget>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace tolvane {

class IconButton;
class TextLabel;

// The frame of every drawer, 380 px wide on `surface` with a 1 px `border` rule along its leading edge: a head
// (the title over an optional subtitle, and a close button; or the owner's custom head alone), a scrolling
// body the owner fills through contentLayout(), and a foot whose controls sit at the trailing end
// (footerLayout()). Only the close button and Escape, while focus is inside the drawer, Q_EMIT closeRequested().
// Its window title is the title, which names the drawer for screen readers.
class DrawerChrome : public QWidget {
    Q_OBJECT
public:
    explicit DrawerChrome(const QString& title, const std::optional<QString>& subtitle = std::nullopt,
                          QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const std::optional<QString>& subtitle);
    // Replaces the title block and the close button with `head` (the drawer takes it over).
    void setCustomHead(QWidget* head);
    // A leading-aligned column without spacing, padded 16 px, inside the scroll area.
    QVBoxLayout* contentLayout() const { return m_content; }
    // The foot's controls, 10 px apart, after a stretch.
    QHBoxLayout* footerLayout() const { return m_footer; }
    IconButton* closeButton() const { return m_close; }
    QScrollArea* scrollArea() const { return m_scroll; }
    TextLabel* titleLabel() const { return m_title; }
    TextLabel* subtitleLabel() const { return m_subtitle; }

Q_SIGNALS:
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_headSlot;
    QWidget* m_standardHead;
    TextLabel* m_title;
    TextLabel* m_subtitle;
    IconButton* m_close;
    QScrollArea* m_scroll;
    QVBoxLayout* m_content;
    QHBoxLayout* m_footer;
};

} // namespace tolvane
