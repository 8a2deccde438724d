// The oscillograph's shell in an MDI frame: its menus and actions, the record named on the
// command line, opening by name with and without a channel file, the command timer, the tools,
// views and ranges on every record window, the menu state, own graph files, printing, help and
// the services of later parts.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/core/ui/WorkProgress.h"
#include "graphlib/files/GraphFile.h"
#include "graphlib/files/SignalSelection.h"
#include "graphlib/files/ui/ComtradeExportDialog.h"
#include "graphlib/files/ui/SignalsDialog.h"
#include "graphlib/hodograph/WindowGodograph.h"
#include "graphlib/record/PoleCreate.h"
#include "graphlib/recwin/ui/FormChild.h"
#include "oscillograph/FileHeadCom.h"
#include "oscillograph/PoleCom.h"
#include "oscillograph/readers/ComtradeReader.h"
#include "oscillograph/readers/RecordReaders.h"
#include "oscillograph/ui/DataModuleOsc.h"
#include "platform/EventLoop.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/BusyPointer.h"
#include "tests/support/qt/Events.h"
#include "tests/support/qt/WidgetGrab.h"

namespace {

// Drives the oscillograph's shell through its actions, replaceable dialog hooks and command timer,
// then checks the resulting windows, messages and global settings. Records are copied from this
// folder into a temporary one together with a channel file, whose entry count decides whether a
// record opens directly or through the signal editing. The timer runs on virtual time: a test sets
// OscCommand and advances the loop by 1000 ms. Where a dialog is modal, a single-shot callback is
// queued before the call that blocks and answers it from inside. ConfigGraph, GraphToolMode and
// OscCommand are shared by the whole process, so the fixture sets them again around each test.
const std::string kData = TEST_DATA_DIR "/comtrade/";

// Separators become "-", so a comparison covers the grouping of a menu as well as the order of its
// entries.
QStringList Captions(const QMenu* menu) {
    QStringList texts;
    for (const QAction* a : menu->actions()) texts << (a->isSeparator() ? "-" : a->text());
    return texts;
}

class Shell : public ::testing::Test {
protected:
    void SetUp() override {
        InitConfigGraphUnit(kAnalysisRecordFormat);
        // These globals outlive a test; a tool or command left by the previous one would otherwise
        // be in force when the new module is created.
        GraphToolMode = 0;
        OscCommand = 0;
        module = std::make_unique<TDataModuleOsc>();
        area = std::make_unique<QMdiArea>();
        area->resize(900, 600);
        area->show();
        module->SetMdiArea(area.get());
    }
    void TearDown() override {
        // The frame and its record windows go first, and the events of their closing are delivered
        // while the module still exists. Only then is the module destroyed and the shared state
        // put back.
        area.reset();
        FlushEvents();
        module.reset();
        GraphToolMode = 0;
        OscCommand = 0;
        InitConfigGraphUnit(kTestSystemRecordFormat);
    }

    /// A copy of a fixture record in the test folder under another name (both files).
    std::string Copy(const std::string& fixture, const std::string& name) {
        // Both files take the same base name, because the data file is looked up from the name of
        // the .cfg. The name must be new in the test folder: copy_file throws when the target
        // already exists.
        std::filesystem::copy_file(kData + fixture + ".cfg", dir.File(name + ".cfg"));
        std::filesystem::copy_file(kData + fixture + ".dat", dir.File(name + ".dat"));
        return dir.File(name + ".cfg");
    }

    /// The channel file of a record: `count` entries, those of `selected` shown.
    static void WriteChannelFile(const std::string& record, size_t count,
                                 const std::vector<size_t>& selected, int window = 1) {
        // Entries start as not shown, and only the selected ones are replaced, so each index must
        // be below `count`. A count other than the record's own brings up the modal signal
        // editing. A failed ASSERT here leaves only this helper; the calling test goes on.
        TConfigChanels c(count, TConfigChanel{false, 1, 1.0, 0});
        for (size_t i : selected) c[i] = {true, window, 1.0, 0};
        ASSERT_TRUE(SaveConfigChanels(record, c));
    }

