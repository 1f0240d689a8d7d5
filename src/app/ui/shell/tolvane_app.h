#pragma once

#include <functional>
#include <memory>

#include <QObject>

namespace tolvane {

class AppEnvironment;
class MainWindow;
class TrayMenu;

// The application around the one environment: the main window, the tray menu and the single way
// out. Every exit (the tray's quit item, Ctrl+Q, the end of the desktop session, SIGTERM, SIGINT and a
// lost display connection) runs the environment's orderly shutdown exactly once.
class TolvaneApp final : public QObject {
    Q_OBJECT

public:
    explicit TolvaneApp(AppEnvironment& environment, QObject* parent = nullptr);
    ~TolvaneApp() override;

    MainWindow& window() const { return *m_window; }
    TrayMenu& tray() const { return *m_tray; }

    // Shows the window (also after it was closed), restores it when minimised and brings it forward.
    void showWindow();
    // Shuts the services down, then ends the event loop.
    void quit();

    // Ends the event loop; tests replace it.
    std::function<void()> terminate;

private:
    AppEnvironment& m_environment;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<TrayMenu> m_tray;
};

} // namespace tolvane
