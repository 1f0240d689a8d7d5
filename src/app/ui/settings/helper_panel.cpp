/*
 * Sends status, install and uninstall requests to the helper control and keeps the last status
 * with a count of requests still open. Each request starts with begin and its callback ends with
 * finish; both emit changed, on which a view reads status() and busy() again. Install and
 * uninstall do not start while busy, but a refresh may overlap them.
 */
#include "ui/settings/helper_panel.h"

#include "store/state_store.h"
#include "ui/settings/settings_seams.h"
#include "ui/settings/settings_texts.h"

namespace tolvane {

HelperPanel::HelperPanel(StateStore& store, std::shared_ptr<HelperControl> control, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_control(std::move(control))
{
}

// A count, not a flag: a failed install calls refresh inside its own callback, so two requests are
// open at once and the panel stays busy until both have finished.
void HelperPanel::begin()
{
    ++m_pending;
    Q_EMIT changed();
}

void HelperPanel::finish()
{
    --m_pending;
    Q_EMIT changed();
}

void HelperPanel::refresh()
{
    if (!m_control) {
        m_status.reset();
        Q_EMIT changed();
        return;
    }
    begin();
    m_control->status(this, [this](HelperStatus status) {
        m_status = std::move(status);
        finish();
    });
}

void HelperPanel::forgetStatus()
{
    m_status.reset();
    Q_EMIT changed();
}

void HelperPanel::install()
{
    if (!m_control) {
        m_store.showToast(QStringLiteral("当前构建未包含特权助手。"));
        return;
    }
    if (busy())
        return;
    begin();
    m_control->install(this, [this](HelperControl::Result result) {
        if (const auto* status = std::get_if<HelperStatus>(&result)) {
            m_status = *status;
            m_store.showToast(SettingsTexts::helperInstalledToast(*status));
        } else {
            refresh();
            m_store.showToast(std::get<HelperInstallError>(result).description());
        }
        finish();
    });
}

void HelperPanel::uninstall()
{
    if (!m_control || busy())
        return;
    begin();
    m_control->uninstall(this, [this](HelperControl::Result result) {
        // Read again on success too; the toast below uses the result at hand and does not wait for
        // this read.
        refresh();
        if (const auto* error = std::get_if<HelperInstallError>(&result))
            m_store.showToast(error->description());
        else
            m_store.showToast(SettingsTexts::helperRemovedToast(std::get<HelperStatus>(result)));
        finish();
    });
}

} // namespace tolvane
