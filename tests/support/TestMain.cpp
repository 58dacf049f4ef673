// Test main of every test executable: a private environment, then a Qt application
// object (offscreen), then GoogleTest.
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    testenv::Init();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
