// The analysis program built in the test process as its entry builds it: "mirvas some.cfg
// {$WN}" shows the record in a record window named after it; a record is opened, marked,
// printed to PDF and saved as an own graph file from the menus; the window state of the
// command line; the settings files of a first start and of a start with auto-save off.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "analysis/AnalysisSettings.h"
#include "analysis/ui/FormAbout.h"
#include "analysis/ui/FormMainOscylograph.h"
#include "analysis/ui/MirvasProgram.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/files/SignalSelection.h"
#include "graphlib/files/ui/SignalsDialog.h"
#include "graphlib/record/ui/PoleGraphView.h"
#include "graphlib/record/ui/StatusBarPanels.h"
#include "graphlib/recwin/ui/FormChild.h"
#include "oscillograph/ui/DataModuleOsc.h"
#include "platform/EventLoop.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/ProgramFolder.h"
#include "tests/programs/mirvas/MirvasFixture.h"
#include "tests/programs/mirvas/SignalChoice.h"
#include "tests/support/FileText.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/Events.h"
#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/modules/relays/ui/characteristic/ModalScript.h"

namespace {

const std::string kData = TEST_DATA_DIR "/comtrade/";

class Mirvas : public MirvasProgramFixture {
protected:
    void SetUp() override {
        MirvasProgramFixture::SetUp();
        for (const char* name : {"ascii_1999", "binary_1999_padded"})
            for (const char* ext : {".cfg", ".dat"})
                std::filesystem::copy_file(kData + name + ext,
                                           records.File(name + std::string(ext)));
    }
};

}  // namespace

TEST_F(Mirvas, RecordOfTheCommandLineOpenedMarkedPrintedAndSaved) {
    Start({records.File("ascii_1999.cfg"), "{$WN}"});
    EXPECT_TRUE(Main().NormalWindow());
    EXPECT_EQ(Main().windowTitle(), "Осцилограф");
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(program.Path()).parent_path());
    EXPECT_EQ(Main().menuBar()->actions().size(), 6);

    bool asked = false;
    ChooseSignals({}, 0, {0, 1, 2, 3}, &asked, "mirvas_signal_editing.png");
    loop.Advance(1000);  // the command timer's first tick opens the record
    FlushEvents();
    ASSERT_TRUE(asked);  // no channel file yet: the signals are chosen first
    ASSERT_EQ(Shell().RecordWindows().size(), 1u);
    TFormChild* first = Shell().RecordWindows()[0];
    EXPECT_EQ(first->windowTitle().toStdString(),
              "Substation North,Recorder 7,1999 01/02/2021,10:00:00.000000 <ascii_1999.cfg>");
    EXPECT_TRUE(FileExists(records.File("ascii_1999.CFC")));  // the choice is kept
    GrabToPng(Main(), "mirvas_command_line_record.png");

    // Open a second record through the menu.
    asked = false;
    ChooseSignals(records.File("binary_1999_padded.cfg"), kAllFormatsFilterIndex,
                  {0, 1, 2 + 9, 2 + 17}, &asked, "mirvas_signal_choice.png");
    Shell().acOpenFile->trigger();
    FlushEvents();
    ASSERT_TRUE(asked);
    ASSERT_EQ(Shell().RecordWindows().size(), 2u);
    TFormChild* second = Shell().RecordWindows()[1];
    EXPECT_EQ(second->windowTitle().toStdString(),
              "Feeder 12,Relay 3,1999 01/02/2021,23:59:59.999000 <binary_1999_padded.cfg>");
    EXPECT_EQ(ConfigGraph.RecordFormat, 1);
    EXPECT_TRUE(ConfigGraph.AllFormats);
    Shell().acWindowTileHorizontal->trigger();  // both captions in sight
    FlushEvents();
    EXPECT_FALSE(first->isMaximized());
    GrabToPng(Main(), "mirvas_two_records_tiled.png");

    // Mark it with the marker tool.
    Shell().acMarker->trigger();
    EXPECT_EQ(GraphToolMode, 5);
    Main().mdiArea->setActiveSubWindow(second);
    FlushEvents();
    TPoleGraph& d = *second->Display();
    QWidget* paint = second->View()->PaintArea();
    const QPoint at(d.Windows[0]->BoxLeft + d.Windows[0]->BoxWidth / 2,
                    d.Windows[0]->BoxTop + d.Windows[0]->BoxHeight / 2);
    for (int i = 0; i < 2 && d.Markers.empty(); ++i) {  // the first click may only arm it
        QTest::mouseClick(paint, Qt::LeftButton, {}, at);
        FlushEvents();
    }
    ASSERT_EQ(d.Markers.size(), 1u);
    EXPECT_EQ(d.Markers[0]->Name, "M1");
    GrabToPng(Main(), "mirvas_marked_record.png");

    // Print it to a PDF file.
    const std::string pdf = records.File("record.pdf");
    Shell().dlgPrint = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(pdf));
        return true;
    };
    Shell().miFile->aboutToShow();
    ASSERT_TRUE(Shell().acPrint->isEnabled());
    Shell().acPrint->trigger();
    ASSERT_TRUE(FileExists(pdf));
    const std::string png = TestOutputDir() + "mirvas_printed_record";
    if (std::system(("pdftoppm -png -r 60 -singlefile '" + pdf + "' '" + png + "'").c_str()) != 0)
        ADD_FAILURE() << "pdftoppm could not convert the printed page";

    // Save it as an own graph file and open that again.
    Shell().SaveDialog = [&] { return records.File("marked"); };
    Shell().miSaveAs->trigger();
    ASSERT_TRUE(FileExists(records.File("marked.prv")));
    Shell().OpenDialog = [&] { return records.File("marked.prv"); };
    Shell().miLoadGraph->trigger();
    FlushEvents();
    ASSERT_EQ(Shell().RecordWindows().size(), 3u);
    EXPECT_EQ(Shell().RecordWindows()[2]->windowTitle().toStdString(),
              "Feeder 12,Relay 3,1999 01/02/2021,23:59:59.999000 <marked.prv>");
    EXPECT_TRUE(messages.Texts().empty());

    // A first start closes with both files: the defaults and an empty working folder.
    Main().close();
    EXPECT_EQ(std::filesystem::file_size(program.File("mirvas.gcf")), 635u);
    EXPECT_EQ(FileText(program.File("mirvas.ini")),
              "[AutoSaveConfig]\r\ntrue\r\n[WorkingDirectory]\r\n\r\n");
}

