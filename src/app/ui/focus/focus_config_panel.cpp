/*
 * Builds a bordered card in its constructor, with the title above an empty column that an owner
 * fills through contentLayout().
 */
#include "ui/focus/focus_config_panel.h"

#include "ui/kit/framed_box.h"
#include "ui/kit/text_label.h"
#include "ui/kit/typo.h"

#include <QVBoxLayout>

namespace tolvane {

FocusConfigPanel::FocusConfigPanel(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_title(new TextLabel(title, Typo::cardTitle(), PaletteColor(&Palette::fg2)))
    , m_content(new QVBoxLayout)
{
    auto* card = new FramedBox(PaletteColor(&Palette::bg), PaletteColor(&Palette::border), QMargins(16, 16, 16, 16),
                               QBoxLayout::TopToBottom, this);
    m_title->setObjectName(QStringLiteral("panelTitle"));
    m_title->setUpperCase(true);
    m_title->setLetterSpacing(1.32);
    card->contentLayout()->addWidget(padded(m_title, QMargins(0, 0, 0, 12)));
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);
    // The column is created without a parent; adding it here hands it to the card, so widgets an
    // owner puts into it later land inside the border.
    card->contentLayout()->addLayout(m_content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 16, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(card);
}

} // namespace tolvane
