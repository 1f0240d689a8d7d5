#pragma once

#include "ui/kit/metrics.h"
#include "ui/kit/motion_value.h"

#include <optional>

#include <QWidget>

class QLineEdit;

namespace tolvane {

class LengthLimit;

// The frame of every single-line text input: a borderless QLineEdit inside a fixed-height box with 10 px of
// side padding, a `bg` fill and a 1 px border that fades to `accent` while the input looks focused, an optional
// one-line placeholder drawn under the (transparent) input, and 55 % opacity when the chrome is disabled.
// By default the focused look follows the line edit's keyboard focus and the placeholder shows while its text
// is empty; setFocused() and setShowPlaceholder() hand either decision to the owner for good. Disabling the
// chrome only dims it: an owner that must refuse input also disables lineEdit(). For screen readers the input
// is named by the visible label beside it (setAccessibleLabel, which FieldBox calls) and described by its
// placeholder; an input without a label is named by its placeholder.
class InputChrome : public QWidget {
    Q_OBJECT
public:
    explicit InputChrome(bool monospaced = false, int height = Metrics::controlHeight, QWidget* parent = nullptr);
    // The block wall's look of the same input: 13 px text on `surface` with 12 px of side padding, 40 px high.
    static InputChrome* wallInput(QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    QString text() const;
    // Replaces the text without counting as an edit.
    void setText(const QString& text);

    // What the input takes at most (user-perceived characters, UTF-16 units; by default 32,767 units, the
    // most a line edit ever took): an edit past it, a paste included, is refused whole, the text staying as it
    // was, and `reason` is shown beside the input and said to screen readers.
    void setLengthLimit(std::optional<qsizetype> characters, std::optional<qsizetype> units, const QString& reason);
    const QString& lengthReason() const { return m_lengthReason; }

    bool isMonospaced() const { return m_monospaced; }
    void setMonospaced(bool monospaced);
    void setChromeHeight(int height);
    bool isChromeEnabled() const { return m_enabled; }
    void setChromeEnabled(bool enabled);
    bool isFocusedLook() const { return m_focused; }
    void setFocused(bool focused);
    std::optional<QString> placeholder() const { return m_placeholder; }
    void setPlaceholder(const std::optional<QString>& placeholder);
    bool isPlaceholderShown() const;
    void setShowPlaceholder(bool show);
    // Names the input by the label shown beside it.
    void setAccessibleLabel(const QString& label);
    // Describes the input by the hint shown below it, after its placeholder.
    void setAccessibleHint(const std::optional<QString>& hint);
    // Whether the input's name is its own (given by its owner), not its placeholder or a label's.
    bool hasOwnAccessibleName() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // The line edit gained or lost keyboard focus.
    void focusChanged(bool hasFocus);
    // An edit was refused for its length; the reason is shown and said.
    void lengthRefused();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QFont inputFont() const;
    int sidePadding() const;
    void applyLook();
    void showFocused(bool focused);
    void applyDescription();
    void sayLengthRefused();

    QLineEdit* m_edit;
    LengthLimit* m_limit = nullptr;
    QString m_lengthReason;
    bool m_monospaced;
    bool m_wall = false;
    int m_height;
    bool m_enabled = true;
    bool m_focused = false;
    bool m_ownerDecidesFocus = false;
    std::optional<QString> m_placeholder;
    bool m_showPlaceholder = false;
    bool m_ownerDecidesPlaceholder = false;
    std::optional<QString> m_label;
    std::optional<QString> m_hint;
    MotionValue* m_focus;
};

} // namespace tolvane