TEST_F(Mirvas, WindowStateOfTheCommandLine) {
    EXPECT_EQ(NormalWindowSize(QSize(1366, 768)), QSize(1229, 691));
    EXPECT_TRUE(HasNormalWindowSwitch({"a.cfg", "{$wn}"}));
    EXPECT_FALSE(HasNormalWindowSwitch({"a.cfg", "{$WN"}));
    Start({});
    EXPECT_FALSE(Main().NormalWindow());
    EXPECT_TRUE(Main().isMaximized());
    loop.Advance(1000);
    EXPECT_TRUE(Shell().RecordWindows().empty());
}

TEST_F(Mirvas, RelativeNameOfTheCommandLineIsTakenInTheFolderItWasStartedIn) {
    // "mirvas my records/ascii_1999.cfg {$WN}" typed in the folder of the records: the name
    // arrives split at its blank, and the program makes its working folder current.
    const std::string sub = records.File("my records/");
    std::filesystem::create_directory(sub);
    for (const char* ext : {".cfg", ".dat"})
        std::filesystem::copy_file(kData + "ascii_1999" + ext, sub + "ascii_1999" + ext);
    std::filesystem::current_path(records.Path());
    Start({"my", "records/ascii_1999.cfg", "{$WN}"});
    bool asked = false;
    OnModal<TFormData>([&](TFormData* form) {
        asked = true;
        form->sgGraphMouseDown(0, scMark);
        form->accept();
    });
    EXPECT_TRUE(Main().NormalWindow());
    EXPECT_NE(std::filesystem::current_path(), std::filesystem::path(records.Path()));
    loop.Advance(1000);
    FlushEvents();
    EXPECT_TRUE(asked);
    ASSERT_EQ(Shell().RecordWindows().size(), 1u);
    EXPECT_EQ(RecordFolder, sub);
    EXPECT_TRUE(messages.Texts().empty());
    mirvas.reset();

    // A relative name that names nothing says so, in full.
    std::filesystem::current_path(records.Path());
    Start({"none.cfg"});
    loop.Advance(1000);
    FlushEvents();
    EXPECT_TRUE(Shell().RecordWindows().empty());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Файл осциллограммы не найден: " +
                                                         records.File("none.cfg")});
}

TEST_F(Mirvas, SettingsFilesAreReadAtStartAndWrittenAtClose) {
    // Auto-save off and a working folder: mirvas.gcf stays as it is, mirvas.ini keeps both.
    InitConfigGraphUnit(kAnalysisRecordFormat);
    ConfigGraph.Layout = 2;
    ASSERT_TRUE(SaveConfigGraphFile(program.Path()));
    const std::string gcf = FileText(program.File("mirvas.gcf"));
    ASSERT_TRUE(SaveAnalysisSettings(program.Path(), false, records.Path()));
    Start({"{$WN}"});
    EXPECT_FALSE(AutoSaveConfig);
    EXPECT_FALSE(Shell().miAutoSaveCfg->isChecked());
    EXPECT_EQ(WorkingDirectory, records.Path());
    EXPECT_TRUE(Shell().acViewTogether->isChecked());  // the layout read from mirvas.gcf
    ConfigGraph.Layout = 1;
    Main().close();
    EXPECT_EQ(FileText(program.File("mirvas.gcf")), gcf);
    EXPECT_EQ(FileText(program.File("mirvas.ini")),
              "[AutoSaveConfig]\r\nfalse\r\n[WorkingDirectory]\r\n" + records.Path() + "\r\n");
}

TEST_F(Mirvas, AboutBoxAndHints) {
    Start({"{$WN}"});
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<TFormAbout*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = true;
        EXPECT_EQ(box->windowTitle(), "Про MIRVAS");
        EXPECT_TRUE(box->lbVersion->text().startsWith("Версія "));
        GrabToPng(*box, "mirvas_about.png");
        box->accept();
    });
    Shell().miAbout->trigger();
    EXPECT_TRUE(shown);

    // The long part of a hint goes to the first status panel.
    QStatusTipEvent tip(Shell().acOpenFile->statusTip());
    QApplication::sendEvent(&Main(), &tip);
    EXPECT_EQ(Main().sbMain->PanelText(0), "Открыть файл с временными сигналами");
    QStatusTipEvent both("Справка|Открыть справку");
    QApplication::sendEvent(&Main(), &both);
    EXPECT_EQ(Main().sbMain->PanelText(0), "Открыть справку");
    GrabToPng(Main(), "mirvas_empty.png");
}
