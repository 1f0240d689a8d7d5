/*
 * Builds the settings screen once, as a column no wider than Metrics::narrowMax with five tab
 * widgets in one card, and from then on only updates it. A click on the tab control and code that
 * picks a tab both go through setTab(), which shows one of the five and hides the rest. Store
 * signals lead to refresh(), which passes the change on to the three tabs built over the store.
 * Nothing is rebuilt, so startAfresh() has to clear what the tabs have gathered.
 */
#include "ui/settings/settings_view.h"

#include "store/state_store.h"
#include "ui/kit/card_box.h"
#include "ui/kit/metrics.h"
#include "ui/kit/modal_host.h"
#include "ui/kit/part_swap.h"
#include "ui/kit/segmented_control.h"
#include "ui/kit/view_header.h"
#include "ui/settings/about_tab.h"
#include "ui/settings/configuration_files.h"
#include "ui/settings/general_tab.h"
#include "ui/settings/help_tab.h"
#include "ui/settings/privacy_dialog.h"
#include "ui/settings/rules_tab.h"
#include "ui/settings/shortcuts_tab.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tolvane {

SettingsView::SettingsView(StateStore& store, SettingsSeams seams, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_seams(std::move(seams))
{
    setObjectName(QStringLiteral("settingsView"));
    if (!m_seams.files)
        m_seams.files = std::make_shared<DialogFileChooser>();
    if (!m_seams.now)
        m_seams.now = [] { return QDateTime::currentDateTimeUtc(); };
    // Comes after the defaults above, because an absent chooser would be dereferenced here; the
    // about tab below is given this same object.
    m_files = std::make_unique<ConfigurationFiles>(m_store, *m_seams.files, m_seams.now);

    // The window's own scroll area scrolls this page, as it does every screen.
    auto* centre = new QHBoxLayout(this);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* columnWidget = new QWidget(this);
    columnWidget->setMaximumWidth(Metrics::narrowMax);
    columnWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The column alone has a stretch factor, so it takes the whole width up to its maximum; what
    // is left beyond that goes to the two side stretches equally, which centres it.
    centre->addStretch(0);
    centre->addWidget(columnWidget, 1);
    centre->addStretch(0);

    auto* column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ViewHeader(ViewID::Settings, columnWidget));

    m_tabs = new SegmentedControl();
    m_tabs->setObjectName(QStringLiteral("settingsTabs"));
    m_tabs->setAccessibleName(QStringLiteral("设置分页"));
    QList<SegmentedControl::Option> options;
    for (const SettingsTab tab : allCases<SettingsTab>())
        options.append({QVariant::fromValue(storedValue(tab)), label(tab)});
    m_tabs->setOptions(options);
    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->addWidget(m_tabs);
    tabRow->addStretch(1);
    column->addLayout(tabRow);
    // A value that is no stored name of a tab gives no enum value and leaves the current tab as it
    // is.
    connect(m_tabs, &SegmentedControl::changeRequested, this, [this](const QVariant& value) {
        if (const std::optional<SettingsTab> tab = enumFromStored<SettingsTab>(value.toString()))
            setTab(*tab);
    });

    column->addSpacing(16);
    m_card = new CardBox(std::nullopt, std::nullopt, 16, columnWidget);
    m_card->setObjectName(QStringLiteral("settingsCard"));
    m_general = new GeneralTab(m_store, m_seams.loginItem.get(), m_card);
    m_rules = new RulesTab(m_store, m_card);
    m_shortcuts = new ShortcutsTab(m_card);
    m_help = new HelpTab(m_card);
    m_about = new AboutTab(m_store, *m_files, m_seams, m_card);
    for (QWidget* tab : std::initializer_list<QWidget*>{m_general, m_rules, m_shortcuts, m_help, m_about})
        m_card->contentLayout()->addWidget(tab);
    column->addWidget(m_card);
    column->addStretch(1);

    m_privacy = dialogOverlay(this, [this] { return new PrivacyDialog([this] { setPrivacyOpen(false); }); });
    connect(m_about, &AboutTab::privacyRequested, this, [this] { setPrivacyOpen(true); });

    connect(&m_store, &StateStore::stateChanged, this, &SettingsView::refresh);
    connect(&m_store, &StateStore::passwordChanged, this, &SettingsView::refresh);
    // Last, once the control and all five tabs exist: these two calls reach into them.
    setTab(SettingsTab::General);
    refresh();
}

// Defined here, where ConfigurationFiles is a complete type: the header only declares it, and the
// unique_ptr needs the full definition to delete it.
SettingsView::~SettingsView() = default;

void SettingsView::setTab(SettingsTab tab)
{
    m_tab = tab;
    // Also needed when code picks the tab, as startAfresh() does, so that the control agrees with
    // the card.
    m_tabs->setValue(QVariant::fromValue(storedValue(tab)));
    // A tab chosen by a click while the focus is in the one it replaces: the focus goes to the new tab.
    PartSwap::apply(this, {{m_general, tab == SettingsTab::General},
                           {m_rules, tab == SettingsTab::Rules},
                           {m_shortcuts, tab == SettingsTab::Shortcuts},
                           {m_help, tab == SettingsTab::Help},
                           {m_about, tab == SettingsTab::About}});
}

bool SettingsView::isPrivacyOpen() const
{
    return m_privacy->isPresented();
}

void SettingsView::setPrivacyOpen(bool open)
{
    m_privacy->setPresented(open);
}

// The shortcuts and help tabs are built without the store, so they have nothing to bring up to
// date.
void SettingsView::refresh()
{
    m_general->refresh();
    m_rules->refresh();
    m_about->refresh();
}

void SettingsView::startAfresh()
{
    setPrivacyOpen(false);
    setTab(SettingsTab::General);
    m_general->reset();
    m_about->reset();
}

} // namespace tolvane
