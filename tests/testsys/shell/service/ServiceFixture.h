#pragma once
// The service commands against the emulated test set: the link is up, its configuration
// received and its poll stopped, so that only the bytes under test reach the line.

#include <cstdlib>
#include <ctime>
#include <string>

#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/shell/AnalogInputs.h"
#include "testsys/shell/ServiceCommands.h"

class ServiceFixture : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(loop.AdvanceUntil([&] { return link->ConfigurationReceived; }, 1000));
        link->ComTimer.SetEnabled(false);
        Settle();
        SoundOn = NetworkSyncOn = 0;
        AnalogInputConfig = {};
        AnalogInputCount = 6;
        AnalogFunctionsAvailable = true;
        mark = emulator.Received().size();
    }

    /// The bytes sent since the last call (or since SetUp).
    Bytes Sent() {
        Settle();
        Bytes out = ReceivedFrom(mark);
        mark = emulator.Received().size();
        return out;
    }

    size_t mark = 0;
};

/// Sets the time zone for one scope (POSIX form: "XXX-2" is two hours east of UTC).
class ZoneScope {
public:
    explicit ZoneScope(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ZoneScope() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string old_;
    bool had_ = false;
};
