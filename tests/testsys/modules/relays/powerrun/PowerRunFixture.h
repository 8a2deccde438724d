#pragma once
// A power-relay run against the emulated test set on virtual time, with a directional relay
// on binary input 1.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/emulators/testset/DirectionalRelay.h"
#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/modules/relays/PowerReleRun.h"
#include "testsys/shell/service/ServiceCommands.h"

class PowerRunFixture : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        DeviceRangeTable = MakeDeviceRangeTable();
        ASSERT_TRUE(Connect());
        DataModuleCom = link.get();
        LinkEnabled = true;
        d.Config->RangeAC.URange.Max = 125;
        d.Config->RangeAC.IRange.Max = 25;
        d.TPause = 0.2;
        run = std::make_unique<TPowerReleRun>(&d);
        run->InstallLinkHandlers();
        relay = std::make_unique<DirectionalRelay>(emulator);
    }
    void TearDown() override {
        relay.reset();
        run.reset();
        DataModuleCom = nullptr;
        LinkEnabled = false;
    }

    /// Starts a run and waits (virtual time) until it has ended.
    bool RunToEnd(int tag = prAutomatic, int64_t maxMs = 200000) {
        run->btStartClick(tag);
        return loop.AdvanceUntil([&] { return !run->Active; }, maxMs, 5);
    }
    template <class T>
    T* Result(int32_t kind) {
        return dynamic_cast<T*>(d.FirstResult(kind));
    }
    std::string Verdict(int32_t kind) {
        std::string t;
        if (TRes* r = d.FirstResult(kind)) r->GetText(t);
        return t;
    }
    /// The AC output commands the emulator received.
    std::vector<Bytes> ACBlocks() const {
        std::vector<Bytes> blocks;
        for (const auto& c : emulator.Log())
            if (c.Cmd.Code == CmdACOutput) blocks.push_back(c.Cmd.Data);
        return blocks;
    }
    /// A relay with its zone at +-60 degrees around 0 for U 100 V and I 1 A: 50 VA (a hair
    /// less, so that exactly 60 degrees operates through the converters' rounding).
    void ZoneRelay() {
        relay->MaxTorqueAngle = 0;
        relay->Setting = 49.9;
        relay->ReturnRatio = 0.9;
    }

    TDataPowerRele d;
    std::unique_ptr<TPowerReleRun> run;
    std::unique_ptr<DirectionalRelay> relay;
};
