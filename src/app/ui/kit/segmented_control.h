#pragma once

#include "ui/kit/kit_button.h"
#include "ui/kit/motion_value.h"

#include <QList>
#include <QVariant>
#include <QWidget>

class QHBoxLayout;

namespace tolvane {

// One segment of a SegmentedControl: a click on it asks for its value. Accessible as a radio button checked
// while it is the selected one; arrow keys ask for the neighbouring segment (stepRequested).
class SegmentButton : public KitButton {
    Q_OBJECT
public:
    explicit SegmentButton(const QString& label, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString& label);
    bool isSelected() const { return isChecked(); }
    // Shows the selection, animated unless `animated` is false (a new segment starts in its state).
    void setSelected(bool selected, bool animated = true);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QString visibleText() const override { return m_label; }
    QAccessible::Role accessibleRole() const override { return QAccessible::RadioButton; }
    qreal focusRingRadius() const override { return 3; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    MotionValue* m_selection;
};

// Picks one value out of a few labelled options, shown as a row of segments in option order. It shows the
// value its owner passes; a click on any segment, the selected one included, asks for that segment's value
// through changeRequested() and changes nothing by itself. No option equal to the value: nothing highlighted.
// Values are QVariants compared with ==; typed owners convert with QVariant::fromValue and value<T>().
// From the keyboard it is one stop of the Tab chain, as a radio group: the selected segment (the first when
// none is) takes the focus, and Left/Right or Up/Down ask for the previous or next value, wrapping around;
// the focus follows the selection once the owner has passed it back.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    struct Option {
        QVariant value;
        QString label;
        bool operator==(const Option&) const = default;
    };

    explicit SegmentedControl(const QList<Option>& options = {}, const QVariant& value = {}, QWidget* parent = nullptr);

    QList<Option> options() const { return m_options; }
    // Segments are kept by position: existing ones are relabelled, extra ones added or removed.
    void setOptions(const QList<Option>& options);
    QVariant value() const { return m_value; }
    void setValue(const QVariant& value);
    QList<SegmentButton*> segments() const { return m_segments; }

Q_SIGNALS:
    void changeRequested(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showSelection(bool animated);
    void step(SegmentButton* from, int step);

    QList<Option> m_options;
    QVariant m_value;
    QList<SegmentButton*> m_segments;
    QHBoxLayout* m_row;
};

} // namespace tolvane
