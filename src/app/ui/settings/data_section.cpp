/*
 * Shows a switch for each part of an export and the two buttons that start an export or an import.
 * The chosen parts live in m_sections: a switch changes the set, and refresh() then sets the
 * switches and the export button from it. The file work itself is done by ConfigurationFiles,
 * which gets the set as it stands at the click. refresh() also asks the transfer code whether an
 * import would be refused, so it has to be called again when the store's state changes.
 */
#include "ui/settings/data_section.h"

#include "store/state_store.h"
#include "transfer/transfer.h"
#include "ui/kit/kit_accessibility.h"
#include "ui/kit/list_row.h"
#include "ui/kit/metrics.h"
#include "ui/kit/reveal.h"
#include "ui/kit/text_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/toggle_switch.h"
#include "ui/settings/configuration_files.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tolvane {

DataSection::DataSection(StateStore& store, ConfigurationFiles& files, QWidget* parent)
    : AboutSection(QStringLiteral("数据"),
                   QStringLiteral(
                       "导出为 JSON 文件，可备份或在另一台机器上还原。配置导入时整体替换，统计导入时与现有记录合并。"),
                   parent)
    , m_store(store)
    , m_files(files)
    , m_export(new TextButton(QStringLiteral("导出…"), ButtonTone::Primary, true))
    , m_import(new TextButton(QStringLiteral("导入…"), ButtonTone::Ghost, true))
{
    setObjectName(QStringLiteral("dataSection"));
    QVBoxLayout* column = contentLayout();

    const auto& all = TransferSections::all();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const TransferSection section = all[i];
        // True for all rows but the last: with three sections, i = 0 and 1 give true and i = 2
        // gives false. Adding to i, rather than subtracting from the unsigned size, also avoids
        // wrapping round at size 0.
        auto* row = new ListRow(i + 1 < all.size(), this);
        row->setObjectName(QStringLiteral("section-") + storedValue(section));
        row->setMinimumHeight(Metrics::settingsRowMinHeight);
        row->contentLayout()->setContentsMargins(0, 0, 0, 0);
        QHBoxLayout* content = row->contentLayout();
        content->addWidget(SettingsWidgets::bodyText(label(section), PaletteColor(&Palette::fg), row, QFont::Medium));
        auto* detailText = SettingsWidgets::hintLine(detail(section), PaletteColor(&Palette::muted), row);
        detailText->setWordWrap(false);
        content->addWidget(detailText);
        content->addStretch(1);
        auto* toggle = new ToggleSwitch(true, row);
        toggle->setObjectName(QStringLiteral("export-") + storedValue(section));
        // Described by the explanation beside it, as a settings row's control is; the line is not read twice.
        toggle->setAccessibleName(label(section));
        toggle->setAccessibleDescription(detail(section));
        detailText->setToldWithControl(true);
        content->addWidget(toggle);
        // The section is captured by value, since the loop variable is gone by the time the switch
        // is used.
        connect(toggle, &ToggleSwitch::changeRequested, this, [this, section](bool on) {
            if (on)
                m_sections.insert(section);
            else
                m_sections.erase(section);
            refresh();
        });
        // refresh() goes through this list to find the switch of a section.
        m_switches.push_back({section, toggle});
        column->addWidget(row);
    }

    auto* buttons = new QWidget(this);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 12, 0, 0);
    buttonRow->setSpacing(8);
    m_export->setObjectName(QStringLiteral("exportButton"));
    m_import->setObjectName(QStringLiteral("importButton"));
    buttonRow->addWidget(m_export);
    buttonRow->addWidget(m_import);
    buttonRow->addStretch(1);
    column->addWidget(buttons);
    // The set is read when the button is pressed, so the export follows the latest choice.
    connect(m_export, &TextButton::clicked, this, [this] { m_files.exportSections(this, m_sections); });
    connect(m_import, &TextButton::clicked, this, [this] { m_files.importFile(this); });

    m_importNotice = SettingsWidgets::hintLine(QString(), PaletteColor(&Palette::warn), this);
    m_importNotice->setObjectName(QStringLiteral("importNotice"));
    m_importNotice->setContentsMargins(0, 8, 0, 0);
    column->addWidget(m_importNotice);
    Reveal::together(m_import, m_importNotice);
    // Must come last: it runs refresh(), which uses the filled switch list and m_importNotice, a
    // pointer that is not set until just above.
    reset();
}

void DataSection::reset()
{
    const auto& all = TransferSections::all();
    // Replaces the whole set, so earlier choices are dropped; the switches follow in refresh().
    m_sections = {all.begin(), all.end()};
    refresh();
}

void DataSection::refresh()
{
    for (const auto& [section, toggle] : m_switches)
        toggle->setOn(m_sections.contains(section));
    // With no section chosen there is nothing to export, so an empty set never reaches
    // exportSections() from the button.
    m_export->setEnabled(!m_sections.empty());
    // While an import would be refused the button stays in the Tab order, so a screen reader hears why as
    // the focus reaches it; pressed, it says why in a toast. The line below shows the same to the eye.
    const std::optional<TransferError> refused = Transfer::refusal(m_store.state());
    // Empty when an import is allowed, which clears the description and the notice left by an
    // earlier refusal.
    const QString reason = refused ? refused->description() : QString();
    updateAccessibleDescription(m_import, reason);
    m_importNotice->setSourceText(reason);
    m_importNotice->setVisible(refused.has_value());
    m_importNotice->setToldWithControl(refused.has_value());
}

} // namespace tolvane
