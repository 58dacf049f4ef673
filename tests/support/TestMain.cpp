// Test main of every test executable: a private environment, then the Qt application
// object the executable's folder needs (chosen by a compile definition: widgets for the
// window's tests, drawing for the DVD menu's (with its painter set), Qt Core alone for the
// rest), then GoogleTest.
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#if defined(TROVIK_TEST_PAINT)
#include "disc/paint/MenuPainter.h"
#endif
#if defined(TROVIK_TEST_GUI)
#include <QApplication>
using TestApplication = QApplication;
#elif defined(TROVIK_TEST_PAINT)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
    testenv::Init(); // also the offscreen platform unless one is chosen
    TestApplication app(argc, argv);
#if defined(TROVIK_TEST_PAINT)
    SetMenuPainting(BuiltInMenuPainting()); // the DVD menu's tests draw it
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
