#pragma once

#include "ui/kit/palette_color.h"
#include "ui/settings/settings_texts.h"

#include <QWidget>

class QVBoxLayout;

namespace tolvane {

class TextLabel;
enum class BadgeTone;

// The recurring text styles and frames of the settings screen.
namespace SettingsWidgets {

// A section's small upper-case title (11, semibold, tracking 1.32).
TextLabel* sectionTitle(const QString& text, const PaletteColor& color, QWidget* parent);
// A wrapping hint line (Typo::hint, tracking 0.42).
TextLabel* hintLine(const QString& text, const PaletteColor& color, QWidget* parent);
// A line of body text in 12.5 points.
TextLabel* bodyText(const QString& text, const PaletteColor& color, QWidget* parent,
                    QFont::Weight weight = QFont::Normal);
BadgeTone badgeTone(SettingsTexts::Tone tone);

} // namespace SettingsWidgets

// A block of the about tab: a 1 px `borderSoft` rule along its top edge, 14 px of space below it, the
// section's title and description, then the content, which fills contentLayout().
class AboutSection : public QWidget {
    Q_OBJECT
public:
    AboutSection(const QString& title, const QString& description, QWidget* parent = nullptr);
    QVBoxLayout* contentLayout() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_content;
};

} // namespace tolvane
