// The independent-source and independent-frequency windows themselves: the AC page's
// coupling combos and row captions, saving the object with its libraries, the close question,
// the regime menu's save and load through the library, and the six frequencies of the
// independent-frequency window reaching the emulated test set.

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QMenu>

#include <filesystem>

#include "graphlib/core/TextUtils.h"
#include "platform/FileIO.h"
#include "tests/testsys/testwin/ui/run/RunFixture.h"
#include "testsys/regimes/NameDigram.h"
#include "testsys/regimes/VectDiagramGeneral.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/testwin/ObjAnyFreq.h"
#include "testsys/testwin/ui/FormAnyFreq.h"
#include "testsys/testwin/ui/SpinButton.h"

namespace {

// Tests drive the windows as a user would, through combos, edits, menu actions and buttons, then
// look for the effect in the regime objects, the files on disk or the emulated test set. Callbacks
// stand in for the dialogs, and a message box takes its answer from one queued before the step
// that asks. The library list and the message log are shared state, so the log is cleared between
// stages of a test. After a close, events are flushed before the global window pointer is checked.
// Choose emits activated itself because Qt sends that signal only for a user's choice, not for
// setCurrentIndex.
void Choose(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

/// The records of a library file after its header.
Bytes Records(const std::string& path) {
    const Bytes all = *ReadWholeFile(path);
    // Skips 131 bytes, so two libraries compare equal when their records match, whatever their
    // headers hold. The file must exist and be at least that long.
    return Bytes(all.begin() + 131, all.end());
}

using ModuleWindows = RunWindow;

TEST_F(ModuleWindows, PowerCouplingIsForOneSideOnly) {
    TFormGeneral* w = Open();
    auto& d = static_cast<TVectDiagramGeneral&>(*w->VectDiagram);
    // The current side is coupled first, so that choosing power for the voltages has something to
    // undo.
    Choose(w->cbRegimI, cmThreePhase);
    EXPECT_EQ(d.ICoupling, cmThreePhase);
    Choose(w->cbRegimU, cmPower);
    EXPECT_EQ(d.UCoupling, cmPower);
    EXPECT_EQ(d.ICoupling, cmIndependent);
    EXPECT_EQ(w->cbRegimI->currentIndex(), 0);
    EXPECT_EQ(w->gbU->title().toStdString(), "Мощность");
    // With power coupling a row's two numbers are active and reactive power: P in Вт takes the
    // magnitude's place, Q in вар the angle's, and the angle sign goes.
    EXPECT_EQ(Text(w->lbName[1]), "Pb");
    EXPECT_EQ(Text(w->lbPhase[2]), "Qc");
    EXPECT_FALSE(w->lbFi[0]->isVisible());
    EXPECT_EQ(w->lbUnit[0]->text().toStdString(), "Вт");
    EXPECT_EQ(w->lbDegree[0]->text().toStdString(), "вар");
    EXPECT_EQ(d.UInputMode, vimPower);
    ShowPage(w->pageVectorsAC);
    EXPECT_FALSE(GrabToPng(*w->pageVectorsAC, "general_ac_power_coupling.png").empty());

    // The same rule from the other side: coupling the currents throws power off the voltages, and
    // the captions go back to magnitude and phase.
    Choose(w->cbRegimI, cmSinglePhase);
    EXPECT_EQ(d.UCoupling, cmIndependent);
    EXPECT_EQ(w->cbRegimU->currentIndex(), 0);
    EXPECT_EQ(w->gbU->title().toStdString(), "Напряжение");
    EXPECT_EQ(Text(w->lbName[0]), "Ua");
    EXPECT_EQ(Text(w->lbPhase[0]), "a");
    Choose(w->cbRegimU, cmSequence);
    EXPECT_EQ(Text(w->lbName[2]), "U0");
    EXPECT_EQ(d.UInputMode, vimSequence);
}

TEST_F(ModuleWindows, ObjectSavedWithItsLibrariesOpensAgain) {
    TFormGeneral* w = Open();
    int next = 0;
    w->AskName = [](const std::string&, std::string& name) {
        name = "Нагрузка";
        return int(mrOk);
    };
    ShowPage(w->pageVectorsAC);
    // Rows 0 to 2 are the voltages and 3 to 5 the currents, so this is Ia, read back as 2.5 after
    // the object is reopened.
    TypeEnter(w->edValue[3], "2.5");
    // Stands for opening the menu, where the items take the state of the current page;
    // QAction::trigger does nothing on a disabled item.
    w->miRegimClick();
    w->miSaveRegim->trigger();
    ASSERT_EQ(regimes.Entries.size(), 1u);
    EXPECT_EQ(regimes.Entries[0]->FileName, "Нагрузка");
    (void)next;

    // The close question: Yes on an unnamed object asks for a file; a cancelled dialog keeps
    // the window and its edits.
    std::string answer;
    // The answer is captured by reference, so one callback plays the cancelled dialog first and
    // the chosen file later.
    ModuleHost.AskFileName = [&](const TFileDialogRequest& r) {
        EXPECT_EQ(r.Filter, "*.gnr|*.gnr");
        return TFileDialogAnswer{answer, 0};
    };
    messages.Answer(mrYes);
    w->close();
    FlushEvents();
    // The global pointer goes null only when the window is really gone; the rest of the test still
    // uses w, hence the assertion.
    ASSERT_EQ(FormGeneral, w);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Сохранить изменения в объекте: ?"});

    answer = dir.File("obj.gnr");
    messages.Answer(mrYes);
    w->close();
    FlushEvents();
    EXPECT_EQ(FormGeneral, nullptr);
    EXPECT_TRUE(FileExists(dir.File("obj.gnr")));
    // The library is written beside the object, under the same base name.
    EXPECT_TRUE(FileExists(dir.File("obj.LRG")));
    EXPECT_TRUE(regimes.Entries.empty());  // the libraries go with the window
    EXPECT_EQ(NameObj[0], dir.File("obj.gnr"));

    // Opened again: the object and its library; auto-save closes without a question.
    w = Open(dir.File("obj.gnr"));
    EXPECT_EQ(w->Object->FileName, dir.File("obj.gnr"));
    EXPECT_EQ(w->VectDiagram->Ia.Value, 2.5);
    ASSERT_EQ(regimes.Entries.size(), 1u);
    EXPECT_EQ(w->windowTitle().toStdString(), "Независимый источник - конфигурация");
    Settings.AutoSave = true;
    messages.Clear();
    // Set in the object, past the edit boxes: closing has to write it without being told of an
    // edit.
    w->VectDiagram->Ib.SetValue(1.5);
    w->close();
    FlushEvents();
    EXPECT_TRUE(messages.Texts().empty());
    // A fresh object read from the file shows that 1.5 reached the disk and not just the window's
    // own copy.
    TObjGeneral check;
    check.FileName = dir.File("obj.gnr");
    ASSERT_TRUE(check.LoadFromFile());
    EXPECT_EQ(check.VectDiagram->Ib.Value, 1.5);
}

TEST_F(ModuleWindows, AnsweringNoDeletesTheWorkingCopiesOfRecordedWaveforms) {
    TFormGeneral* w = Open();
    auto entry = std::make_unique<TNameDigram>();
    entry->FileName = "КЗ";
    regimes.Entries.push_back(std::move(entry));
    const std::string working = DigramDataFile(w->WorkDir(), "КЗ", kDigramWorkingExt);
    const std::string saved = DigramDataFile(w->WorkDir(), "КЗ", kDigramSavedExt);
    // Only the presence of the two files is checked afterwards, so a byte in each is enough.
    WriteFileAtomic(working, Bytes{1});
    WriteFileAtomic(saved, Bytes{2});
    messages.Answer(mrNo);
    w->close();
    FlushEvents();
    EXPECT_FALSE(FileExists(working));
    EXPECT_TRUE(FileExists(saved));
}

TEST_F(ModuleWindows, ARegimeSavedInOneObjectLoadsIntoAnotherUnchanged) {
    // Object A keeps its AC diagram in its library.
    TFormGeneral* w = Open();
    // With a path already set, saving needs no file dialog, and the library becomes a.LRG.
    w->Object->FileName = dir.File("a.gnr");
    ShowPage(w->pageVectorsAC);
    TypeEnter(w->edValue[0], "63.5");
    TypeEnter(w->edAngle[4], "-100");
    Choose(w->cbRegimI, cmThreePhase);
    w->AskName = [](const std::string& prompt, std::string& name) {
        EXPECT_EQ(prompt, "Наименование векторной диаграммы");
        name = "Нагрузка";
        return int(mrOk);
    };
    w->miSaveRegim->trigger();
    // The library has to be on disk before the window closes with No, since the file is copied for
    // object B.
    ASSERT_TRUE(w->SaveObject(w->Object->FileName));
    messages.Answer(mrNo);
    w->close();
    FlushEvents();

    // Object B with A's library beside it takes the regime onto its page and saves it back.
    std::filesystem::copy_file(dir.File("a.LRG"), dir.File("b.LRG"));
    {
        // Its own scope ends this object before the window opens the same file.
        TObjGeneral b;
        b.FileName = dir.File("b.gnr");
        b.SetDefaults();
        ASSERT_TRUE(b.SaveToFile());
    }
    w = Open(dir.File("b.gnr"));
    messages.Clear();
    ASSERT_EQ(regimes.Entries.size(), 1u);
    ShowPage(w->pageVectorsAC);
    // Picks the only entry, and checks that the AC page asks for vector diagrams alone.
    w->RegimeChooser = [](int& index, TRegimKind filter, int, bool, bool, const std::string&) {
        EXPECT_EQ(filter, rkVectDiagram);
        index = 0;
        return int(mrOk);
    };
    w->miLoadRegim->trigger();
    auto& d = static_cast<TVectDiagramGeneral&>(*w->VectDiagram);
    EXPECT_EQ(d.Ua.Value, 63.5);
    EXPECT_EQ(d.ICoupling, cmThreePhase);
    // The combo's index equals the coupling constant, so the items must keep the order of the
    // constants.
    EXPECT_EQ(w->cbRegimI->currentIndex(), cmThreePhase);
    EXPECT_EQ(w->edValue[0]->text().toStdString(), "63.50");
    w->miSaveRegim->trigger();  // named: overwrites its entry without a question
    EXPECT_TRUE(messages.Texts().empty());
    ASSERT_TRUE(w->SaveObject(w->Object->FileName));
    // A full round trip, file to page to file, must give the same bytes, so a field lost on
    // loading or saving shows up here.
    EXPECT_EQ(Records(dir.File("b.LRG")), Records(dir.File("a.LRG")));

    // A diagram beyond the configured maximum asks before it is limited; No keeps the page.
    w->Config->RangeAC.URange.Max = 60;
    messages.Answer(mrNo);
    // 10 differs from both the stored 63.5 and the limit of 60, so the last check can tell an
    // untouched page from a loaded or a limited one.
    d.Ua.SetValue(10);
    w->miLoadRegim->trigger();
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Будут наложены ограничения, поскольку  U=63.50 > "
                                       "Umax=60.00 ! Продолжать?"});
    EXPECT_EQ(d.Ua.Value, 10);
}

