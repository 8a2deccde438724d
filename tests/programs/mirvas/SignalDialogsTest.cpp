// The record and signal dialogs of the analysis program as an analyst answers them, with the
// mouse and the keyboard: the impedance hodograph built from a record whose path is typed into
// the open dialog and whose voltage and current are chosen by a click on their names; "Ok"
// without signals says so and leaves the dialog open; after a record was read for a hodograph,
// "Ok" of the record dialog with an empty file field opens nothing; a typed folder is shown, a
// name that is no file is refused; a click on a signal's name takes it off.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <string>

#include "analysis/ui/FormMainOscylograph.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/files/SignalSelection.h"
#include "graphlib/files/ui/OpenRecordDialog.h"
#include "graphlib/files/ui/SignalsDialog.h"
#include "graphlib/recwin/ui/FormChild.h"
#include "oscillograph/ui/DataModuleOsc.h"
#include "oscillograph/ui/FormGodData.h"
#include "oscillograph/ui/FormGodographZ.h"
#include "tests/programs/mirvas/FeederRecord.h"
#include "tests/programs/mirvas/MirvasFixture.h"
#include "tests/support/qt/Events.h"
#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/modules/relays/ui/characteristic/ModalScript.h"

namespace {

constexpr const char* kNoSuchFile = "Файла с таким именем не существует!";

class MirvasSignalDialogs : public MirvasProgramFixture {
protected:
    void SetUp() override {
        MirvasProgramFixture::SetUp();
        std::filesystem::create_directory(records.File("east"));
        WriteFeederRecord(records.File("east/feeder"), 2000, 0.2);
        Start();
    }

    static void ClickButton(QWidget& dialog, const char* name) {
        auto* b = dialog.findChild<QPushButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    /// Types a text into the open dialog's "Имя файла" and presses Enter there.
    static void TypeFileName(TFormOpenFileCmt& open, const std::string& text) {
        auto* edit = open.findChild<QLineEdit*>("edFileName");
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(text));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    /// Clicks a channel's name (column 1) in the channel choice, then its Ok.
    static void ClickChannelName(TFormGodData& c, int row) {
        QTableWidget& grid = *c.Grid();
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          grid.visualItemRect(grid.item(row, 1)).center());
        for (int r = 0; r < grid.rowCount(); ++r)
            EXPECT_EQ(!grid.item(r, 0)->icon().isNull(), r == row) << "mark of row " << r;
        ClickButton(c, "btOk");
    }
    size_t Windows() const { return Main().mdiArea->subWindowList().size(); }
};

}  // namespace

TEST_F(MirvasSignalDialogs, ImpedanceHodographFromATypedPathAndClickedNames) {
    bool done = false;
    OnModal<TFormGodographZ>([&](TFormGodographZ* g) {
        // "Ok" before a record: no signals, and the dialog stays.
        ClickButton(*g, "btOk");
        EXPECT_TRUE(g->isVisible());
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{kNoSelectedSignalsText});

        OnModal<TFormOpenFileCmt>([&](TFormOpenFileCmt* open) {
            TypeFileName(*open, records.File("east/feeder.cfg"));
            EXPECT_FALSE(open->isVisible());  // Enter took the typed file
        });
        QTest::mouseClick(g->btFile, Qt::LeftButton);
        ASSERT_EQ(g->edFile->text().toStdString(), "feeder.cfg");

        // A channel chosen by a click on its name; "Ok" with none marked says so first.
        OnModal<TFormGodData>([&](TFormGodData* c) {
            ClickButton(*c, "btOk");
            EXPECT_TRUE(c->isVisible());
            ClickChannelName(*c, 0);
        });
        QTest::mouseClick(g->btSignal[0], Qt::LeftButton);
        OnModal<TFormGodData>([&](TFormGodData* c) {
            GrabToPng(*c, "mirvas_channel_choice_before.png");
            ClickChannelName(*c, 3);
            GrabToPng(*c, "mirvas_channel_choice_clicked.png");
        });
        QTest::mouseClick(g->btSignal[1], Qt::LeftButton);
        EXPECT_EQ(g->edSignal[0]->text().toStdString(), "Ua,V");
        EXPECT_EQ(g->edSignal[1]->text().toStdString(), "Ia,A");
        GrabToPng(*g, "mirvas_impedance_dialog_chosen.png");
        ClickButton(*g, "btOk");
        done = true;
    });
    Shell().miGodographZ->trigger();
    FlushEvents();
    ASSERT_TRUE(done);
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{kNoSelectedSignalsText, kNoSelectedSignalsText}));
    ASSERT_EQ(Windows(), 1u);
    EXPECT_EQ(Main().mdiArea->subWindowList()[0]->windowTitle().toStdString(),
              "Годограф сопротивления: Ua,V / Ia,A <feeder.cfg>");
    // The locus of a steady load is a point: the ordinate's few ohms keep labels of their own.
    auto* hodograph = qobject_cast<TFormChild*>(Main().mdiArea->subWindowList()[0]);
    ASSERT_NE(hodograph, nullptr);
    hodograph->showMaximized();
    FlushEvents();
    const MasStr& labels = hodograph->Display()->Windows[0]->AxisY.TickLabels;
    ASSERT_GE(labels.size(), 3u);
    for (size_t i = 1; i < labels.size(); ++i) EXPECT_NE(labels[i], labels[i - 1]) << i;
    GrabToPng(Main(), "mirvas_impedance_hodograph_clicked.png");
}

