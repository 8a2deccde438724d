#pragma once
// The service commands against the emulated test set: the link is up, its configuration
// received and its poll stopped, so that only the bytes under test reach the line.

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>

#include "tests/support/ScopedTimeZone.h"
#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/shell/service/AnalogInputs.h"
#include "testsys/shell/service/ServiceCommands.h"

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

    /// The bytes sent since the last call (or since SetUp), without the two state requests
    /// after settings, with which the link asks the test set whether it took them.
    Bytes Sent() {
        Settle();
        Bytes out = ReceivedFrom(mark);
        mark = emulator.Received().size();
        const Bytes asked = {CmdStateRequest, CmdStateRequest};
        if (out.size() >= 2 && std::equal(asked.begin(), asked.end(), out.end() - 2))
            out.resize(out.size() - 2);
        return out;
    }

    size_t mark = 0;
};

using ZoneScope = ScopedTimeZone;
