/*
 * Builds a screen heading from a column of three text labels, a stretch and a row for trailing
 * controls. setView() replaces the labels' texts and leaves the trailing controls in place, so one
 * header can serve a change of view.
 */
#include "ui/kit/view_header.h"

#include "ui/kit/text_label.h"
#include "ui/kit/typo.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tolvane {

ViewHeader::ViewHeader(ViewID view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
    , m_eyebrow(new TextLabel(QString(), Typo::eyebrow(), PaletteColor(&Palette::accent), this))
    , m_title(new TextLabel(QString(), Typo::viewTitle(), PaletteColor(&Palette::fg), this))
    , m_desc(new TextLabel(QString(), Typo::viewDesc(), PaletteColor(&Palette::muted), this))
    , m_trailing(new QHBoxLayout)
{
    m_eyebrow->setObjectName(QStringLiteral("viewEyebrow"));
    m_title->setObjectName(QStringLiteral("viewTitle"));
    m_desc->setObjectName(QStringLiteral("viewDesc"));
    m_eyebrow->setUpperCase(true);
    m_eyebrow->setLetterSpacing(1.6);
    m_eyebrow->setContentsMargins(0, 0, 0, 4);
    m_desc->setContentsMargins(0, 4, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(m_eyebrow);
    texts->addWidget(m_title);
    texts->addWidget(m_desc);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 18);
    row->setSpacing(12);
    row->addLayout(texts);
    row->addStretch(1);
    m_trailing->setContentsMargins(0, 0, 0, 0);
    m_trailing->setSpacing(8);
    row->addLayout(m_trailing);
    // Has to follow addLayout(): QLayout looks for the item among its own and changes nothing if
    // it is not there yet.
    row->setAlignment(m_trailing, Qt::AlignBottom);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The labels were created with empty text; this fills them in.
    setView(view);
}

void ViewHeader::setView(ViewID view)
{
    m_view = view;
    m_eyebrow->setSourceText(eyebrow(view));
    m_title->setSourceText(label(view));
    m_desc->setSourceText(desc(view));
}

void ViewHeader::addTrailing(QWidget* widget)
{
    // The layout is installed under this header, so the widget becomes the header's child and is
    // deleted with it.
    m_trailing->addWidget(widget, 0, Qt::AlignBottom);
}

} // namespace tolvane
