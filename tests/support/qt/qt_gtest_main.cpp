// Entry of the window tests: an offscreen QApplication with its settings in a temporary home.

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <string>

#include "tests/support/HungLine.h"
#include "tests/support/TempDir.h"

int main(int argc, char** argv) {
    // Test discovery and direct runs may not have the test environment.
    if (!std::getenv("QT_QPA_PLATFORM") || !*std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static TempDir home;
    setenv("HOME", home.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    FailTestsOnHungLine();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
