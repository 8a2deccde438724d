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
#include "testsys/app/MainForm.h"
#include "testsys/app/ProgramCursors.h"
#include "testsys/regimes/LibHarmonics.h"
#include "testsys/regimes/LibProcess.h"
#include "testsys/regimes/LibRegimsGeneral.h"
#include "testsys/shell/settings/Settings.h"

namespace {

bool SameCursor(const QCursor& a, const QCursor& b) {
    return a.hotSpot() == b.hotSpot() && a.pixmap().toImage() == b.pixmap().toImage();
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = DefaultSettings();
        Settings.AutoSave = false;
        ClearNames(NameObj);
        ClearScreenCursors();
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
    ASSERT_TRUE(SameCursor(ScreenCursor(1), OscillographCursor("CRSELECTRECT")));
    TFormMainDArorore form(dir.Path());

    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(SameCursor(ScreenCursor(n), LoadProgramCursor(kProgramCursors[n - 1]))) << n;
    EXPECT_FALSE(SameCursor(ScreenCursor(1), OscillographCursor("CRSELECTRECT")));
    EXPECT_FALSE(SameCursor(ScreenCursor(4), OscillographCursor("CRMOVE")));
    for (const TOscToolCursor& c : kOscToolCursors) {
        if (c.Id > 5) {
            EXPECT_TRUE(SameCursor(ScreenCursor(c.Id), OscillographCursor(c.Resource))) << c.Id;
        }
    }
}

TEST_F(StartupTest, OscillographSetsTheDialogsOfTheRecordWindows) {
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
    for (const Case& c : {Case{clWhite, RGB(64, 64, 64)}, Case{clBlack, RGB(224, 224, 224)},
                          Case{RGB(255, 255, 254), RGB(224, 224, 224)}}) {
        Settings.StoredConfigGraph.BackgroundColor = c.background;
        Settings.StoredConfigGraph.ContrastColor = 0x123456;
        Settings.StoredConfigGraph.GridColor = 0x654321;
        ConfigGraph = TConfigGraph{};
        TFormMainDArorore form(dir.Path());
        EXPECT_EQ(ConfigGraph.BackgroundColor, c.background);
        EXPECT_EQ(ConfigGraph.ContrastColor, c.contrast) << c.background;
        EXPECT_EQ(ConfigGraph.GridColor, 0x654321u);
        EXPECT_EQ(SystemValue.ProgramFolder, dir.Path());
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
    LibRegimsGeneral->Entries.push_back(std::make_unique<TGeneral>());

    // A close that the open module's question cancels keeps them.
    form->show();
    form->ModuleCommand(mkGeneral);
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