    /// A record window opened by name with its first two channels shown.
    TFormChild* OpenShown(const std::string& name) {
        const std::string path = Copy("ascii_1999", name);
        // The fixture record has five channels, so five entries let it open without the editing.
        // Entries 0, 1 and 3 are shown, which gives three curves, the third of them discrete.
        WriteChannelFile(path, 5, {0, 1, 3});
        // The count before the open tells a new window from an earlier one: when the open is
        // refused the result is nullptr, not the last window of a previous call. New windows stand
        // at the end of the list.
        const size_t before = module->RecordWindows().size();
        module->OpenRecordFile(path);
        FlushEvents();
        const auto windows = module->RecordWindows();
        return windows.size() > before ? windows.back() : nullptr;
    }

    // Declared before the module, so the loop, the message script and the folder exist when SetUp
    // creates it and are destroyed after it. The shell's timer moves only with Advance; Qt's own
    // events still need FlushEvents or a modal loop.
    VirtualEventLoop loop;
    ScriptedMessages messages;
    TempDir dir;
    std::unique_ptr<TDataModuleOsc> module;
    std::unique_ptr<QMdiArea> area;
};

}  // namespace

TEST_F(Shell, MenusInTheirOrder) {
    ASSERT_EQ(module->menuGraphAnaliz.size(), 6u);
    QStringList titles;
    for (QMenu* m : module->menuGraphAnaliz) titles << m->title();
    EXPECT_EQ(titles,
              QStringList({"Файл", "Отображение", "Функции", "Конфигурация", "Окна", "Справка"}));
    EXPECT_EQ(Captions(module->miFile),
              QStringList({"Временные сигналы...", "Годограф...", "Годограф сопротивления...",
                           "Синтез...", "-", "Сохранить как (*.PRV)...", "Загрузить (*.PRV)...",
                           "Экспорт в Comtrade...", "-", "Флеш память ZIRIZI", "-",
                           "Копирование в буфер обмена", "-", "Печать", "-", "Выход"}));
    // Only the first three entries are compared here, and only the last one of the functions menu
    // below, so entries elsewhere in these two menus can change without failing the test.
    EXPECT_EQ(Captions(module->miFlashZIRIZI).mid(0, 3),
              QStringList({"Tarvo", "Мини-Tarvo", "РПН"}));
    EXPECT_EQ(Captions(module->miFunction).back(), "Определение места повреждения");
    EXPECT_EQ(Captions(module->miKZ),
              QStringList({"По информации с одной стороны...", "По информации с двух сторон...",
                           "Линии с ответвлениями..."}));
    EXPECT_EQ(Captions(module->miCfg),
              QStringList({"Конфигурация...", "-", "Автоматическое сохранение конфигурации"}));
    EXPECT_EQ(Captions(module->miHelp),
              QStringList({"Содержание справки...", "-", "О программе..."}));
    EXPECT_EQ(module->acOpenFile->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(module->acOpenFile->property("hint").toString(),
              "Временные сигналы|Открыть файл с временными сигналами");
    EXPECT_EQ(module->acLocalKZ2->property("hint").toString(),
              "Определение места повреждения по информации с двух сторон");
    EXPECT_EQ(module->acWindowCloseAll->statusTip(), "Закрыть все");
}

TEST_F(Shell, EntriesOfLaterPartsWaitForTheirServices) {
    // No window: the window commands are off; the services of later parts are not there. The
    // analyses of a chosen range, the recorder downloads and the hodograph and synthesis dialogs
    // are the shell's own from its creation.
    for (QAction* a :
         {module->acPrint, module->miSaveAs, module->miComtrade, module->miCopy,
          module->acFullRangeX, module->acFullRangeY, module->acZoomPred, module->acWindowCloseAll,
          module->acLocalKZ1, module->acLocalKZ2, module->acLocalKZ3})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    for (QAction* a :
         {module->acOpenFile, module->miLoadGraph, module->acMarker, module->acRealValue,
          module->acViewTogether, module->acHelp, module->acHarmonic, module->acVectors,
          module->acVectorsTime, module->acPQ, module->acFreqTime, module->miOpenGodograph,
          module->miGodographZ, module->miGraphFunc})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();

    int located = 0;
    // The array counts from 0 and the actions from 1: element 1 serves acLocalKZ2, while
    // acLocalKZ1 stays disabled because its own element is still empty. UpdateServices follows
    // each change of the hooks, before the actions are checked.
    module->FaultLocation[1] = [&] { ++located; };
    module->Analysis.HarmonicAnalysis = [](int, void*, TPoleGraph*) {};
    module->UpdateServices();
    EXPECT_TRUE(module->acLocalKZ2->isEnabled());
    EXPECT_FALSE(module->acLocalKZ1->isEnabled());
    EXPECT_TRUE(module->acHarmonic->isEnabled());
    module->acLocalKZ2->trigger();
    EXPECT_EQ(located, 1);

    // A tool in force whose analysis goes away gives way to the range selection.
    module->acHarmonic->trigger();
    // Mode 3 is the harmonic tool. With its hook emptied, UpdateServices must bring the mode back
    // to 0 and check the horizontal range action, or the mouse would stay in a tool that has
    // nothing to call.
    EXPECT_EQ(GraphToolMode, 3);
    module->Analysis.HarmonicAnalysis = nullptr;
    module->UpdateServices();
    EXPECT_EQ(GraphToolMode, 0);
    EXPECT_TRUE(module->acRangeHorizontal->isChecked());
}

TEST_F(Shell, CommandLineRecordName) {
    // Parameters are joined with single spaces up to the first one containing "{$", which is
    // dropped with everything after it. So "/rec/two", "halves.cfg", "{$WN}" give "/rec/two
    // halves.cfg", while "x{$y" ends the name although the mark is not at its start. A mark in the
    // first parameter, or no parameters, gives an empty name.
    const struct {
        std::vector<std::string> parameters;
        const char* name;
    } cases[] = {
        {{"/rec/two", "halves.cfg", "{$WN}"}, "/rec/two halves.cfg"},
        {{"/rec/a.cfg"}, "/rec/a.cfg"},
        {{"{$WN}", "/rec/a.cfg"}, ""},
        {{"{$wn}"}, ""},
        {{"/rec/a.cfg", "x{$y", "more"}, "/rec/a.cfg"},
        {{}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CommandLineRecordName(c.parameters), c.name);
}

TEST_F(Shell, RecordNamedOnTheCommandLineOpensAtTheFirstTick) {
    // A name in mixed case: the caption shows it as it stands (it names another file in
    // lower case).
    const std::string path = Copy("ascii_1999", "Two halves_R5");
    WriteChannelFile(path, 5, {0, 2});
    // The file name contains a space, so it arrives as two parameters, the way a command line
    // splits an unquoted path; the shell has to join them again before it can find the file.
    module->SetCommandLine({dir.File("Two"), "halves_R5.cfg", "{$WN}"});
    // Command 12 asks the timer to open the record named on the command line. Nothing may happen
    // at 999 ms; the tick at 1000 ms opens the window and sets the command back to 0.
    OscCommand = 12;
    loop.Advance(999);
    EXPECT_TRUE(module->RecordWindows().empty());
    loop.Advance(1);
    FlushEvents();
    EXPECT_EQ(OscCommand, 0);
    ASSERT_EQ(module->RecordWindows().size(), 1u);
    TFormChild* w = module->RecordWindows()[0];
    EXPECT_EQ(w->windowTitle().toStdString(),
              "Substation North,Recorder 7,1999 01/02/2021,10:00:00.000000 <Two halves_R5.cfg>");
    TPoleGraph& d = *w->Display();
    // Format 1 is the .cfg format, the same number as its place in the extension list of the
    // damaged records test. The configuration must end on this one format too, with AllFormats
    // off.
    EXPECT_EQ(d.SourceFormat, 1);
    EXPECT_EQ(d.StatusBar, module->StatusBar);
    EXPECT_EQ(d.Windows[0]->Curves.size(), 2u);
    EXPECT_EQ(RecordFolder, dir.Path());
    EXPECT_FALSE(ConfigGraph.AllFormats);
    EXPECT_EQ(ConfigGraph.RecordFormat, 1);
    EXPECT_TRUE(messages.Texts().empty());

    // Only switches, or an own graph file, open nothing and say nothing; a name that is no
    // record says why.
    std::filesystem::create_directory(dir.File("folder.cfg"));
    std::ofstream(dir.File("notes.txt")) << "text";
    const struct {
        std::vector<std::string> parameters;
        std::string message;
    } cases[] = {
        {{"{$WN}"}, ""},
        {{dir.File("x.PRV")}, ""},
        {{dir.File("none.cfg")}, "Файл осциллограммы не найден: " + dir.File("none.cfg")},
        {{dir.File("folder.cfg")}, dir.File("folder.cfg") + " - папка, а не файл осциллограммы."},
        {{dir.File("notes.txt"), "{$WN}"},
         "Файл " + dir.File("notes.txt") +
             " не является осциллограммой: формат файлов с расширением .txt программе "
             "неизвестен."},
    };
    // Written before the loop runs, so the .PRV case is ignored for its kind and not because the
    // file is absent; none.cfg is never created.
    std::ofstream(dir.File("x.PRV")) << "PRV";
    for (const auto& c : cases) {
        messages.Clear();
        module->SetCommandLine(c.parameters);
        OscCommand = 12;
        loop.Advance(1000);
        // The one window is the record opened above: none of these cases may add to it, and the
        // command is cleared whether or not a message was shown.
        EXPECT_EQ(module->RecordWindows().size(), 1u);
        EXPECT_EQ(OscCommand, 0);
        EXPECT_EQ(messages.Texts(), c.message.empty() ? std::vector<std::string>{}
                                                      : std::vector<std::string>{c.message});
    }
}

TEST_F(Shell, ChannelFileOfAnotherCountOpensTheSignalEditing) {
    const std::string path = Copy("ascii_1999", "rec");
    // Three entries against the record's five channels: the file cannot be matched to the
    // channels, so the editing dialog has to ask.
    WriteChannelFile(path, 3, {0});
    bool asked = false;
    // OpenRecordFile does not return while the dialog is open, so the answer is queued first and
    // runs inside the dialog's own event loop. An ASSERT in the callback leaves only the callback,
    // and one that never ran would fail nothing; `asked` covers that.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TFormData*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        asked = true;
        EXPECT_EQ(form->windowTitle(), "Редактирование сигналов");
        form->sgGraphMouseDown(3, scMark);
        form->sgGraphMouseDown(4, scMark);
        form->accept();
    });
    module->OpenRecordFile(path);
    FlushEvents();
    EXPECT_TRUE(asked);
    ASSERT_EQ(module->RecordWindows().size(), 1u);
    const TPoleGraph& d = *module->RecordWindows()[0]->Display();
    ASSERT_EQ(d.Windows.size(), 1u);
    // The first curve is one marked in the dialog, not channel 0, which the mismatched file had
    // selected.
    EXPECT_EQ(d.Windows[0]->Curves[0]->Name, "Trip");

    // Cancelling the editing opens nothing.
    std::filesystem::remove(ConfigChanelsFileName(path));
    // Two entries disagree with the five channels once more, so the second open of the same record
    // asks again.
    WriteChannelFile(path, 2, {0});
    QTimer::singleShot(0, [] {
        if (QWidget* w = QApplication::activeModalWidget()) static_cast<QDialog*>(w)->reject();
    });
    module->OpenRecordFile(path);
    EXPECT_EQ(module->RecordWindows().size(), 1u);
}

