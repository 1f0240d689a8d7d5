#pragma once

#include <optional>

#include <QPointer>
#include <QWidget>

class QHBoxLayout;

namespace tolvane {

class TextLabel;

// A settings row: the title above an optional wrapping subtitle on the leading side, the owner's trailing
// control at the other end, at least 48 px high, a 1 px `borderSoft` rule below unless showsBorder is false.
// A clickable row (setClickable(true)) gets 4 px of side padding, turns `surfaceWarm` under the pointer and
// emits clicked() on a click anywhere outside its trailing control; it is then accessible as a button named by
// its title. A trailing control without an accessible name is named by the row's title (a text input is named
// by it unless its owner named it). The subtitle is told as the description of the row's button or of its
// trailing controls (unless their owner described them), not as a label of its own.
class SettingsRow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsRow(const QString& title, const std::optional<QString>& subtitle = std::nullopt,
                         bool showsBorder = true, QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    void setSubtitle(const std::optional<QString>& subtitle);
    void setShowsBorder(bool showsBorder);
    bool isClickable() const { return m_clickable; }
    void setClickable(bool clickable);
    bool isHovering() const { return m_hovering; }
    // Adds a trailing control (several are laid out side by side).
    void addTrailing(QWidget* widget);
    QHBoxLayout* trailingLayout() const { return m_trailing; }
    // Emits clicked() when the row is clickable and enabled (the accessible press action).
    void click();
    TextLabel* titleLabel() const { return m_title; }
    TextLabel* subtitleLabel() const { return m_subtitle; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyPadding();
    void describeBySubtitle();

    QHBoxLayout* m_row;
    TextLabel* m_title;
    TextLabel* m_subtitle;
    QHBoxLayout* m_trailing;
    QList<QPointer<QWidget>> m_controls;
    QString m_given; // the description last given to the button or the controls
    bool m_showsBorder = true;
    bool m_clickable = false;
    bool m_hovering = false;
    bool m_pressed = false;
};

} // namespace tolvane
