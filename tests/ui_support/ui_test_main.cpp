// The main of every widget test program: an offscreen QApplication with a fixed font DPI, so text sizes and
// sampled pixels are the same on every machine.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
