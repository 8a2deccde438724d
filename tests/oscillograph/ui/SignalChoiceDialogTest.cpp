// The signal choice dialog: its rows in both modes, the index it returns, the record and the
// format it leaves behind, the all-formats filter, and the choices it refuses.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/files/SignalSelection.h"
#include "oscillograph/FileHeadCom.h"
#include "oscillograph/RecordFormats.h"
#include "oscillograph/ui/FormValueFunc.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/WidgetGrab.h"

namespace {

const std::string kRecord = TEST_DATA_DIR "/comtrade/ascii_1999.cfg";

class SignalChoice : public ::testing::Test {
protected:
    void SetUp() override {
        InitConfigGraphUnit(kAnalysisRecordFormat);
        InitRecordFormats();
        FileHeadCom->Clear();
        config.RecordFormat = 1;
    }
    void TearDown() override { InitConfigGraphUnit(kTestSystemRecordFormat); }

    /// While the dialog runs: opens `path` through filter entry `filter` (when given),
    /// makes row `row` current and ends with Ok or Cancel.
    void Script(const std::string& path, int filter, int row, bool ok) {
        QTimer::singleShot(0, [=, this] {
            auto* form = qobject_cast<TFormValueFunc*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            form->OpenRecordDialog = [=, this](std::string& name, const std::string&, int& index) {
                offered = index;
                name = path;
                index = filter;
                return mrOk;
            };
            if (!path.empty()) form->btFileClick();
            form->SelectRow(row);
            rows = form->Grid()->rowCount();
            firstRow = form->Grid()->item(0, 1)->text().toStdString();
            okEnabled = form->OkButton()->isEnabled();
            if (ok) form->accept();
            if (form->isVisible()) form->reject();  // Ok refused, or Cancel
        });
    }

    ScriptedMessages messages;
    TConfigGraph config;
    int offered = 0;
    int rows = 0;
    std::string firstRow;
    bool okEnabled = false;
};

}  // namespace

TEST_F(SignalChoice, ModeTwoOffersNoSignalFirst) {
    int index = 7;
    Script(kRecord, 2, 0, true);  // filter entry 2: COMTRADE
    EXPECT_EQ(ExecuteSignalChoiceDialog(index, 2, config), mrOk);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(rows, 6);  // "Сигнал отсутствует" and the five channels
    EXPECT_EQ(firstRow, "Сигнал отсутствует");

    Script({}, 0, 3, true);  // the record read last is still there
    EXPECT_EQ(ExecuteSignalChoiceDialog(index, 2, config), mrOk);
    EXPECT_EQ(index, 2);
    Script({}, 0, 3, true);
    EXPECT_EQ(ExecuteSignalChoiceDialog(index, 1, config), mrOk);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(firstRow, "Ua-A,kV");
}

TEST_F(SignalChoice, CancelLeavesIndexAndSettingsButKeepsTheRecord) {
    config.RecordFormat = 2;
    int index = 4;
    Script(kRecord, 6, 2, false);  // all formats
    EXPECT_EQ(ExecuteSignalChoiceDialog(index, 1, config), mrCancel);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(config.RecordFormat, 2);
    EXPECT_FALSE(config.AllFormats);
    EXPECT_EQ(FileHeadCom->FileName, "ascii_1999.cfg");
}

TEST_F(SignalChoice, AllFormatsFilterSwitchesTheFormatAndIsOfferedNext) {
    config.RecordFormat = 4;
    int index = -1;
    Script(kRecord, 6, 1, true);
    EXPECT_EQ(ExecuteSignalChoiceDialog(index, 1, config), mrOk);
    EXPECT_EQ(offered, 5);  // the tap-changer format's entry
    EXPECT_EQ(index, 1);
    EXPECT_EQ(config.RecordFormat, 1);
    EXPECT_TRUE(config.AllFormats);

    // The next call opens on that record and offers the all-formats entry first.
    QTimer::singleShot(0, [this] {
        auto* form = qobject_cast<TFormValueFunc*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), "Выбор сигнала");
        EXPECT_EQ(form->FileEdit()->text(), "ascii_1999.cfg");
        EXPECT_EQ(form->Grid()->rowCount(), 5);
        form->OpenRecordDialog = [this](std::string&, const std::string&, int& i) {
            offered = i;
            return mrCancel;
        };
        form->btFileClick();
        form->resize(360, 300);
        GrabToPng(*form, "signal_choice_dialog.png");
        form->reject();
    });
    ExecuteSignalChoiceDialog(index, 1, config);
    EXPECT_EQ(offered, 6);
}

TEST_F(SignalChoice, NoChannelToReturnOnceTheRecordIsGone) {
    TempDir dir;
    const std::string other = dir.File("notes.txt");
    std::filesystem::copy_file(kRecord, other);
    int index = 5;
    // A file of no known extension under the all-formats filter: the record read before is
    // released and the list shows nothing of it; mode 1 cannot be confirmed.
    FileHeadCom->Folder = ExtractFilePath(kRecord);
    FileHeadCom->FileName = ExtractFileName(kRecord);
    FileHeadCom->ReadHead();
    Script(other, 6, 1, true);
    EXPECT_EQ(ExecuteSignalChoiceDialog(index, 1, config), mrCancel);  // Ok is refused
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(firstRow, "");
    EXPECT_EQ(index, -1);
    EXPECT_EQ(FileHeadCom->ChannelCount, 0);

    // Mode 2 still offers the choice of no signal.
    Script({}, 0, 0, true);
    EXPECT_EQ(ExecuteSignalChoiceDialog(index, 2, config), mrOk);
    EXPECT_EQ(index, -1);
}

TEST_F(SignalChoice, UnreadableRecordIsToldAndGivesNoChannel) {
    TempDir dir;
    std::ofstream(dir.File("bad.cfg")) << "Station\n1,1A\n";
    int index = 3;
    Script(dir.File("bad.cfg"), 2, 1, true);
    EXPECT_EQ(ExecuteSignalChoiceDialog(index, 1, config), mrCancel);
    EXPECT_EQ(messages.Count(), 1u);
    EXPECT_EQ(index, -1);
}
