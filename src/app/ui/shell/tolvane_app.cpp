#include "ui/shell/tolvane_app.h"

#include "services/app_environment.h"
#include "ui/shell/main_window.h"
#include "ui/shell/tray_menu.h"

#include <cstdlib>

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>

namespace tolvane {
namespace {

// A lost display connection ends the process through exit() from inside the event loop, past every
// quit signal; the files are still written from the exit handlers then.
AppEnvironment* exitEnvironment = nullptr;

void shutdownAtExit()
{
    if (exitEnvironment)
        exitEnvironment->shutdown();
}

} // namespace

TolvaneApp::TolvaneApp(AppEnvironment& environment, QObject* parent)
    : QObject(parent)
    , terminate([] { QCoreApplication::quit(); })
    , m_environment(environment)
{
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        gui->setQuitOnLastWindowClosed(false); // closing the window hides it; the services keep running
    m_window = std::make_unique<MainWindow>(environment.store());
    m_window->onFirstShown = [this] { m_environment.start(); };
    m_tray = std::make_unique<TrayMenu>(environment.store(),
                                        TrayMenu::Handlers{[this] { showWindow(); }, [this] { quit(); }});
    m_window->addAction(m_tray->quitAction());

    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { m_environment.shutdown(); });
    static const bool registered = std::atexit(shutdownAtExit) == 0;
    Q_UNUSED(registered);
    exitEnvironment = &m_environment;
}

TolvaneApp::~TolvaneApp()
{
    if (exitEnvironment == &m_environment)
        exitEnvironment = nullptr;
}

void TolvaneApp::showWindow()
{
    if (m_window->isMinimized())
        m_window->showNormal();
    else
        m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void TolvaneApp::quit()
{
    m_environment.shutdown();
    if (terminate)
        terminate();
}

} // namespace tolvane
