/*
 * Shows the helper's state as a badge with a remove and an install button, all driven by a
 * HelperPanel that the section owns. Clicks go straight to the panel; it answers through its
 * changed signal, and refresh then rewrites badge, titles and enabled states from the panel's
 * status. The constructor reads no status itself: that starts with appeared, while reset drops the
 * last one.
 */
#include "ui/settings/helper_section.h"

#include "ui/kit/badge_label.h"
#include "ui/kit/kit_accessibility.h"
#include "ui/kit/metrics.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui/settings/helper_panel.h"
#include "ui/settings/settings_texts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tolvane {

HelperSection::HelperSection(StateStore& store, std::shared_ptr<HelperControl> control, QWidget* parent)
    : AboutSection(
          QStringLiteral("特权助手"),
          QStringLiteral("安装后，开始与结束专注都不再询问管理员密码。助手以系统服务运行，只接受一份主机名清单，"
                         "负责改写 /etc/hosts 中由本应用标记的行。未安装时仍会像现在一样弹出授权提示。"),
          parent)
    , m_panel(new HelperPanel(store, std::move(control), this))
    , m_badge(new BadgeLabel(QString()))
    , m_remove(new TextButton(QStringLiteral("移除"), ButtonTone::Ghost, true))
    , m_install(new TextButton(QStringLiteral("安装"), ButtonTone::Primary, true))
{
    setObjectName(QStringLiteral("helperSection"));
    QVBoxLayout* column = contentLayout();

    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("helperRow"));
    row->setMinimumHeight(Metrics::settingsRowMinHeight);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(
        SettingsWidgets::bodyText(QStringLiteral("系统服务"), PaletteColor(&Palette::fg), row, QFont::Medium));
    // The badge and both buttons were made without a parent; adding them to the layout gives them
    // to the row.
    m_badge->setObjectName(QStringLiteral("helperBadge"));
    layout->addWidget(m_badge);
    layout->addStretch(1);
    m_remove->setObjectName(QStringLiteral("helperRemove"));
    m_install->setObjectName(QStringLiteral("helperInstall"));
    m_remove->setAccessibleName(QStringLiteral("移除 特权助手"));
    layout->addWidget(m_remove);
    layout->addWidget(m_install);
    column->addWidget(row);

    connect(m_remove, &TextButton::clicked, m_panel, &HelperPanel::uninstall);
    connect(m_install, &TextButton::clicked, m_panel, &HelperPanel::install);
    connect(m_panel, &HelperPanel::changed, this, &HelperSection::refresh);
    // No status has been read yet, so this shows the section's empty state. It also gives the
    // install button its accessible name, which the constructor sets for the remove button alone.
    refresh();
}

void HelperSection::appeared()
{
    m_panel->refresh();
}

void HelperSection::reset()
{
    m_panel->forgetStatus();
}

void HelperSection::refresh()
{
    const std::optional<HelperStatus>& status = m_panel->status();
    m_badge->setText(SettingsTexts::helperLabel(status));
    m_badge->setTone(SettingsWidgets::badgeTone(SettingsTexts::helperTone(status)));
    // Hidden both when the helper is not installed and while no status is known.
    m_remove->setVisible(status && status->installed);
    // One button serves both purposes: a stale status titles it as a repair, anything else, an
    // unknown status included, as an install. The click calls install either way.
    m_install->setTitle(status && status->stale ? QStringLiteral("修复") : QStringLiteral("安装"));
    // Named by what they act on, as the browsers' buttons below are.
    updateAccessibleName(m_install, m_install->title() + QStringLiteral(" 特权助手"));
    m_remove->setEnabled(!m_panel->busy());
    m_install->setEnabled(!m_panel->busy());
}

} // namespace tolvane
