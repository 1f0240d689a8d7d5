#pragma once

#include "model/settings.h"

#include <vector>

#include <QWidget>

namespace tolvane {

class NumberField;
class StateStore;
class ToggleSwitch;

// The block under "桌面通知" while notifications are on: one switch per notification event and the
// interval between block notices.
class NotificationOptions : public QWidget {
    Q_OBJECT
public:
    explicit NotificationOptions(StateStore& store, QWidget* parent = nullptr);

    void refresh(const Settings& settings);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StateStore& m_store;
    std::vector<std::pair<NotifyEvent, ToggleSwitch*>> m_switches;
    NumberField* m_interval;
};

} // namespace tolvane
