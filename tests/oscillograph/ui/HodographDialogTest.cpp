// The hodograph dialogs: a new hodograph's record and channels in the program-wide header, the
// channel marks, what "Ok" writes back with and without a header, the files they refuse, the
// impedance dialog's limits and what editing an open hodograph may change.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <filesystem>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/files/SignalSelection.h"
#include "graphlib/zones/ZonaData.h"
#include "oscillograph/FileHeadCom.h"
#include "oscillograph/HodographRecord.h"
#include "oscillograph/RecordFormats.h"
#include "oscillograph/ui/FormGodData.h"
#include "oscillograph/ui/FormGodograph.h"
#include "oscillograph/ui/FormGodographZ.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/modules/relays/ui/characteristic/ModalScript.h"

namespace {

const std::string kRecord = TEST_DATA_DIR "/comtrade/ascii_1999.cfg";

class Hodograph : public ::testing::Test {
protected:
    void SetUp() override {
        InitConfigGraphUnit(kAnalysisRecordFormat);
        InitRecordFormats();
        FileHeadCom->Clear();
        FileHeadCom->Zones->ClearZones();  // Clear leaves the zones an earlier test chose
    }
    void TearDown() override {
        FileHeadCom->Clear();
        FileHeadCom->Zones->ClearZones();
        InitConfigGraphUnit(kTestSystemRecordFormat);
        RecordFolder.clear();
    }

    /// The dialog's record open dialog answers with `path` under filter entry `filter`.
    static void Answer(TFormGodBase* g, const std::string& path, int filter) {
        g->OpenRecordDialog = [=](std::string& name, const std::string& list, int& index) {
            EXPECT_EQ(list.find("EPK"), std::string::npos);  // no tap-changer records
            name = path;
            index = filter;
            return mrOk;
        };
    }
    /// Channel `row` in the next channel choice.
    static void Mark(int row) {
        OnModal<TFormGodData>([row](TFormGodData* c) {
            c->GridClick(row, 0);
            c->accept();
        });
    }

    ScriptedMessages messages;
};

}  // namespace

TEST_F(Hodograph, NewHodographReadsTheRecordAndChoosesTwoChannels) {
    // "Ok" before any file says that there are no signals; the dialog stays open.
    OnModal<TFormGodograph>([this](TFormGodograph* g) {
        g->accept();
        EXPECT_TRUE(g->isVisible());
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{kNoSelectedSignalsText});
        g->reject();
    });
    EXPECT_EQ(ExecuteHodographDialog(nullptr), mrCancel);
    EXPECT_TRUE(FileHeadCom->FileName.empty());
    messages.Clear();

    OnModal<TFormGodograph>([](TFormGodograph* g) {
        EXPECT_EQ(g->windowTitle().toStdString(), "Построение годографа");
        EXPECT_FALSE(g->btSignal[0]->isEnabled());
        Answer(g, kRecord, 5);
        g->btFileClick();
        EXPECT_TRUE(g->btSignal[1]->isEnabled());
        Mark(0);
        g->btSignalClick(0);
        Mark(2);
        g->btSignalClick(1);
        g->PickColor = [](TColor) { return std::optional<TColor>(clRed); };
        g->btColourClick();
        GrabToPng(*g, "hodograph_dialog.png");
        g->accept();
    });
    EXPECT_EQ(ExecuteHodographDialog(nullptr), mrOk);
    EXPECT_EQ(FileHeadCom->FileName, "ascii_1999.cfg");
    EXPECT_EQ(FileHeadCom->HodographX, 0);
    EXPECT_EQ(FileHeadCom->HodographY, 2);
    EXPECT_EQ(FileHeadCom->HodographColour, clRed);
    EXPECT_TRUE(ConfigGraph.AllFormats);
    // After choosing X and then Y only the Y channel is marked in the header.
    EXPECT_EQ(FileHeadCom->CountSelected(), 1);
    EXPECT_TRUE(FileHeadCom->Channels[2].Selected);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(Hodograph, ChannelChoiceMarksOneChannel) {
    ASSERT_NE(ReadHodographRecord(nullptr, kRecord, 2, ConfigGraph), nullptr);
    TFileHeadGraph& head = *FileHeadCom;
    head.Channels[1].Selected = head.Channels[3].Selected = 1;
    int index = 4;
    CloseModal<TFormGodData>(false);
    EXPECT_EQ(ExecuteHodographChannelDialog(head, index), mrCancel);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(head.CountSelected(), 1);  // rewritten on entry: channel 4 alone
    EXPECT_TRUE(head.Channels[4].Selected);
    // Ok with none marked says so and stays open; a click on a channel's name marks it.
    index = -1;
    OnModal<TFormGodData>([this](TFormGodData* c) {
        EXPECT_TRUE(c->Grid()->selectedItems().isEmpty());
        c->accept();
        EXPECT_TRUE(c->isVisible());
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{kNoSelectedSignalsText});
        c->GridClick(2, 1);
        EXPECT_FALSE(c->Grid()->item(2, 0)->icon().isNull());
        EXPECT_TRUE(c->Grid()->item(4, 0)->icon().isNull());
        EXPECT_EQ(c->Grid()->selectedItems().front()->row(), 2);
        c->accept();
    });
    EXPECT_EQ(ExecuteHodographChannelDialog(head, index), mrOk);
    EXPECT_EQ(index, 2);
}