TEST_F(Shell, AReadShowsItsSignAtOnceAndItsCancelOpensNoWindow) {
    ScopedQtBusyCursor pointer;
    const std::string path = Copy("ascii_1999", "rec");
    WriteChannelFile(path, 5, {0, 1});
    bool signAtOnce = false, window = false;
    // The first events the open lets through: the pointer is busy before the record is read;
    // half a second on, the progress window, whose Cancel stops the read.
    QTimer::singleShot(0, [&] {
        signAtOnce = PointerShape() == Qt::WaitCursor && module->RecordWindows().empty();
        loop.Advance(TWorkProgress::kWindowAfterMs);
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<TProgressWindow*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            window = true;
            EXPECT_EQ(w->Caption()->text(), "Чтение записи: rec.cfg");
            w->CancelButton()->click();
        });
    });
    module->OpenRecordFile(path);
    FlushEvents();
    EXPECT_TRUE(signAtOnce);
    EXPECT_TRUE(window);
    EXPECT_TRUE(module->RecordWindows().empty());
    EXPECT_TRUE(messages.Texts().empty());
    // A null override cursor means that Qt's cursor stack is empty: the cancelled read has taken
    // back the busy pointer it set. The cancel itself is silent, with neither a window nor a
    // message.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Not cancelled, the same record opens.
    module->OpenRecordFile(path);
    FlushEvents();
    EXPECT_EQ(module->RecordWindows().size(), 1u);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Shell, DamagedRecordsOpenNoWindow) {
    std::ofstream(dir.File("bad.cfg")) << "Station\n1,1A\n";
    module->OpenRecordFile(dir.File("bad.cfg"));
    EXPECT_EQ(messages.Count(), 1u);
    std::filesystem::copy_file(kData + "ascii_1999.cfg", dir.File("nodata.cfg"));
    // The channel file has the right count, so no editing dialog appears to block the test, and
    // the open gets as far as the missing data file.
    WriteChannelFile(dir.File("nodata.cfg"), 5, {0});
    module->OpenRecordFile(dir.File("nodata.cfg"));
    FlushEvents();
    EXPECT_TRUE(module->RecordWindows().empty());
    EXPECT_EQ(messages.Texts().back(), "Файл не найден! <nodata.DAT>");
    // A name that names nothing says so.
    module->OpenRecordFile(dir.File("unknown.xyz"));
    // Messages add up over the test: the broken header, the missing data file and now the unknown
    // name make three.
    EXPECT_EQ(messages.Count(), 3u);
    EXPECT_EQ(messages.Texts().back(), "Файл осциллограммы не найден: " + dir.File("unknown.xyz"));

    // A record of a format this build has no reader for says so.
    const char* const kExtensions[] = {".tgr", ".cfg", ".fls", ".fg", ".epk"};
    for (int32_t format = 0; format < 5; ++format) {
        // The index in the list is the format number. Formats with a reader are skipped, so how
        // many cases run depends on the readers linked into the test; with all five present the
        // loop checks nothing.
        if (ReaderOfFormat(format)) continue;
        const std::string name = dir.File(std::string("other") + kExtensions[format]);
        std::ofstream(name) << "x\n";
        messages.Clear();
        module->OpenRecordFile(name);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{RecordFormatNotReadText(format)});
    }
    EXPECT_TRUE(module->RecordWindows().empty());
}

