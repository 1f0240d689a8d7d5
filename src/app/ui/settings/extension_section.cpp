/*
 * Draws a row for each browser family the panel has a status for, with buttons to install, repair
 * or remove its manifest. The rows are built once for all families and from then on are shown,
 * hidden and updated by showRows(). A click travels from the row as a signal to the section, which
 * calls the panel and then showRows() to draw the statuses the panel has read again. Until
 * appeared() makes the first read there are no statuses, so the rows stay hidden.
 */
#include "ui/settings/extension_section.h"

#include "ui/kit/badge_label.h"
#include "ui/kit/metrics.h"
#include "ui/kit/palette_context.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tolvane {

ExtensionRow::ExtensionRow(BrowserKind browser, QWidget* parent)
    : QWidget(parent)
    , m_browser(browser)
    , m_badge(new BadgeLabel(QString()))
    , m_remove(new TextButton(QStringLiteral("移除"), ButtonTone::Ghost, true))
    , m_install(new TextButton(QStringLiteral("安装"), ButtonTone::Primary, true))
{
    setObjectName(QStringLiteral("extension-") + storedValue(browser));
    setMinimumHeight(Metrics::settingsRowMinHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(SettingsWidgets::bodyText(label(browser), PaletteColor(&Palette::fg), this, QFont::Medium));
    m_badge->setObjectName(QStringLiteral("extensionBadge"));
    layout->addWidget(m_badge);
    layout->addStretch(1);
    m_remove->setObjectName(QStringLiteral("extensionRemove"));
    m_install->setObjectName(QStringLiteral("extensionInstall"));
    m_remove->setAccessibleName(QStringLiteral("移除 ") + label(browser));
    layout->addWidget(m_remove);
    layout->addWidget(m_install);
    // The row changes nothing itself; it passes its browser on, and the section acts on it.
    connect(m_remove, &TextButton::clicked, this, [this] { Q_EMIT removeRequested(m_browser); });
    connect(m_install, &TextButton::clicked, this, [this] { Q_EMIT installRequested(m_browser); });
}

void ExtensionRow::showStatus(const ExtensionStatus& status, bool showsBorder)
{
    m_badge->setText(status.label());
    m_badge->setTone(SettingsWidgets::badgeTone(SettingsTexts::extensionTone(status)));
    // There is nothing to remove until the manifest is installed, while the install button stays
    // and serves for repair as well.
    m_remove->setVisible(status.installed);
    m_install->setTitle(status.stale ? QStringLiteral("修复") : QStringLiteral("安装"));
    // Built from the title set just above, so the spoken name changes with it; the browser's name
    // tells apart buttons that read the same in other rows.
    m_install->setAccessibleName(m_install->title() + u' ' + label(m_browser));
    m_showsBorder = showsBorder;
    // The border is painted by this widget itself, so a changed flag shows only after a repaint.
    update();
}

void ExtensionRow::paintEvent(QPaintEvent*)
{
    if (!m_showsBorder)
        return;
    QPainter painter(this);
    // The bottom pixel line inside the widget: at a height of 48 it is y = 47.
    painter.fillRect(QRect(0, height() - 1, width(), 1), PaletteContext::of(this).borderSoft);
}

ExtensionSection::ExtensionSection(StateStore& store, std::shared_ptr<FileManager> fileManager,
                                   ExtensionPanel::FolderLookup folder, QWidget* parent)
    : AboutSection(
          QStringLiteral("浏览器扩展"),
          QStringLiteral(
              "扩展负责把浏览器的错误页换成「澄·境」的拦截页，并把拦截次数计入统计。安装后还需在浏览器的扩展页中"
              "加载未打包扩展。"),
          parent)
    , m_panel(store, std::move(fileManager), std::move(folder))
    , m_rowsBox(new QWidget(this))
{
    setObjectName(QStringLiteral("extensionSection"));
    QVBoxLayout* column = contentLayout();

    auto* rows = new QVBoxLayout(m_rowsBox);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (const BrowserKind browser : allCases<BrowserKind>()) {
        auto* row = new ExtensionRow(browser, m_rowsBox);
        // The panel has read the statuses again by the time install() returns, so showRows() draws
        // the new state.
        connect(row, &ExtensionRow::installRequested, this, [this](BrowserKind kind) {
            m_panel.install(kind);
            showRows();
        });
        connect(row, &ExtensionRow::removeRequested, this, [this](BrowserKind kind) {
            m_panel.remove(kind);
            showRows();
        });
        rows->addWidget(row);
        m_rows.push_back(row);
    }
    column->addWidget(m_rowsBox);

    auto* footer = new QWidget(this);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(0, 12, 0, 0);
    footerRow->setSpacing(8);
    auto* reveal = new TextButton(QStringLiteral("打开扩展文件夹"), ButtonTone::Ghost, true, footer);
    reveal->setObjectName(QStringLiteral("revealExtensionFolder"));
    footerRow->addWidget(reveal);
    footerRow->addStretch(1);
    column->addWidget(footer);
    connect(reveal, &TextButton::clicked, this, [this] { m_panel.revealFolder(); });
    // The panel has read nothing yet, so this hides the rows and their box.
    showRows();
}

void ExtensionSection::appeared()
{
    // The read has to come first, as showRows() draws what the panel holds and reads nothing
    // itself.
    m_panel.refresh();
    showRows();
}

void ExtensionSection::reset()
{
    m_panel.forgetStatuses();
    showRows();
}

void ExtensionSection::showRows()
{
    const std::vector<ExtensionStatus>& statuses = m_panel.statuses();
    for (ExtensionRow* row : m_rows) {
        // Matched by browser and not by position, because the list may be empty or lack a family.
        const auto status = std::find_if(statuses.begin(), statuses.end(),
                                         [row](const ExtensionStatus& s) { return s.browser == row->browser(); });
        row->setVisible(status != statuses.end());
        // The last status gets no border: of three, the first two draw one. For that to be the
        // bottom row, the statuses must be in the same order as the rows.
        if (status != statuses.end())
            row->showStatus(*status, status + 1 != statuses.end());
    }
    // Hides the empty box as a whole; the footer with the folder button lies outside it and stays.
    m_rowsBox->setVisible(!statuses.empty());
}

} // namespace tolvane
