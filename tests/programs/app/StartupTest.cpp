// What the program block and the main window's creation set up beside the window itself: the
// screen cursors of the oscillograph module and of the program, the oscillograph's dialogs of
// the record windows, and the three regime libraries, which live until the main window closes.

#include <gtest/gtest.h>

#include <QCursor>
#include <QImage>
#include <QPixmap>

#include <filesystem>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/core/ui/ScreenCursors.h"
#include "graphlib/recwin/ui/OscillographServices.h"
#include "oscillograph/ui/DataModuleOsc.h"
#include "platform/MessageService.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/QtEventLoop.h"
#include "tests/programs/app/DuzuProgramState.h"
#include "tests/support/TempDir.h"
#include "testsys/app/DuzuProgram.h"
#include "testsys/app/MainForm.h"
#include "testsys/app/ProgramCursors.h"
#include "testsys/app/StartOptions.h"
#include "testsys/regimes/LibHarmonics.h"
#include "testsys/regimes/LibProcess.h"
#include "testsys/regimes/LibRegimsGeneral.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// Compares the hot spot and the pixels, because QPixmap has no equality operator of its own while
// QImage compares contents. A cursor of a standard shape has a null pixmap, so two of those would
// also count as the same.
bool SameCursor(const QCursor& a, const QCursor& b) {
    return a.hotSpot() == b.hotSpot() && a.pixmap().toImage() == b.pixmap().toImage();
}

// Members are built in the order written and destroyed in reverse, so the saved program state is
// put back only after the messages, the loop and the folder are gone. Keep programState first when
// adding members.
class StartupTest : public ::testing::Test {
protected:
    // Settings, the names and the screen cursors are globals, so each test starts by resetting
    // them instead of inheriting what an earlier one left.
    void SetUp() override {
        Settings = DefaultSettings();
        Settings.AutoSave = false;
        ClearNames(NameObj);
        ClearScreenCursors();
        // The window is created on this temporary folder and takes its stroke font from there, so
        // the file has to be in place before any form is built. copy_file throws if the source is
        // missing, which fails the test at once.
        std::filesystem::copy_file(ExecutableFolder() + "small.chr", dir.File("small.chr"));
    }
    void TearDown() override { messages.SetDefaultAnswer(mrNo); }

    DuzuProgramState programState;  // first made, last put back
    TempDir dir;
    QtEventLoop loop;
    ScriptedMessages messages;
};

}  // namespace

TEST_F(StartupTest, ProgramCursorsReplaceTheOscillographsUnderOneToFive) {
    TDataModuleOsc oscillograph;
    // Proves that number 1 held the oscillograph's cursor before the form was built. The order
    // matters: the module sets its cursors first, then the form overwrites some of them.
    ASSERT_TRUE(SameCursor(ScreenCursor(1), OscillographCursor("CRSELECTRECT")));
    TFormMainDArorore form(dir.Path());

    // Cursor numbers start at 1 and the table at 0, so cursor 5 is compared with entry 4.
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(SameCursor(ScreenCursor(n), LoadProgramCursor(kProgramCursors[n - 1]))) << n;
    // Guards the loop above: if both modules had the same picture, it would pass without any
    // replacement.
    EXPECT_FALSE(SameCursor(ScreenCursor(1), OscillographCursor("CRSELECTRECT")));
    EXPECT_FALSE(SameCursor(ScreenCursor(4), OscillographCursor("CRMOVE")));
    for (const TOscToolCursor& c : kOscToolCursors) {
        if (c.Id > 5) {
            EXPECT_TRUE(SameCursor(ScreenCursor(c.Id), OscillographCursor(c.Resource))) << c.Id;
        }
    }
}

