// Saves a small and a large state to the given file in turn until it is killed; both are written the
// way the store saves.
#include "model/state_file.h"

#include <QCoreApplication>

using namespace tolvane;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    AppState small = AppState::seeded();
    small.settings.penalty = 1;
    AppState large = small;
    large.settings.penalty = 2;
    for (int i = 0; i < 3000; ++i)
        large.blocklist.websites.push_back(
            WebsiteRule::create(QStringLiteral("site%1.example").arg(i), RuleType::Domain));
    const QString path = QString::fromLocal8Bit(argv[1]);
    for (bool big = false;; big = !big)
        StateFile::write(path, big ? large : small);
}
