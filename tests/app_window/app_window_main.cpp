// The window test's main: a QCoreApplication, so the accessibility bus's events (focus moves, a toast
// being shown) reach the test while it waits.
#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