TEST_F(Shell, CommandTimerClearsItsCommandEvenWhenItFails) {
    ASSERT_NE(OpenShown("rec"), nullptr);
    // The exception must end in a message and the command must still be cleared; left at 5, it
    // would fail again on every tick. The hook takes a record window by reference, hence the
    // record opened first.
    module->TableWindow = [](int, TFormChild&) { throw std::runtime_error("сбой таблицы"); };
    OscCommand = 5;
    loop.Advance(1000);
    EXPECT_EQ(OscCommand, 0);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"сбой таблицы"});
    int code = 0;
    module->TableWindow = [&](int c, TFormChild&) { code = c; };
    OscCommand = 3;
    loop.Advance(1000);
    EXPECT_EQ(code, 3);
    OscCommand = 4;
    loop.Advance(1000);
    EXPECT_EQ(OscCommand, 0);
}

TEST_F(Shell, ToolsAndViewsApplyToEveryRecordWindow) {
    TFormChild* first = OpenShown("one");
    TFormChild* second = OpenShown("two");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Display()->Windows.size(), 1u);

    module->acMarker->trigger();
    EXPECT_EQ(GraphToolMode, 5);
    EXPECT_TRUE(module->acMarker->isChecked());
    EXPECT_FALSE(module->acRangeHorizontal->isChecked());

    module->acViewSeparate->trigger();
    EXPECT_EQ(ConfigGraph.Layout, 1);
    EXPECT_TRUE(module->acViewSeparate->isChecked());
    // The three shown curves share one graph window in the common view and get one each in the
    // separate view, so the count goes from 1 to 3 and back.
    EXPECT_EQ(first->Display()->Windows.size(), 3u);
    EXPECT_EQ(second->Display()->Windows.size(), 3u);
    TFormChild* third = OpenShown("three");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->Display()->Windows.size(), 3u);  // a window opened later follows
    module->acViewTogether->trigger();
    for (TFormChild* w : {first, second, third}) EXPECT_EQ(w->Display()->Windows.size(), 1u);

    // The view is kept in the configuration and also passed on to the displays already open:
    // effective values are 1, real values 0.
    module->acViewEffective->trigger();
    EXPECT_EQ(ConfigGraph.ViewEffective, 1);
    EXPECT_EQ(first->Display()->ValueView, 1);
    module->acViewReal->trigger();
    EXPECT_EQ(third->Display()->ValueView, 0);
}

