// Until the window shell exists the application shows one placeholder window; its first showing
// starts the services, and quitting (the quit command, SIGTERM, SIGINT or the end of the session)
// shuts them down in order.
#include "log/log.h"
#include "model/app_info.h"
#include "platform/app_paths.h"
#include "platform/termination_signals.h"
#include "services/app_environment.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

using namespace tolvane;

namespace {

class PlaceholderWindow final : public QMainWindow {
public:
    explicit PlaceholderWindow(std::function<void()> firstShown)
        : m_firstShown(std::move(firstShown))
    {
        setWindowTitle(AppInfo::name());
        setCentralWidget(new QLabel(AppInfo::name() + QStringLiteral(" ") + AppInfo::version(), this));
        resize(1180, 780);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMainWindow::showEvent(event);
        if (m_firstShown)
            std::exchange(m_firstShown, nullptr)();
    }

private:
    std::function<void()> m_firstShown;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppPaths::appName());
    QApplication::setApplicationVersion(AppInfo::version());

    AppEnvironment::Platform platform;
    platform.beep = [] { QApplication::beep(); };
    AppEnvironment environment(std::move(platform));

    QObject::connect(&app, &QCoreApplication::aboutToQuit, &environment, [&] { environment.shutdown(); });
    TerminationSignals::install(&app, [] { QCoreApplication::quit(); });

    PlaceholderWindow window([&] { environment.start(); });
    window.show();
    return app.exec();
}
