#include <gtest/gtest.h>

#include <QApplication>

// Widgets are drawn offscreen at a fixed font resolution, so sizes do not depend on the machine.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