TEST_F(Shell, RangesOfTheActiveWindow) {
    TFormChild* w = OpenShown("rec");
    ASSERT_NE(w, nullptr);
    TPoleGraph& d = *w->Display();
    EXPECT_TRUE(module->acZoomPred->isEnabled());
    EXPECT_TRUE(module->acFullRangeX->isEnabled());
    // Two ranges are applied in turn, 2 to 6 ms and then 3 to 4 ms, so there is a previous range
    // to return to. The zoom action swaps the current range with the previous one, which is why a
    // second trigger restores 3 to 4 ms.
    d.SetXStart(0.002);
    d.SetXEnd(0.006);
    d.ApplyXRange();
    d.SetXStart(0.003);
    d.SetXEnd(0.004);
    d.ApplyXRange();
    module->acZoomPred->trigger();
    EXPECT_DOUBLE_EQ(d.XStart, 0.002);
    EXPECT_DOUBLE_EQ(d.XEnd, 0.006);
    module->acZoomPred->trigger();  // twice: back where it started
    EXPECT_DOUBLE_EQ(d.XStart, 0.003);
    EXPECT_DOUBLE_EQ(d.XEnd, 0.004);
    module->acFullRangeX->trigger();
    EXPECT_DOUBLE_EQ(d.XStart, 0);
    // The record has ten samples 1 ms apart, so its full range ends at 9 ms.
    EXPECT_DOUBLE_EQ(d.XEnd, 0.009);
    d.Config.AxisY.ScaleMode = 2;
    module->acFullRangeY->trigger();
    EXPECT_EQ(d.Config.AxisY.ScaleMode, 0);
}

