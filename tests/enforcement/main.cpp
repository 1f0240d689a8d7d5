#include <gtest/gtest.h>

#include <QCoreApplication>

// The engine reports on the main thread and the monitor runs its own thread: both need an application.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
