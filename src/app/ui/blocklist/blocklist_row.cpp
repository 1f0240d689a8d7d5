/*
 * Lays out one reusable row and fills it from whichever rule `display` is given. The row keeps a
 * copy of that rule in `m_item`, and its click handlers read the id from there, so the copy must
 * match what is on screen. Clicks leave the row as signals carrying the id; the rule itself is not
 * changed here. `display` sets each text and control state anew, so nothing from the rule shown
 * before is left visible.
 */
#include "ui/blocklist/blocklist_row.h"

#include "ui/blocklist/elided_label.h"
#include "ui/kit/badge_label.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/kit_accessibility.h"
#include "ui/kit/metrics.h"
#include "ui/kit/text_button.h"
#include "ui/kit/toggle_switch.h"
#include "ui/kit/typo.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tolvane {

BlocklistRow::BlocklistRow(QWidget* parent)
    : ListRow(true, parent)
    , m_primary(new ElidedLabel(QString(), Typo::mono(12.5), PaletteColor(&Palette::fg), this))
    , m_secondary(new ElidedLabel(QString(), Typo::listSub(), PaletteColor(&Palette::muted), this))
    , m_hits(new BadgeLabel(QString(), BadgeTone::Neutral, std::nullopt, 10, this))
    , m_exceptions(new TextButton(QString(), ButtonTone::Ghost, true, this))
    , m_switch(new ToggleSwitch(false, this))
    , m_delete(new IconButton(IconID::Trash, 14, Metrics::iconButtonSmall, this))
{
    m_primary->setObjectName(QStringLiteral("rulePrimary"));
    m_secondary->setObjectName(QStringLiteral("ruleSecondary"));
    m_hits->setObjectName(QStringLiteral("ruleHits"));
    m_exceptions->setObjectName(QStringLiteral("exceptionsButton"));
    m_exceptions->setIcon(IconID::Unlock);
    m_exceptions->setIconSize(12);
    m_switch->setObjectName(QStringLiteral("enableSwitch"));
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_delete->setToolTip(QStringLiteral("删除"));

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    texts->addWidget(m_primary);
    texts->addWidget(m_secondary);
    QHBoxLayout* row = contentLayout();
    // The stretch gives spare width to the two texts, which keeps the badge and the controls
    // together at the trailing edge.
    row->addLayout(texts, 1);
    row->addWidget(m_hits);
    row->addWidget(m_exceptions);
    row->addWidget(m_switch);
    row->addWidget(m_delete);

    // The id is read when the click happens, so these connections are made once and still name the
    // right rule after the row has been given another.
    connect(m_exceptions, &QAbstractButton::clicked, this, [this] { Q_EMIT exceptionsRequested(m_item.id()); });
    connect(m_switch, &ToggleSwitch::changeRequested, this, [this] { Q_EMIT toggleRequested(m_item.id()); });
    connect(m_delete, &QAbstractButton::clicked, this, [this] { Q_EMIT deleteRequested(m_item.id()); });
    // Puts the row in a defined state before the first real rule. The argument is `m_item` itself,
    // so no change of kind is seen and the fonts chosen in the initialisers stay.
    display(m_item, false, false);
}

QString BlocklistRow::exceptionsText(qsizetype count)
{
    return count >= 1 ? QStringLiteral("例外 · ") + QString::number(count) : QStringLiteral("例外");
}

QString BlocklistRow::hitsText(qint64 hits)
{
    return QString::number(hits) + QStringLiteral(" 次");
}

void BlocklistRow::display(const BlocklistItem& item, bool isLast, bool readOnly)
{
    // Typo builds a new font at each call, and a row shows another rule at every scroll.
    const bool kindChanged = item.rule.index() != m_item.rule.index();
    // The kinds have to be compared before this assignment: afterwards they would be equal, and a
    // row going from a website to an application would keep its monospaced font.
    m_item = item;
    setShowsBorder(!isLast);
    QString name;
    bool enabled = false;
    if (const auto* site = std::get_if<WebsiteRule>(&item.rule)) {
        name = site->pattern;
        if (kindChanged)
            m_primary->setFont(Typo::mono(12.5));
        m_primary->setText(site->pattern);
        m_secondary->setText(label(site->type));
        m_hits->setText(hitsText(site->hits));
        m_exceptions->setTitle(exceptionsText(site->exceptions.size()));
        // The visible title is the same on many rows, so the rule's name is added to tell the
        // buttons apart for a screen reader.
        updateAccessibleName(m_exceptions, exceptionsText(site->exceptions.size()) + u' ' + name);
        m_exceptions->setVisible(true);
        enabled = site->enabled;
    } else {
        const AppRule& app = std::get<AppRule>(item.rule);
        name = app.name;
        if (kindChanged)
            m_primary->setFont(Typo::listTitle());
        m_primary->setText(app.name);
        m_secondary->setText(app.processName);
        m_hits->setText(hitsText(app.hits));
        // Hidden rather than cleared: the old title stays on the button until a website rule sets
        // a new one and shows it again.
        m_exceptions->setVisible(false);
        enabled = app.enabled;
    }
    m_exceptions->setEnabled(!readOnly);
    // The switch takes its position from the rule at each display, so it follows the stored value.
    m_switch->setOn(enabled);
    m_switch->setEnabled(!readOnly);
    updateAccessibleName(m_switch, QStringLiteral("启用 ") + name);
    m_delete->setEnabled(!readOnly);
    updateAccessibleName(m_delete, QStringLiteral("删除 ") + name);
}

} // namespace tolvane
