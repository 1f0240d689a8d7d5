#include <gtest/gtest.h>

#include <QCoreApplication>

// The keychain adapter runs its jobs on a thread of the application object.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
