/*
 * Makes the text labels the settings screen shares, each with its font and spacing set in one
 * place, and the about tab's section frame, which builds its heading and description from those
 * same helpers. The callers pass the colour and the parent widget.
 */
#include "ui/settings/settings_widgets.h"

#include "ui/kit/badge_label.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/text_label.h"
#include "ui/kit/typo.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tolvane {

TextLabel* SettingsWidgets::sectionTitle(const QString& text, const PaletteColor& color, QWidget* parent)
{
    auto* label = new TextLabel(text, Typo::ui(11, QFont::DemiBold), color, parent);
    label->setUpperCase(true);
    label->setLetterSpacing(1.32);
    return label;
}

TextLabel* SettingsWidgets::hintLine(const QString& text, const PaletteColor& color, QWidget* parent)
{
    auto* label = new TextLabel(text, Typo::hint(), color, parent);
    label->setLetterSpacing(0.42);
    label->setWordWrap(true);
    return label;
}

TextLabel* SettingsWidgets::bodyText(const QString& text, const PaletteColor& color, QWidget* parent,
                                     QFont::Weight weight)
{
    return new TextLabel(text, Typo::ui(12.5, weight), color, parent);
}

BadgeTone SettingsWidgets::badgeTone(SettingsTexts::Tone tone)
{
    // There is no default case, so a compiler can warn when a new Tone is not handled; Neutral
    // leaves the switch and shares the final return with any value outside the enum.
    switch (tone) {
    case SettingsTexts::Tone::Success:
        return BadgeTone::Success;
    case SettingsTexts::Tone::Attention:
        return BadgeTone::Attention;
    case SettingsTexts::Tone::Neutral:
        break;
    }
    return BadgeTone::Neutral;
}

AboutSection::AboutSection(const QString& title, const QString& description, QWidget* parent)
    : QWidget(parent)
    , m_content(new QVBoxLayout(this))
{
    m_content->setContentsMargins(0, 14, 0, 0);
    // The gaps come from the labels' own bottom margins, 8 under the title and 12 under the
    // description, so widgets added later touch unless they bring their own.
    m_content->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* heading = SettingsWidgets::sectionTitle(title, PaletteColor(&Palette::muted), this);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    heading->setContentsMargins(0, 0, 0, 8);
    m_content->addWidget(heading);
    auto* text = SettingsWidgets::hintLine(description, PaletteColor(&Palette::muted), this);
    text->setObjectName(QStringLiteral("sectionDescription"));
    text->setContentsMargins(0, 0, 0, 12);
    m_content->addWidget(text);
}

void AboutSection::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The colour is looked up at each paint, so a changed theme needs only a repaint.
    painter.fillRect(QRect(0, 0, width(), 1), PaletteContext::of(this).borderSoft);
}

} // namespace tolvane
