#pragma once

#include "helperlink/helper_status.h"

#include <memory>
#include <optional>

#include <QObject>

namespace tolvane {

class HelperControl;
class StateStore;

// The state of the about tab's privileged helper section: the last status read and whether an
// operation is still running. Every installer call runs off the main thread; until its answer
// arrives the section's buttons are disabled.
class HelperPanel final : public QObject {
    Q_OBJECT

public:
    // No control: this build has no helper installer.
    HelperPanel(StateStore& store, std::shared_ptr<HelperControl> control, QObject* parent = nullptr);

    const std::optional<HelperStatus>& status() const { return m_status; }
    bool busy() const { return m_pending > 0; }

    void refresh();
    // Shows no status until the next read; an operation still running reports as usual.
    void forgetStatus();
    void install();
    void uninstall();

Q_SIGNALS:
    void changed();

private:
    void begin();
    void finish();

    StateStore& m_store;
    std::shared_ptr<HelperControl> m_control;
    std::optional<HelperStatus> m_status;
    int m_pending = 0;
};

} // namespace tolvane
