#pragma once

#include "ui/kit/input_chrome.h"

namespace tolvane {

// A whole-number input bound to the owner's value: every edit is reduced to its numeric characters, and a
// text of ASCII digits is clamped into the range and reported through valueEdited() at once (an empty or
// unreadable text reports nothing). While the field has no focus it shows the value; losing focus shows it
// again. Shown first with value 0 and a placeholder, the text is empty so the placeholder shows.
class NumberField : public InputChrome {
    Q_OBJECT
public:
    NumberField(int value, int lowest, int highest, int width = 60, const QString& placeholder = QString(),
                QWidget* parent = nullptr);

    int value() const { return m_value; }
    // The owner's value; ignored while the field is being edited, shown once focus leaves.
    void setValue(int value);
    int lowest() const { return m_lowest; }
    int highest() const { return m_highest; }
    void setRange(int lowest, int highest);
    void setFieldWidth(int width);
    void setFieldPlaceholder(const QString& placeholder);

    // The edit rules, free of widgets: the numeric characters of `text`, and the clamped value a filtered
    // text stands for (none when it is empty or not plain ASCII digits that fit).
    static QString numericOnly(const QString& text);
    static std::optional<int> clampedValue(const QString& digits, int lowest, int highest);

Q_SIGNALS:
    void valueEdited(int value);

private:
    void edited(const QString& text);
    void showValue();

    int m_value;
    int m_lowest;
    int m_highest;
};

} // namespace tolvane
