#pragma once

#include "ui/blocklist/add_rule_form.h"
#include "ui/kit/drawer_chrome.h"

#include <functional>

class QVBoxLayout;

namespace tolvane {

class FieldBox;
class InputChrome;
class PreviewBox;
class SegmentedControl;
class StateStore;
class TextButton;

// Adds one rule: a website rule whose type is detected from the typed pattern, with optional exceptions,
// or an application rule with process-name suggestions. Built each time it is presented; its only write is
// one addBlocklistItem. While a session runs the exceptions input is disabled, with a notice: new rules may
// be added then, exceptions may not (a rule added with typed exceptions says they were left out). A name in
// another script without an ASCII form is refused at the add, the reason in place of the pattern's hint.
class AddDrawer : public DrawerChrome {
    Q_OBJECT
public:
    AddDrawer(StateStore& store, BlocklistTab defaultType, std::function<void()> onClose, QWidget* parent = nullptr);

    const AddRuleForm& form() const { return m_form; }
    void submit();

Q_SIGNALS:
    // A rule of the list `tab` was added, just before the drawer asks to close.
    void added(tolvane::BlocklistTab tab);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void rebuildSuggestions();
    // The pattern's hint, or in its place why the pattern cannot be added.
    void showRefusal(const std::optional<QString>& refusal);
    void focusFirstField();

    StateStore& m_store;
    std::function<void()> m_onClose;
    AddRuleForm m_form;
    SegmentedControl* m_type;
    QWidget* m_websiteFields;
    QWidget* m_appFields;
    FieldBox* m_patternBox;
    InputChrome* m_pattern;
    FieldBox* m_exceptionsBox;
    InputChrome* m_exceptions;
    InputChrome* m_appName;
    InputChrome* m_processName;
    QWidget* m_suggestions;
    QVBoxLayout* m_suggestionList;
    QStringList m_shownSuggestions;
    PreviewBox* m_preview;
    TextButton* m_submit;
    bool m_focused = false;
};

} // namespace tolvane