TEST_F(ModuleWindows, RegimeNamesAreRefusedWhenBlankAndAskedWhenTaken) {
    TFormGeneral* w = Open();
    ShowPage(w->pageVectorsDC);
    std::string typed = "   ";
    w->AskName = [&](const std::string& prompt, std::string& name) {
        EXPECT_EQ(prompt, "Наименование диаграммы постоянного тока");
        name = typed;
        return int(mrOk);
    };
    w->miSaveRegim->trigger();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Не задано название режима!"});
    EXPECT_TRUE(regimes.Entries.empty());
    // The leading blank is part of the stored name: a name is refused when it is all blanks, but
    // not trimmed.
    typed = " Пост";
    w->miSaveRegim->trigger();
    ASSERT_EQ(regimes.Entries.size(), 1u);
    EXPECT_EQ(regimes.Entries[0]->FileName, " Пост");
    // Save As under the same name (other letter case only for a-z) asks; No leaves all.
    messages.Clear();
    messages.Answer(mrNo);
    // Without its name the diagram counts as new, and the callback offers the taken name again.
    // After No, the diagram must not keep that name either.
    w->Object->DiagramDirect->FileName.clear();
    w->miSaveRegimAs->trigger();
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Режим с таким наименованием уже существует. Переписать?"});
    EXPECT_EQ(regimes.Entries.size(), 1u);
    EXPECT_TRUE(w->Object->DiagramDirect->FileName.empty());
}