TEST_F(Hodograph, FilesWithoutAHodographReadNothingAndLeaveNothingListed) {
    TempDir dir;
    const std::string epk = dir.File("dump.EPK");
    std::filesystem::copy_file(kRecord, epk);
    TFormGodograph g(nullptr);
    Answer(&g, kRecord, 2);
    g.btFileClick();
    Mark(1);
    g.btSignalClick(0);
    ASSERT_EQ(g.edSignal[0]->text().toStdString(), "Ub-B,kV");

    // A tap-changer record under "Все форматы": the record read before is released and nothing
    // of it is shown any more.
    Answer(&g, epk, 5);
    g.btFileClick();
    EXPECT_EQ(g.Head(), nullptr);
    EXPECT_TRUE(g.edFile->text().isEmpty());
    EXPECT_TRUE(g.edSignal[0]->text().isEmpty());
    EXPECT_FALSE(g.btSignal[0]->isEnabled());
    EXPECT_TRUE(FileHeadCom->FileName.empty());
    EXPECT_TRUE(ConfigGraph.AllFormats);
    EXPECT_EQ(ConfigGraph.RecordFormat, 1);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(Hodograph, ImpedanceDialogLimitsTheLineAngleAndEditsOnlyColourAngleAndZones) {
    ASSERT_NE(ReadHodographRecord(nullptr, kRecord, 2, ConfigGraph), nullptr);
    FileHeadCom->HodographX = 0;
    FileHeadCom->HodographY = 2;
    FileHeadCom->Zones->LineAngle = 0;
    TConfigGraph config = ConfigGraph;
    config.CurrentTolerance = 10;
    config.LineAngle = 70;

    OnModal<TFormGodographZ>([](TFormGodographZ* g) {
        EXPECT_EQ(g->windowTitle().toStdString(), "Редактирование годографа сопротивления");
        EXPECT_EQ(g->edSignal[0]->text().toStdString(), "Ua-A,kV");
        EXPECT_EQ(g->edSignal[1]->text().toStdString(), "Ia-A,A");
        for (QWidget* w : std::initializer_list<QWidget*>{g->btFile, g->btSignal[0], g->btSignal[1],
                                                          g->edTolerance})
            EXPECT_FALSE(w->isEnabled());
        EXPECT_EQ(g->edTolerance->text().toStdString(), "10.000000");
        g->edLineAngle->setText("400");
        emit g->edLineAngle->editingFinished();
        EXPECT_EQ(g->edLineAngle->text().toStdString(), "360.00");
        g->edLineAngle->setText("-500");
        emit g->edLineAngle->editingFinished();
        EXPECT_EQ(g->LineAngle(), -360);
        g->ZonesDialog = [](TZonaData& zones, QWidget*) {
            auto z = std::make_unique<TZonaEllipse>();
            z->Reach = 5;
            zones.Ellipses.push_back(std::move(z));
            zones.LineAngle = 75;
            return int(mrOk);
        };
        g->btZonesClick();
        EXPECT_EQ(g->edLineAngle->text().toStdString(), "75.00");
        GrabToPng(*g, "impedance_hodograph_dialog.png");
        g->accept();
    });
    EXPECT_EQ(ExecuteImpedanceHodographDialog(FileHeadCom, config), mrOk);
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{"Значение не может быть больше, чем 360.00",
                                        "Значение не может быть меньше, чем -360.00"}));
    EXPECT_EQ(config.LineAngle, 75);
    EXPECT_EQ(config.CurrentTolerance, 10);
    EXPECT_EQ(FileHeadCom->Zones->Ellipses.size(), 1u);
    EXPECT_EQ(FileHeadCom->HodographX, 0);
    EXPECT_EQ(FileHeadCom->HodographY, 2);
    EXPECT_EQ(FileHeadCom->FileName, "ascii_1999.cfg");

    // Cancel: the zones chosen in the dialog stay out of the header.
    OnModal<TFormGodographZ>([](TFormGodographZ* g) {
        g->Zones().ClearZones();
        g->reject();
    });
    EXPECT_EQ(ExecuteImpedanceHodographDialog(FileHeadCom, config), mrCancel);
    EXPECT_EQ(FileHeadCom->Zones->Ellipses.size(), 1u);
}
