// LPT1 through ppdev on a machine where it may not exist: a missing device and a file that is
// no parallel port are refused with their reasons, and a refused port takes no access.

#include <gtest/gtest.h>

#include "platform/PpdevParallelPort.h"
#include "tests/support/TempDir.h"

TEST(PpdevParallelPort, RefusesWhatIsNoParallelPort) {
    TempDir dir;
    struct Case {
        std::string device;
        bool exists;
        std::string reason;
    };
    for (const Case& c : {Case{dir.File("parport9"), false, "No such file or directory"},
                          Case{"/dev/null", true, "Inappropriate ioctl for device"}}) {
        PpdevParallelPort port(c.device);
        EXPECT_EQ(port.Name(), c.device);
        EXPECT_EQ(port.Exists(), c.exists);
        std::string error;
        EXPECT_FALSE(port.Open(error));
        EXPECT_EQ(error, c.device + ": " + c.reason);
        EXPECT_FALSE(port.Active());
        port.Write(LptRegister::Data, 0xFE);  // nothing open: nothing happens
        EXPECT_EQ(port.Read(LptRegister::Status), 0);
        port.Close();
    }
    EXPECT_EQ(PpdevParallelPort().Name(), "/dev/parport0");
}