TEST_F(StartupTest, OscillographSetsTheDialogsOfTheRecordWindows) {
    // The services are global, so they are emptied first; otherwise entries set by an earlier test
    // could satisfy the checks.
    OscillographServices() = TOscillographServices{};
    TDataModuleOsc oscillograph;
    TFormMainDArorore form(dir.Path());
    const TOscillographServices& s = OscillographServices();
    EXPECT_TRUE(s.ExecuteSignalChoiceDialog);
    EXPECT_TRUE(s.ExecuteSynthesisDialog && s.BuildChannels);
    EXPECT_TRUE(s.ExecuteHodographDialog && s.ExecuteImpedanceHodographDialog);
}

TEST_F(StartupTest, CreationWorksInTheProgramFolderWithTheStoredGraphSettings) {
    // Start somewhere else than the program folder.
    std::filesystem::current_path(ExecutableFolder());
    struct Case {
        TColor background, contrast;
    };
    // The third case is one step of blue away from white and still expects the light contrast of
    // 224, so near-white does not get the dark 64 that pure white gets.
    for (const Case& c : {Case{clWhite, RGB(64, 64, 64)}, Case{clBlack, RGB(224, 224, 224)},
                          Case{RGB(255, 255, 254), RGB(224, 224, 224)}}) {
        Settings.StoredConfigGraph.BackgroundColor = c.background;
        // A marker that must not survive: the contrast is derived from the background, while the
        // grid colour below has to come through unchanged.
        Settings.StoredConfigGraph.ContrastColor = 0x123456;
        Settings.StoredConfigGraph.GridColor = 0x654321;
        // Clears the previous pass's colours, so that only the new form can supply the expected
        // ones.
        ConfigGraph = TConfigGraph{};
        TFormMainDArorore form(dir.Path());
        EXPECT_EQ(ConfigGraph.BackgroundColor, c.background);
        EXPECT_EQ(ConfigGraph.ContrastColor, c.contrast) << c.background;
        EXPECT_EQ(ConfigGraph.GridColor, 0x654321u);
        EXPECT_EQ(SystemValue.ProgramFolder, dir.Path());
        // For a path that ends in a slash, parent_path() only drops the slash: "/tmp/x/" becomes
        // "/tmp/x", the form in which current_path() reports it.
        EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir.Path()).parent_path());
        EXPECT_NE(SystemValue.StrokeFont, nullptr);
    }
    std::filesystem::current_path(ExecutableFolder());
}

TEST_F(StartupTest, RegimeLibrariesLiveFromCreationUntilTheMainWindowCloses) {
    auto form = std::make_unique<TFormMainDArorore>(dir.Path());
    ASSERT_NE(LibHarmonics, nullptr);
    ASSERT_NE(LibRegimsGeneral, nullptr);
    ASSERT_NE(LibProcess, nullptr);
    EXPECT_TRUE(LibHarmonics->Signals.empty());
    EXPECT_TRUE(LibRegimsGeneral->Entries.empty());
    EXPECT_TRUE(LibProcess->Composites.empty());
    // Marks this very library: finding one entry after the cancelled close shows that it was
    // neither emptied nor created anew.
    LibRegimsGeneral->Entries.push_back(std::make_unique<TGeneral>());

    // A close that the open module's question cancels keeps them.
    form->show();
    form->ModuleCommand(mkGeneral);
    // The changed name gives the module something to ask about when the window closes.
    form->Module(mkGeneral)->ModuleConfig()->NameFider = "изменено";
    messages.Answer(mrCancel);
    EXPECT_FALSE(form->close());
    ASSERT_NE(LibRegimsGeneral, nullptr);
    EXPECT_EQ(LibRegimsGeneral->Entries.size(), 1u);

    messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(LibHarmonics, nullptr);
    EXPECT_EQ(LibRegimsGeneral, nullptr);
    EXPECT_EQ(LibProcess, nullptr);
    form.reset();

    // A window freed without its close sequence leaves no library behind either.
    form = std::make_unique<TFormMainDArorore>(dir.Path());
    ASSERT_NE(LibProcess, nullptr);
    form.reset();
    EXPECT_EQ(LibProcess, nullptr);
}