TEST_F(Shell, MenuStateFollowsTheActiveWindow) {
    TFormChild* w = OpenShown("rec");
    ASSERT_NE(w, nullptr);
    area->setActiveSubWindow(w);
    module->UpdateMenuState();
    for (QAction* a : {module->acPrint, module->miCopy, module->miSaveAs, module->miComtrade,
                       module->acWindowCloseAll})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();

    // Another kind of window (a table, a vector diagram) active: nothing to print or save.
    auto* other = area->addSubWindow(new QLabel("Табличная форма"));
    other->show();
    area->setActiveSubWindow(other);
    module->UpdateMenuState();
    for (QAction* a : {module->acPrint, module->miCopy, module->miSaveAs, module->miComtrade})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    // The range commands need only an open record window, not an active one, so they stay enabled
    // while the other window is in front.
    EXPECT_TRUE(module->acFullRangeX->isEnabled());

    module->acWindowCloseAll->trigger();
    FlushEvents();
    EXPECT_TRUE(area->subWindowList().isEmpty());
    // No UpdateMenuState call precedes these checks: closing the windows has to refresh the menu
    // state by itself.
    EXPECT_FALSE(module->acWindowCloseAll->isEnabled());
    EXPECT_FALSE(module->acPrint->isEnabled());
}

