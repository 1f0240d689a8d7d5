/*
 * Lists the shortcuts from Constants::shortcuts() as rows in that order, built once in the
 * constructor.
 */
#include "ui/settings/shortcuts_tab.h"

#include "model/constants.h"
#include "ui/kit/settings_row.h"
#include "ui/settings/key_cap.h"

#include <QVBoxLayout>

namespace tolvane {

ShortcutsTab::ShortcutsTab(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("shortcutsTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const std::vector<Constants::Shortcut>& shortcuts = Constants::shortcuts();
    for (std::size_t i = 0; i < shortcuts.size(); ++i) {
        // The flag is false for the last row only: with three shortcuts it is true, true, false.
        // An empty list gives no rows.
        auto* row = new SettingsRow(shortcuts[i].name, std::nullopt, i + 1 < shortcuts.size(), this);
        row->setObjectName(QStringLiteral("shortcut-") + QString::number(i));
        row->addTrailing(new KeyCap(shortcuts[i].key));
        column->addWidget(row);
    }
}

} // namespace tolvane
