/*
 * Runs the selected tests with the hung-line handler installed first.
 */
#include <gtest/gtest.h>

#include "tests/support/HungLine.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    FailTestsOnHungLine();
    return RUN_ALL_TESTS();
}