TEST_F(Shell, OwnGraphFileSavedAndLoadedFromTheMenu) {
    TFormChild* w = OpenShown("rec");
    ASSERT_NE(w, nullptr);
    area->setActiveSubWindow(w);
    // The dialogs open in the record's folder until a graph file is saved or loaded, then in
    // that one's while it exists.
    const std::string records = ExtractFilePath(dir.File("rec.cfg"));
    EXPECT_EQ(module->GraphFileFolder(), records);
    const std::string graphs = dir.File("graphs");
    std::filesystem::create_directory(graphs);
    // The hook stands in for the file dialog and returns a .txt name on purpose: the file must be
    // saved as copy.prv, with the extension replaced.
    module->SaveDialog = [&] { return graphs + "/copy.txt"; };
    module->miSaveAs->trigger();
    ASSERT_TRUE(FileExists(graphs + "/copy.prv"));
    EXPECT_EQ(module->GraphFileFolder(), graphs + "/");

    module->OpenDialog = [&] { return graphs + "/copy.prv"; };
    module->miLoadGraph->trigger();
    FlushEvents();
    EXPECT_EQ(module->GraphFileFolder(), graphs + "/");
    std::filesystem::remove_all(graphs);
    // The remembered folder is gone from the disk, so the dialogs fall back to the record's
    // folder.
    EXPECT_EQ(module->GraphFileFolder(), records);
    const auto windows = module->RecordWindows();
    ASSERT_EQ(windows.size(), 2u);
    TFormChild* loaded = windows.back();
    EXPECT_EQ(loaded->windowTitle().toStdString(), w->Display()->Name + " <copy.prv>");
    const TPoleGraph& d = *loaded->Display();
    // Format 100 marks a graph loaded from an own file. Only the three shown channels were saved,
    // and unlike an opened record it gets no status bar.
    EXPECT_EQ(d.SourceFormat, 100);
    ASSERT_TRUE(d.Head);
    EXPECT_EQ(d.Head->ChannelCount, 3);
    EXPECT_EQ(d.Head->Channels[2].Kind, 1);
    EXPECT_EQ(d.Head->Channels[0].Name, "Ua-A,kV");
    EXPECT_EQ(d.Head->Channels[0].Values.size(), 10u);
    EXPECT_EQ(d.StatusBar, nullptr);

    // A file that is no graph file opens no window.
    std::ofstream(dir.File("bad.prv")) << "garbage";
    module->OpenDialog = [this] { return dir.File("bad.prv"); };
    module->miLoadGraph->trigger();
    FlushEvents();
    EXPECT_EQ(module->RecordWindows().size(), 2u);
}

TEST_F(Shell, PrintingTheActiveWindow) {
    module->dlgPrint = [](QPrinter&) { return true; };
    // Called directly because the action is disabled without a window, and triggering a disabled
    // action does nothing. The print dialog is set to accept, so the warning can come only from
    // the missing window.
    module->acPrintExecute();  // without any window
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kNothingToPrintText});
    EXPECT_EQ(messages.All()[0].kind, MsgKind::Warning);

    TFormChild* w = OpenShown("rec");
    ASSERT_NE(w, nullptr);
    area->setActiveSubWindow(w);
    const std::string pdf = dir.File("print.pdf");
    module->dlgPrint = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(pdf));
        return true;
    };
    module->acPrint->trigger();
    ASSERT_TRUE(FileExists(pdf));
    // The size limit tells a drawn page from an empty or barely started file.
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
    EXPECT_EQ(OutputPenWidth, 1);

    // A cancelled print dialog prints nothing.
    std::filesystem::remove(pdf);
    module->dlgPrint = [](QPrinter&) { return false; };
    module->acPrint->trigger();
    EXPECT_FALSE(FileExists(pdf));
}

TEST_F(Shell, HelpFileInTheProgramFolder) {
    SystemValue.ProgramFolder = dir.Path();
    std::string opened;
    // The hook records the path and reports success, so no viewer is started. It must not be
    // reached while the help file is missing.
    module->OpenDocument = [&](const std::string& p) {
        opened = p;
        return DocumentOpening{true, {}};
    };
    module->acHelp->trigger();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Файл справки не найден <oscihlp.pdf>!"});
    EXPECT_TRUE(opened.empty());
    std::ofstream(dir.File("oscihlp.pdf")) << "help";
    module->acHelp->trigger();
    EXPECT_EQ(opened, dir.File("oscihlp.pdf"));
}

