#pragma once
// duzu's main window with a device of the emulator program behind its emulated test set: the
// devices built from the program's own options (an MRZS relay also on its own line), the
// settings files of tests/emulators/program/rio/ opened through the object menu, and runs
// waited for on the virtual clock.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEvent>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/emulators/program/EmulatedDevices.h"
#include "tests/emulators/relay/RelayEmulatorPty.h"
#include "tests/programs/app/DuzuProgramFixture.h"
#include "testsys/shell/ServiceCommands.h"

class EmulatedDevices : public DuzuProgramTest {
protected:
    void TearDown() override {
        LinkEnabled = false;
        DuzuProgramTest::TearDown();
        devices.reset();
        relayLine.reset();
    }

    /// The devices of the emulator program's command line, on the fixture's test set.
    void Emulate(const std::vector<std::string>& args) {
        emulated::Options options;
        std::string error;
        ASSERT_TRUE(emulated::ParseOptions(args, options, error)) << error;
        devices = std::make_unique<emulated::Devices>(options, emulator, loop);
        if (TRelayEmulator* registers = devices->RelayRegisters()) {
            relayLine = std::make_unique<TRelayEmulatorPty>(*registers, &loop);
            ASSERT_TRUE(relayLine->Open()) << relayLine->Error();
            link->RelayPortDevice = [this](int) { return relayLine->SlavePath(); };
        }
        LinkEnabled = true;
    }

    /// A settings file of the emulated devices, opened through the object menu of the module
    /// that `command` opens.
    void OpenSettings(QAction* command, const std::string& rio) {
        command->trigger();
        const std::string copy = dir.File(rio);
        std::filesystem::copy_file(std::string(EMULATED_DEVICES_RIO) + "/" + rio, copy);
        fileAnswer = copy;
        messages.Answer(mrNo);  // the new object that was open is not saved
        form->acOpenObj->trigger();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        messages.Clear();
    }

    bool RunEnds(const std::function<bool()>& idle, int64_t maxMs = 120000) {
        return loop.AdvanceUntil(idle, maxMs, 5);
    }

    std::unique_ptr<emulated::Devices> devices;
    std::unique_ptr<TRelayEmulatorPty> relayLine;
};