TEST_F(ModuleWindows, IndependentFrequencyRunsTwoFrequenciesAtOnce) {
    TFormAnyFreq* w = OpenAnyFreqModule("");
    w->resize(1320, 680);
    loop.Advance(50);
    EXPECT_EQ(w->pageMain->currentWidget(), w->pageConfig);
    // The DC tab is hidden, not removed, so indexOf still finds it.
    EXPECT_FALSE(w->pageMain->isTabVisible(w->pageMain->indexOf(w->pageVectorsDC)));
    w->pageMain->setCurrentWidget(w->pageVectorsAC);
    QApplication::processEvents();
    EXPECT_EQ(Text(w->edFreq[4]), "50.00");

    // Too small a value is raised to the minimum of 1.00 after the message; the earlier 50 does
    // not come back.
    TypeEnter(w->edFreq[4], "0.5");
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Значение не может быть меньше, чем 1.00"});
    EXPECT_EQ(w->VectDiagram->Ib.Frequency, 1.0);
    // A click steps by 0.1, as 50 to 49.9 below shows, so up would give 1000.05. The step is
    // dropped whole and the value is not moved to a limit.
    w->VectDiagram->Ib.Frequency = 999.95;
    emit w->sbFreq[4]->upClick();
    EXPECT_EQ(w->VectDiagram->Ib.Frequency, 999.95);
    TypeEnter(w->edFreq[4], "50");

    // Cleared before the start, so the count below is the first output plus two changes: 3.
    emulator.ClearLog();
    QTest::mouseClick(w->btStartVD, Qt::LeftButton);
    ASSERT_TRUE(Await(
        loop, [&] { return emulator.Running(); }, "the output", 1000));
    TypeEnter(w->edFreq[1], "60");
    emit w->sbFreq[3]->downClick();
    ASSERT_TRUE(Await(
        loop, [&] { return Count(CmdACOutput) >= 3; }, "the two changes", 1000));
    const auto f = emulator.ACFrequency();
    EXPECT_NEAR(f[0], 50, 1e-3);
    EXPECT_NEAR(f[1], 60, 1e-3);
    EXPECT_NEAR(f[3], 49.9, 1e-3);
    // Changing Ia's frequency must leave its magnitude of 1 A alone.
    EXPECT_NEAR(emulator.ACMagnitude()[3], 1.0, 1e-3);
    TypeEnter(w->edFreq[1], "60");  // the same again: nothing sent
    // Gives an unwanted command time to arrive before the count is checked for exactly 3.
    loop.Advance(50);
    EXPECT_EQ(Count(CmdACOutput), 3u);
    EXPECT_FALSE(GrabToPng(*w, "anyfreq_running.png").empty());

    // The caption blinks during a run, so the test waits for the moment it reads "Стоп".
    loop.AdvanceUntil([&] { return w->btStartVD->text() == "Стоп"; }, 1000);
    QTest::mouseClick(w->btStartVD, Qt::LeftButton);
    ASSERT_TRUE(Await(
        loop, [&] { return !emulator.Running(); }, "the stop", 1000));
    w->pageMain->setCurrentWidget(w->pageResult);
    QApplication::processEvents();
    EXPECT_TRUE(w->miRegim->isEnabled());
    EXPECT_FALSE(w->miSaveRegim->isVisible());
    EXPECT_TRUE(w->HasReportContent());
    messages.SetDefaultAnswer(mrNo);
    w->close();
    FlushEvents();
    EXPECT_EQ(FormAnyFreq, nullptr);
}

}  // namespace