TEST_F(Shell, HodographsOfTheOpenRecordAndTheToleranceKept) {
    ASSERT_NE(OpenShown("rec"), nullptr);
    module->HodographDialog = [](int subKind) {
        // The indices point into the channels of FileHeadCom: 0 and 2 give the title "Ua-A,kV /
        // Ia-A,A" of the impedance hodograph below.
        FileHeadCom->HodographX = 0;
        FileHeadCom->HodographY = 2;
        ConfigGraph.CurrentTolerance = 99;  // typed for this hodograph only
        // Sub-kind 101 is the plain hodograph and 102 the impedance one; with any other number the
        // dialog counts as cancelled and the window counts below would fail.
        return subKind == 101 || subKind == 102;
    };
    module->UpdateServices();
    EXPECT_TRUE(module->miOpenGodograph->isEnabled());
    ConfigGraph.CurrentTolerance = 10;
    module->miOpenGodograph->trigger();
    FlushEvents();
    auto windows = module->RecordWindows();
    ASSERT_EQ(windows.size(), 2u);
    const TPoleGraph& h = *windows.back()->Display();
    EXPECT_EQ(h.Kind, 2);
    EXPECT_EQ(h.SubKind, 101);
    EXPECT_EQ(h.Name, "Годограф: Substation North,Recorder 7,1999 01/02/2021,10:00:00.000000");
    ASSERT_NE(dynamic_cast<TWindowGodograph*>(h.Windows[0].get()), nullptr);

    ConfigGraph.CurrentTolerance = 10;
    module->miGodographZ->trigger();
    FlushEvents();
    windows = module->RecordWindows();
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows.back()->Display()->Name, "Годограф сопротивления: Ua-A,kV / Ia-A,A");
    // The dialog set 99, yet 10 is back once the hodograph is open: the typed tolerance must not
    // leak into the shared configuration.
    EXPECT_EQ(ConfigGraph.CurrentTolerance, 10);
}

TEST_F(Shell, AutoSaveSwitch) {
    AutoSaveConfig = true;
    // trigger() flips a checkable action, so the mark is first brought in line with the flag;
    // otherwise the two would move in opposite directions. setChecked alone does not emit
    // triggered.
    module->miAutoSaveCfg->setChecked(true);
    module->miAutoSaveCfg->trigger();
    EXPECT_FALSE(AutoSaveConfig);
    EXPECT_FALSE(module->miAutoSaveCfg->isChecked());
    module->miAutoSaveCfg->trigger();
    EXPECT_TRUE(AutoSaveConfig);
    EXPECT_TRUE(module->miAutoSaveCfg->isChecked());
}

TEST_F(Shell, ExportedRecordReadsBack) {
    TFormChild* w = OpenShown("rec");
    ASSERT_NE(w, nullptr);
    area->setActiveSubWindow(w);
    module->UpdateMenuState();
    ASSERT_TRUE(module->miComtrade->isEnabled());
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TFormComtrade*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->accept();
    });
    // The name has no extension; the export adds .CFG itself.
    module->SaveDialogComtrade = [this] { return dir.File("export"); };
    module->miComtrade->trigger();
    ASSERT_TRUE(FileExists(dir.File("export.CFG")));

    // The reader takes back what the export wrote.
    const TReadResult res = TComtradeReader().Read(dir.File("export.CFG"), {});
    ASSERT_TRUE(res.Ok()) << res.Error;
    const TRecord& r = res.Record;
    ASSERT_EQ(r.Channels.size(), 3u);
    // Only the start of the name is compared, so what follows "Ua-A" may differ from the source.
    EXPECT_EQ(r.Channels[0].Name.rfind("Ua-A", 0), 0u) << r.Channels[0].Name;
    EXPECT_EQ(r.Channels[2].Kind, 1);
    ASSERT_EQ(r.SampleCount, 10);
    // The file stores raw numbers, and A * raw + B turns them back into the signal's value; the
    // tolerance leaves room for the rounding to raw steps.
    EXPECT_NEAR(r.Channels[0].A * r.Columns[0].Raw(4) + r.Channels[0].B, 9.51, 0.001);
    EXPECT_NEAR(r.Times[9], 0.009, 1e-9);
    // The discrete channel has to keep its change of state: 0 at sample 3 and 1 at sample 7.
    EXPECT_EQ(r.Columns[2].Raw(3), 0);
    EXPECT_EQ(r.Columns[2].Raw(7), 1);
}

TEST_F(Shell, CopyPutsThePictureOnTheClipboard) {
    TFormChild* w = OpenShown("rec");
    ASSERT_NE(w, nullptr);
    area->setActiveSubWindow(w);
    // Emptied first, so that an image found afterwards can come only from this copy.
    QApplication::clipboard()->clear();
    module->miCopy->trigger();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasImage());
    EXPECT_EQ(OutputPenWidth, 1);
}