TEST(StartOptions, NameFoldersThatExistForOneRun) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("settings"));
    // Lets the relative argument "settings/" resolve to the folder just created.
    std::filesystem::current_path(dir.Path());
    const std::string settings = dir.File("settings");
    // The settings folder comes out absolute with one closing slash, the device folder with none,
    // since a port's path adds its own: "/tmp/ports" gives "/tmp/ports/ttyS0".
    const struct {
        std::vector<std::string> args;
        bool ok;
        std::string settingsFolder, deviceFolder, error;
    } cases[] = {
        {{}, true, "", "", ""},
        {{"--settings-folder", settings}, true, settings + "/", "", ""},
        {{"--settings-folder", "settings/"}, true, settings + "/", "", ""},  // made absolute
        {{"--device-folder", settings + "//"}, true, "", settings, ""},
        {{"--settings-folder"}, false, "", "", "--settings-folder needs a folder"},
        {{"--device-folder", dir.File("none")}, false, "", "", "--device-folder: no such folder: "},
        {{"--port", "/dev/ttyS0"}, false, "", "", "unknown argument: --port"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "" : c.args[0]);
        // Fresh for each case, so a refused argument must leave both folders empty.
        TStartOptions o;
        std::string error;
        EXPECT_EQ(ParseStartOptions(c.args, o, error), c.ok);
        EXPECT_EQ(o.SettingsFolder, c.settingsFolder);
        EXPECT_EQ(o.DeviceFolder, c.deviceFolder);
        // Tests for a prefix, as the missing-folder message goes on after the listed text. An
        // empty expectation matches any text, so successful cases do not check the message.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    std::filesystem::current_path(ExecutableFolder());

    // The port numbers name the same devices in the run's folder.
    TStartOptions o;
    o.DeviceFolder = "/tmp/ports";
    // Each range counts from its own base: 1 is ttyS0, 102 is ttyUSB1 and 201 is ttyACM0. Number
    // 100 belongs to none and gives an empty name.
    EXPECT_EQ(StartPortDevice(o, 1), "/tmp/ports/ttyS0");
    EXPECT_EQ(StartPortDevice(o, 102), "/tmp/ports/ttyUSB1");
    EXPECT_EQ(StartPortDevice(o, 201), "/tmp/ports/ttyACM0");
    EXPECT_EQ(StartPortDevice(o, 100), "");
    EXPECT_EQ(StartPortDevice(TStartOptions{}, 2), "/dev/ttyS1");
}

TEST_F(StartupTest, ARunsSettingsFolderHoldsWhatTheWindowsKeepAndTheProgramFolderTheRest) {
    TempDir settings;
    TStartOptions o;
    o.SettingsFolder = settings.Path();
    o.DeviceFolder = settings.File("ports");
    {
        TDuzuProgram program(dir.Path(), o);
        EXPECT_EQ(program.Main.ProgramFolder(), dir.Path());
        // With a settings folder given, this global and the working directory follow that folder,
        // while the main window still reports the real program folder.
        EXPECT_EQ(SystemValue.ProgramFolder, settings.Path());
        EXPECT_EQ(std::filesystem::current_path(),
                  std::filesystem::path(settings.Path()).parent_path());
        EXPECT_NE(SystemValue.StrokeFont, nullptr);  // small.chr of the program folder
        EXPECT_EQ(program.Link.PortDevice(1), settings.File("ports") + "/ttyS0");
        EXPECT_EQ(program.Link.RelayPortDevice(2), settings.File("ports") + "/ttyS1");
        EXPECT_NE(InstanceKey(o), InstanceKey(TStartOptions{}));
        // Closed inside the block, so that the program is also destroyed before the files are
        // looked for.
        EXPECT_TRUE(program.Main.close());
    }
    EXPECT_TRUE(std::filesystem::exists(settings.File("Duzu.cft")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("Duzu.cft")));
    // Leaves the settings folder before its TempDir goes out of scope.
    std::filesystem::current_path(ExecutableFolder());
}
