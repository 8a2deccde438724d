#include "tests/support/HungLine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/BytesInFlight.h"

void FailTestsOnHungLine() {
    SetHungLineHandler([](const std::string& what) {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        ADD_FAILURE() << what;
        // Whatever the test would check next fails for the hung line alone: it ends here, said
        // as the test programs say a failed test.
        std::printf("[  FAILED  ] %s.%s\n", test ? test->test_suite_name() : "(no test)",
                    test ? test->name() : "(no test)");
        std::fflush(nullptr);
        std::_Exit(1);
    });
}