namespace {

TEST_F(ModuleWindows, IndependentFrequencyRunCutByTheLinkShowsNoTripOfTheRunBefore) {
    TFormAnyFreq* w = OpenAnyFreqModule("");
    w->resize(1320, 680);
    loop.Advance(50);
    w->pageMain->setCurrentWidget(w->pageVectorsAC);
    QApplication::processEvents();
    TConfigGeneral& c = *w->Config;
    c.BinaryIn[0].Enabled = true;
    // This action records the trip and lets the run go on, so the test ends the first run itself.
    c.BinaryIn[0].Action = InputActionRecordTime;
    c.SendBinaryInputConfig();
    emulator.Device.AddElement({0, 3, 0.5, false, 0.0, 0.95, 0.0});  // Ia 1 A: at once
    QTest::mouseClick(w->btStartVD, Qt::LeftButton);
    ASSERT_TRUE(loop.AdvanceUntil([&] { return !w->VectDiagram->Trips.TripsIn[0].empty(); }, 2000));
    ASSERT_TRUE(loop.AdvanceUntil([&] { return w->btStartVD->text() == "Стоп"; }, 2000));
    QTest::mouseClick(w->btStartVD, Qt::LeftButton);
    loop.Advance(200);
    // The first run must really leave a trip and a shown time, or the empty checks after the cut
    // would prove nothing.
    ASSERT_EQ(w->VectDiagram->Trips.TripsIn[0].size(), 1u);
    ASSERT_FALSE(Text(w->pnTimeIn[0]).empty());

    // The relay stays quiet in the second run, which the link cuts.
    emulator.Device.Clear();
    QTest::mouseClick(w->btStartVD, Qt::LeftButton);
    loop.Advance(300);
    ASSERT_EQ(w->RunKind, prkVectorAC);
    // The old time is already gone once the second run is under way, before the link is cut.
    EXPECT_EQ(Text(w->pnTimeIn[0]), "");
    CutTestSet(Cut::Vanish);
    // RunKind is -1 when nothing runs; the limit of 20000 ms is the loop's time, stepped by 5.
    ASSERT_TRUE(loop.AdvanceUntil([&] { return w->RunKind == -1; }, 20000, 5));
    ASSERT_EQ(messages.Texts().size(), 1u);
    // rfind from position 0 tests how the text begins; what follows the first sentence is left
    // open.
    EXPECT_EQ(messages.Texts()[0].rfind("Нет связи с устройством!", 0), 0u);
    EXPECT_TRUE(w->VectDiagram->Trips.TripsIn[0].empty());
    EXPECT_EQ(Text(w->pnTimeIn[0]), "");
    EXPECT_TRUE(w->DataResult->Coords[0].empty());
    messages.SetDefaultAnswer(mrNo);
    w->close();
    FlushEvents();
}

TEST_F(ModuleWindows, AnObjectThatCannotBeWrittenKeepsItsWindowOpen) {
    TFormAnyFreq* w = OpenAnyFreqModule("");
    // The folder does not exist, so the write must fail after the user has said Yes.
    w->Object->FileName = dir.File("missing/folder/x.anf");
    messages.Answer(mrYes);
    w->close();
    FlushEvents();
    ASSERT_EQ(FormAnyFreq, w);
    // The question comes first, then the failure, both with the bare file name instead of the
    // path.
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{
                                    "Сохранить изменения в объекте: x.anf?",
                                    "Ошибка записи данных в файл <x.anf>!\nПапка не найдена."}));
    // No gives up the edits, the way out of a window whose object cannot be written.
    messages.SetDefaultAnswer(mrNo);
    w->close();
    FlushEvents();
    EXPECT_EQ(FormAnyFreq, nullptr);
}

}  // namespace
