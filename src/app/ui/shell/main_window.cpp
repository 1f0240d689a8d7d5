#include "ui/shell/main_window.h"

#include "model/app_info.h"
#include "ui/kit/kit_accessibility.h"
#include "ui/shell/menu_commands.h"

#include <QVBoxLayout>

namespace tolvane {

MainWindow::MainWindow(StateStore& store, RootView::Options options, QWidget* parent)
    : QWidget(parent)
    , m_root(new RootView(store, std::move(options), this))
    , m_commands(new MenuCommands(*this, store, [this] { m_root->escape(); }))
{
    setObjectName(QStringLiteral("mainWindow"));
    // A frame to screen readers, which name the window they speak of by it (a plain widget is a filler).
    setAccessibleRole(this, QAccessible::Window);
    setWindowTitle(AppInfo::name());
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_root);
    setMinimumSize(minimumContentSize);
    resize(defaultSize);
}

MainWindow::~MainWindow() = default;

bool MainWindow::focusNextPrevChild(bool next)
{
    return m_root->moveFocus(next) || QWidget::focusNextPrevChild(next);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (onFirstShown)
        std::exchange(onFirstShown, nullptr)();
}

} // namespace tolvane