TEST_F(MirvasSignalDialogs, EmptyFileFieldOpensNoRecordReadEarlier) {
    // A record read for a hodograph, its channel marked, and the hodograph given up.
    OnModal<TFormGodographZ>([&](TFormGodographZ* g) {
        OnModal<TFormOpenFileCmt>(
            [&](TFormOpenFileCmt* open) { TypeFileName(*open, records.File("east/feeder.cfg")); });
        QTest::mouseClick(g->btFile, Qt::LeftButton);
        OnModal<TFormGodData>([&](TFormGodData* c) { ClickChannelName(*c, 0); });
        QTest::mouseClick(g->btSignal[0], Qt::LeftButton);
        ClickButton(*g, "btCancel");
    });
    Shell().miGodographZ->trigger();
    FlushEvents();
    ASSERT_EQ(Windows(), 0u);

    // "Файл → Временные сигналы...": the file field is empty; "Ok" says that nothing is chosen.
    bool seen = false;
    OnModal<TFormData>([&](TFormData* f) {
        seen = true;
        EXPECT_TRUE(f->findChild<QLineEdit*>("edFile")->text().isEmpty());
        ClickButton(*f, "btOk");
        EXPECT_TRUE(f->isVisible());
        GrabToPng(*f, "mirvas_signals_dialog_empty.png");
        ClickButton(*f, "btCancel");
    });
    Shell().acOpenFile->trigger();
    FlushEvents();
    EXPECT_TRUE(seen);
    EXPECT_EQ(Windows(), 0u);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kNoSelectedSignalsText});
}

TEST_F(MirvasSignalDialogs, TypedFolderIsShownAndTypedNameIsChosen) {
    bool seen = false;
    OnModal<TFormData>([&](TFormData* f) {
        OnModal<TFormOpenFileCmt>([&](TFormOpenFileCmt* open) {
            seen = true;
            // A folder: shown, and the dialog stays open.
            TypeFileName(*open, records.File("east"));
            EXPECT_TRUE(open->isVisible());
            EXPECT_EQ(open->Folder(), records.File("east/"));
            auto* files = open->findChild<QListWidget*>("lbFiles");
            ASSERT_EQ(files->count(), 1);
            EXPECT_EQ(files->item(0)->text(), "feeder.cfg");
            EXPECT_TRUE(open->findChild<QLineEdit*>("edFileName")->text().isEmpty());
            // A name that is no file: refused, and the dialog stays open.
            TypeFileName(*open, "feeder.dat.old");
            EXPECT_TRUE(open->isVisible());
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{kNoSuchFile});
            // A name in the folder shown.
            TypeFileName(*open, "feeder.cfg");
        });
        ClickButton(*f, "btFile");
        EXPECT_EQ(f->findChild<QLineEdit*>("edFile")->text(), "feeder.cfg");
        ASSERT_EQ(f->Grid()->rowCount(), 6);
        // Ic taken off by a click on its name.
        QTableWidget& grid = *f->Grid();
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          grid.visualItemRect(grid.item(5, scName)).center());
        EXPECT_EQ(f->Selection().Head()->CountSelected(), 5);
        EXPECT_EQ(f->Selection().Head()->Channels[5].Selected, 0);
        ClickButton(*f, "btOk");
    });
    Shell().acOpenFile->trigger();
    FlushEvents();
    ASSERT_TRUE(seen);
    ASSERT_EQ(Shell().RecordWindows().size(), 1u);
    const TPoleGraph& d = *Shell().RecordWindows()[0]->Display();
    ASSERT_EQ(d.Windows.size(), 2u);
    EXPECT_EQ(d.Windows[1]->Curves.size(), 2u);  // Ia and Ib
}
