// The main of every widget test program: an offscreen QApplication with a fixed font DPI, so text sizes and
// sampled pixels are the same on every machine.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    // Qt's own file dialogs keep their history in the user's configuration, in a path read once per
    // process: the tests' stays in a folder of their own, never in the home of whoever runs them.
    const QTemporaryDir configuration;
    if (!configuration.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configuration.path()));
    QApplication app(argc, argv);
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
