#pragma once

#include "ui/kit/palette_color.h"

#include <optional>

#include <QWidget>

class QVBoxLayout;

namespace tolvane {

class TextLabel;

// The caption over a form field, as a FieldBox draws it, for a field laid out another way.
TextLabel* fieldCaption(const QString& text, QWidget* parent = nullptr);

// A labelled form field: the label, the content and, only when given, a wrapping hint below, 6 px apart.
// The owner fills contentLayout(); every text input placed in it is named by the label for screen readers.
class FieldBox : public QWidget {
    Q_OBJECT
public:
    explicit FieldBox(const QString& label, const std::optional<QString>& hint = std::nullopt,
                      const std::optional<PaletteColor>& hintColor = std::nullopt, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setHint(const std::optional<QString>& hint);
    // The hint's colour; none means `muted`.
    void setHintColor(const std::optional<PaletteColor>& hintColor);
    QVBoxLayout* contentLayout() const { return m_content; }
    TextLabel* label() const { return m_label; }
    TextLabel* hintLabel() const { return m_hint; }

protected:
    bool event(QEvent* event) override;

private:
    void labelInputs();

    bool m_built = false; // children arrive while the box is being built
    QString m_given;      // the label last given to the inputs
    TextLabel* m_label;
    QVBoxLayout* m_content;
    TextLabel* m_hint;
};

} // namespace tolvane
