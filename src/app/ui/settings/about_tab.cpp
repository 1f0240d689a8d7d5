/*
 * Lays out the about tab as one column: the brand block with its two buttons, then the data,
 * helper and extension sections. The tab keeps little state of its own and passes calls on to the
 * sections. Showing the tab tells the helper and extension sections that they have appeared,
 * refresh() updates the data section, and reset() reaches all three.
 */
#include "ui/settings/about_tab.h"

#include "model/app_info.h"
#include "store/state_store.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/typo.h"
#include "ui/settings/data_section.h"
#include "ui/settings/extension_section.h"
#include "ui/settings/helper_section.h"
#include "ui/settings/settings_seams.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tolvane {

// The three sections are created without a parent; adding them to the column at the end of the
// constructor makes them children of the tab, which then deletes them.
AboutTab::AboutTab(StateStore& store, ConfigurationFiles& files, const SettingsSeams& seams, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_data(new DataSection(store, files))
    , m_helper(new HelperSection(store, seams.helper))
    , m_extensions(new ExtensionSection(store, seams.fileManager, seams.extensionFolder))
{
    setObjectName(QStringLiteral("aboutTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* brand = new QWidget(this);
    auto* brandColumn = new QVBoxLayout(brand);
    brandColumn->setContentsMargins(0, 18, 0, 8);
    brandColumn->setSpacing(0);
    auto* name = new TextLabel(AppInfo::name(), Typo::aboutBrand(), PaletteColor(&Palette::fg), brand);
    name->setObjectName(QStringLiteral("aboutName"));
    brandColumn->addWidget(name, 0, Qt::AlignHCenter);
    auto* version =
        new TextLabel(QStringLiteral("v") + AppInfo::version() + QStringLiteral(" · Quorvel 重构原型 · 示例数据"),
                      Typo::aboutVersion(), PaletteColor(&Palette::muted), brand);
    version->setObjectName(QStringLiteral("aboutVersion"));
    version->setContentsMargins(0, 4, 0, 0);
    brandColumn->addWidget(version, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 16, 0, 0);
    buttons->setSpacing(8);
    auto* update = new TextButton(QStringLiteral("检查更新"), ButtonTone::Ghost, true, brand);
    update->setObjectName(QStringLiteral("checkUpdate"));
    auto* privacy = new TextButton(QStringLiteral("隐私协议"), ButtonTone::Ghost, true, brand);
    privacy->setObjectName(QStringLiteral("privacyButton"));
    // The equal stretches on both sides keep the pair of buttons centred.
    buttons->addStretch(1);
    buttons->addWidget(update);
    buttons->addWidget(privacy);
    buttons->addStretch(1);
    brandColumn->addLayout(buttons);
    column->addWidget(brand);
    connect(update, &TextButton::clicked, this,
            [this] { m_store.showToast(QStringLiteral("当前已是最新版本 v") + AppInfo::version()); });
    connect(privacy, &TextButton::clicked, this, &AboutTab::privacyRequested);

    column->addWidget(m_data);
    column->addWidget(m_helper);
    column->addWidget(m_extensions);
}

void AboutTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Skipping them means the sections are told just when the application itself shows
    // the tab, so the extension manifests are not read again on each restore.
    if (!event->spontaneous()) {
        m_helper->appeared();
        m_extensions->appeared();
    }
}

void AboutTab::refresh()
{
    // The extension section is left out because it reads its state in appeared().
    m_data->refresh();
}

void AboutTab::reset()
{
    m_data->reset();
    m_helper->reset();
    m_extensions->reset();
}

} // namespace tolvane
