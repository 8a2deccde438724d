#pragma once
// The analysis program built in the test process as its entry builds it, in a program folder
// of its own (with the stroke font), on virtual time with scripted message boxes; the
// program-wide values it changes go back to their defaults after each test.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/ui/FormMainOscylograph.h"
#include "analysis/ui/MirvasProgram.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/files/SignalSelection.h"
#include "oscillograph/ui/DataModuleOsc.h"
#include "oscillograph/ui/FormTableGraph.h"
#include "platform/EventLoop.h"
#include "platform/MessageService.h"
#include "platform/ProgramFolder.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/Events.h"

class MirvasProgramFixture : public ::testing::Test {
protected:
    void SetUp() override {
        cwd = std::filesystem::current_path();
        std::filesystem::copy_file(ExecutableFolder() + "small.chr", program.File("small.chr"));
    }
    void TearDown() override {
        mirvas.reset();
        FlushEvents();
        std::filesystem::current_path(cwd);
        InitConfigGraphUnit(kTestSystemRecordFormat);
        GraphToolMode = 0;
        OscCommand = 0;
        RecordFolder.clear();
        TFormTableGraph::LastSaveFolder.clear();
    }

    /// Starts the program with the command line `parameters` and shows its main window.
    void Start(std::vector<std::string> parameters = {}) {
        mirvas = std::make_unique<TMirvasProgram>(std::move(parameters), program.Path());
        Main().ShowAsAsked();
        FlushEvents();
    }
    TFormMainOscylograph& Main() const { return mirvas->MainWindow(); }
    TDataModuleOsc& Shell() const { return mirvas->Module(); }

    std::filesystem::path cwd;
    VirtualEventLoop loop;
    ScriptedMessages messages;
    TempDir program, records;
    std::unique_ptr<TMirvasProgram> mirvas;
};
