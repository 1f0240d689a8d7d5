#pragma once

#include "ui/blocklist/dialog_frame.h"

#include <functional>

#include <QString>

class QVBoxLayout;

namespace tolvane {

class ElidedLabel;
class FlowLayout;
class InputChrome;
class StateStore;
class TextButton;
class TextLabel;
struct WebsiteRule;

// The exceptions of one website rule: chips that remove, an input that adds, each change sent to the store
// at once. It reads the rule from the store on every change; while a session runs nothing here changes the
// exceptions (the input, "添加" and the chips' remove buttons are disabled, with a notice, also when a session
// starts while it is open).
class ExceptionsDialog : public DialogFrame {
    Q_OBJECT
public:
    ExceptionsDialog(StateStore& store, const QString& ruleId, std::function<void()> onClose,
                     QWidget* parent = nullptr);

    void add();
    void refresh();

private:
    const WebsiteRule* rule() const;

    StateStore& m_store;
    QString m_ruleId;
    std::function<void()> m_onClose;
    ElidedLabel* m_pattern;
    QWidget* m_chips;
    QWidget* m_chipScroll;
    FlowLayout* m_flow;
    QStringList m_shown;
    bool m_shownEditable = true;
    TextLabel* m_none;
    InputChrome* m_input;
    TextButton* m_addButton;
    TextLabel* m_lockNotice;
};

} // namespace tolvane
