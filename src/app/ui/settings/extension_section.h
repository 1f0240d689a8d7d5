#pragma once

#include "extension/extension_status.h"
#include "ui/settings/extension_panel.h"
#include "ui/settings/settings_widgets.h"

#include <vector>

namespace tolvane {

class BadgeLabel;
class StateStore;
class TextButton;
class TextLabel;

// One browser family's row: its name, the manifest's state and the buttons for it.
class ExtensionRow : public QWidget {
    Q_OBJECT
public:
    explicit ExtensionRow(BrowserKind browser, QWidget* parent = nullptr);

    BrowserKind browser() const { return m_browser; }
    void showStatus(const ExtensionStatus& status, bool showsBorder);

Q_SIGNALS:
    void installRequested(BrowserKind browser);
    void removeRequested(BrowserKind browser);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BrowserKind m_browser;
    BadgeLabel* m_badge;
    TextButton* m_remove;
    TextButton* m_install;
    bool m_showsBorder = true;
};

// The about tab's browser extension section: the native-messaging manifest of each browser family and the
// shipped extension folder. The manifests are read each time the section comes on screen.
class ExtensionSection : public AboutSection {
    Q_OBJECT
public:
    ExtensionSection(StateStore& store, std::shared_ptr<FileManager> fileManager, ExtensionPanel::FolderLookup folder,
                     QWidget* parent = nullptr);

    const ExtensionPanel& panel() const { return m_panel; }
    void appeared();
    // A fresh screen: no rows until the next read.
    void reset();

private:
    void showRows();

    ExtensionPanel m_panel;
    QWidget* m_rowsBox;
    std::vector<ExtensionRow*> m_rows;
};

} // namespace tolvane
