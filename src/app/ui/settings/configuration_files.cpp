#include "ui/settings/configuration_files.h"

#include "store/state_store.h"
#include "transfer/transfer.h"
#include "ui/settings/settings_seams.h"
#include "ui/settings/settings_texts.h"

#include <algorithm>

#include <QSaveFile>

namespace tolvane {

ConfigurationFiles::ConfigurationFiles(StateStore& store, FileChooser& files, Clock now)
    : m_store(store)
    , m_files(files)
    , m_now(std::move(now))
{
}

void ConfigurationFiles::exportSections(QWidget* parent, const std::set<TransferSection>& sections)
{
    const QDateTime at = m_now();
    const std::vector<TransferSection> list(sections.begin(), sections.end());
    const ExportBundle bundle = Transfer::make(m_store.state(), m_store.statsLog(), list, at);
    // Refused before a file is chosen: what an application at its first start could not import is no
    // export. A state the app holds may be more than its file takes (adding rules is not refused when the
    // saves begin to fail), and the first-run state's demo data may tip a file at the limit over it.
    const std::optional<QByteArray> data =
        m_store.importable(bundle) ? Transfer::encode(bundle) : std::optional<QByteArray>();
    if (!data) {
        m_store.showToast(SettingsTexts::exportTooLargeToast());
        return;
    }
    const std::optional<QString> path = m_files.saveFile(
        parent, QStringLiteral("导出配置"), Transfer::suggestedFilename(at), SettingsTexts::exportFileFilters());
    if (!path || path->isEmpty())
        return;
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*data) != data->size() || !file.commit()) {
        m_store.showToast(QStringLiteral("导出失败：") + file.errorString());
        return;
    }
    m_store.showToast(SettingsTexts::exportToast(bundle.sections.size()));
}

void ConfigurationFiles::importFile(QWidget* parent)
{
    if (const std::optional<TransferError> refused = Transfer::refusal(m_store.state())) {
        m_store.showToast(refused->description());
        return;
    }
    const std::optional<QString> path =
        m_files.openFile(parent, QStringLiteral("导入配置"), SettingsTexts::exportFileFilters());
    if (!path || path->isEmpty())
        return;
    const Transfer::DecodeResult decoded = Transfer::decode(*path);
    if (const auto* error = std::get_if<TransferError>(&decoded)) {
        m_store.showToast(QStringLiteral("导入失败：") + error->description());
        return;
    }
    const ExportBundle& bundle = std::get<ExportBundle>(decoded);
    const bool wantsStrictMode = bundle.settings && bundle.settings->forcedFocus;
    const auto result = m_store.importBundle(bundle);
    const auto* applied = std::get_if<std::vector<TransferSection>>(&result);
    if (!applied)
        return; // the store has said why
    const bool switchedOff = wantsStrictMode && !m_store.state().settings.forcedFocus;
    const bool statsApplied = std::find(applied->begin(), applied->end(), TransferSection::Stats) != applied->end();
    m_store.showToast(SettingsTexts::importToast(*applied, switchedOff, Transfer::unusableRules(bundle),
                                                 statsApplied ? bundle.unreadableEvents : 0));
}

} // namespace tolvane
