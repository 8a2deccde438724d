// The choice of a record signal for an output of a recorded-waveform regime, through the
// oscillograph's signal choice dialog on a record header in memory registered as the ZIRIZI
// format; without the dialog installed nothing is chosen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <cmath>
#include <fstream>
#include <functional>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/files/SignalSelection.h"
#include "graphlib/record/PoleCreate.h"
#include "graphlib/recwin/ui/OscillographServices.h"
#include "oscillograph/ui/FormValueFunc.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"
#include "testsys/regimes/Digram.h"
#include "testsys/regimes/ui/SignalChoiceDialog.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/results/ResultPole.h"
#include "testsys/shell/settings/Settings.h"

namespace {

/// A record whose channel k is a 50 Hz sine of amplitude 10 (k + 1) over 60 ms; channel
/// "обрыв" cannot be read.
class MemoryRecord : public TFileHeadGraph {
public:
    void ReadHead() override {
        ChannelCount = AnalogCount = 3;
        Channels.resize(3);
        Channels[0].Name = "Ua Т-1";
        Channels[1].Name = "Ia Т-1";
        Channels[2].Name = "обрыв";
        ++reads;
    }
    void ReadChannel(int index, MasReal& t, MasReal& v) override {
        if (index == 2) throw ReadError("Ошибка чтения канала");
        t.clear();
        v.clear();
        for (int k = 0; k <= 60; ++k) {
            t.push_back(k * 0.001);
            v.push_back(10 * (index + 1) * std::sin(2 * M_PI * 50 * k * 0.001));
        }
    }
    int reads = 0;
};

class SignalChoice : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = DefaultSettings();
        OscillographServices().ExecuteSignalChoiceDialog = ExecuteSignalChoiceDialog;
        RecordFormatHead(2) = &record;
        RecordFormatHead(4) = &tapChanger;
        record.Clear();
        recordPath = dir.File("fault.FLS");
        std::ofstream(recordPath) << "record";
        graphConfig.RecordFormat = 2;
        InitResultHead(6, 0);
        preview = CreateResultPole(nullptr);
        digram.Preview = preview.get();
    }
    void TearDown() override {
        OscillographServices().ExecuteSignalChoiceDialog = nullptr;
        RecordFormatHead(2) = nullptr;
        RecordFormatHead(4) = nullptr;
    }

    /// While the dialog runs: opens the record through filter entry `filter`, makes row
    /// `row` current (0 "Сигнал отсутствует", r + 1 channel r) and ends the dialog with OK or
    /// Cancel.
    void Script(int filter, int row, bool ok) {
        QTimer::singleShot(0, [=, this] {
            auto* form = qobject_cast<TFormValueFunc*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            form->OpenRecordDialog = [=, this](std::string& name, const std::string&, int& index) {
                name = recordPath;
                index = filter;
                return mrOk;
            };
            form->btFileClick();
            form->SelectRow(row);
            if (ok) form->accept();
            if (form->isVisible()) form->reject();
        });
    }

    int Choose(int channel) { return ChooseDigramSignal(digram, channel, graphConfig, config); }

    ScriptedMessages messages;
    TempDir dir;
    std::string recordPath;
    MemoryRecord record, tapChanger;
    TConfigGraph graphConfig;
    TConfigGeneral config;
    std::unique_ptr<TPoleCreate> preview;
    TDigram digram;
};

}  // namespace

TEST_F(SignalChoice, ChosenChannelBecomesTheOutputsSignal) {
    Script(3, 2, true);  // filter entry 3: ZIRIZI; the second channel
    EXPECT_EQ(Choose(3), mrOk);
    EXPECT_EQ(record.reads, 1);
    EXPECT_EQ(digram.Data.Names[3], "Ia Т-1");
    ASSERT_EQ(digram.Data.Values[3].size(), 61u);
    EXPECT_NEAR(digram.Data.Values[3][5], 20, 1e-9);
    EXPECT_EQ(preview->Head->Channels[3].Values.size(), 61u);  // the preview shows it
    EXPECT_EQ(graphConfig.RecordFormat, 2);
    EXPECT_TRUE(messages.Texts().empty());

    // "Сигнал отсутствует" empties the output.
    Script(3, 0, true);
    EXPECT_EQ(Choose(3), mrOk);
    EXPECT_TRUE(digram.Data.IsEmpty(3));
    EXPECT_TRUE(digram.Data.Names[3].empty());
}

TEST_F(SignalChoice, CancelOrAnUnreadableChannelLeavesTheOutput) {
    Script(3, 1, true);
    ASSERT_EQ(Choose(0), mrOk);
    ASSERT_EQ(digram.Data.Names[0], "Ua Т-1");

    Script(3, 2, false);
    EXPECT_EQ(Choose(0), mrCancel);
    EXPECT_EQ(digram.Data.Names[0], "Ua Т-1");

    Script(3, 3, true);  // the broken channel
    EXPECT_EQ(Choose(0), mrOk);
    EXPECT_EQ(digram.Data.Names[0], "Ua Т-1");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Ошибка чтения канала"});
}

TEST_F(SignalChoice, TapChangerRecordsGiveNoSignal) {
    Script(3, 1, true);
    ASSERT_EQ(Choose(5), mrOk);
    Script(5, 1, true);  // filter entry 5: the tap-changer format
    EXPECT_EQ(Choose(5), mrOk);
    EXPECT_EQ(graphConfig.RecordFormat, 4);
    EXPECT_TRUE(digram.Data.IsEmpty(5));
}

TEST_F(SignalChoice, OnlyModeTwoOffersNoSignal) {
    ConfigGraph.RecordFormat = 1;  // the program-wide settings are not the dialog's
    int index = 7;
    Script(3, 0, true);
    EXPECT_EQ(ExecuteSignalChoiceDialog(index, 1, graphConfig), mrOk);
    EXPECT_EQ(index, 0);  // mode 1: the first row is the first channel
    Script(3, 0, true);
    EXPECT_EQ(ExecuteSignalChoiceDialog(index, 2, graphConfig), mrOk);
    EXPECT_EQ(index, -1);
    Script(3, 3, true);
    EXPECT_EQ(ExecuteSignalChoiceDialog(index, 2, graphConfig), mrOk);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(ConfigGraph.RecordFormat, 1);
}

TEST_F(SignalChoice, NothingWithoutTheDialog) {
    OscillographServices().ExecuteSignalChoiceDialog = nullptr;
    EXPECT_EQ(Choose(1), kServiceNotAvailable);
    EXPECT_TRUE(digram.Data.IsEmpty(1));
}
