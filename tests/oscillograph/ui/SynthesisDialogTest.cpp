// The synthesis dialog and the formula builder: the keypad, the colours of new signals, the
// signals neither selected nor valid, and Cancel leaving the list as it was.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "graphlib/config/ConfigGraph.h"
#include "oscillograph/FileHeadFun.h"
#include "oscillograph/ui/FormBuildFunction.h"
#include "oscillograph/ui/FormFunction.h"
#include "platform/MessageService.h"
#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/modules/relays/ui/characteristic/ModalScript.h"

namespace {

/// A builder that gives every new signal the formula `formula` over one signal of 3 samples.
std::function<int(TFunctionData&)> Builder(std::string formula) {
    return [formula](TFunctionData& f) {
        if (f.Signals.empty()) f.AddSignal("U", 0, {0, 1, 2}, {1, 2, 3});
        f.Formula = formula;
        f.Evaluate();
        return int(mrOk);
    };
}

class SynthesisDialog : public ::testing::Test {
protected:
    void SetUp() override { SetDefaultConfigGraph(ConfigGraph); }
    ScriptedMessages messages;
    TFileHeadFun list;
};

}  // namespace

TEST_F(SynthesisDialog, KeypadAppendsAtTheEnd) {
    TFunctionData signal;
    signal.Formula = "1";
    TFormBuildFunction b(signal);
    EXPECT_EQ(b.edFunc->text().toStdString(), "1");
    for (const char* key : {"•", "SQRT", "(", "2", ".", "5", ")", "^", "-", "0", "<-", "/", "7"})
        b.Key(key)->click();
    EXPECT_EQ(b.edFunc->text().toStdString(), "1*SQRT(2.5)^-/7");
    b.edFunc->clear();
    b.Key("<-")->click();  // nothing to delete
    EXPECT_TRUE(b.edFunc->text().isEmpty());
    b.Key("ROUND")->click();
    EXPECT_EQ(b.edFunc->text().toStdString(), "ROUND");
    b.reject();

    // Cancel: no formula, no signal taken.
    CloseModal<TFormBuildFunction>(false);
    EXPECT_EQ(ExecuteFormulaBuilderDialog(signal), mrCancel);
    EXPECT_EQ(signal.Formula, "1");
}

TEST_F(SynthesisDialog, NewSignalsTakeTheColourOfTheirPlace) {
    TFormFunction f(list);
    f.BuilderDialog = Builder("[U.1]*2");
    for (int k = 0; k < 3; ++k) f.btAddClick();
    ASSERT_EQ(f.Functions().size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_TRUE(f.Functions()[k].Selected);
        EXPECT_EQ(f.Functions()[k].Colour, ConfigGraph.ChannelColors[k]);
    }
    f.Grid()->setCurrentCell(0, scName);
    f.btDeleteClick();
    f.btAddClick();  // third in the list now: the third colour
    EXPECT_EQ(f.Functions()[2].Colour, ConfigGraph.ChannelColors[2]);
    EXPECT_EQ(f.Grid()->rowCount(), 3);
    EXPECT_EQ(f.Grid()->item(2, fcFormula)->text().toStdString(), "[U.1]*2");

    // A signal that is not selected stays listed but is not shown; nor is one that failed.
    f.GridClick(1, scMark);
    EXPECT_FALSE(f.Functions()[1].Selected);
    f.BuilderDialog = Builder("[U.1]/0");
    f.Grid()->setCurrentCell(2, scName);
    f.btEditClick();
    EXPECT_EQ(f.Functions()[2].Error, 1);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Деление на ноль!"});
    f.Grid()->item(0, scScale)->setText("0.5");
    f.Grid()->item(0, scWindow)->setText("2");
    GrabToPng(f, "synthesis_dialog.png");
    f.accept();
    EXPECT_EQ(f.Functions()[0].Scale, 0.5);
    EXPECT_EQ(f.Functions()[0].Window, 2);
    list.Functions = f.Functions();
    EXPECT_EQ(list.CountValid(), 1);
    list.BuildChannels();
    EXPECT_EQ(list.ChannelCount, 1);
}

TEST_F(SynthesisDialog, CancelLeavesTheListAsItWas) {
    TFunctionData kept;
    kept.AddSignal("U", 0, {0, 1}, {1, 2});
    kept.Formula = "[U.1]";
    kept.Selected = true;
    kept.Evaluate();
    list.Functions.push_back(kept);
    OnModal<TFormFunction>([](TFormFunction* f) {
        f->BuilderDialog = Builder("[U.1]+1");
        f->btAddClick();
        f->Grid()->setCurrentCell(0, scName);
        f->btDeleteClick();
        f->GridClick(0, scMark);
        f->reject();
    });
    EXPECT_EQ(ExecuteSynthesisDialog(list), mrCancel);
    ASSERT_EQ(list.Functions.size(), 1u);
    EXPECT_EQ(list.Functions[0].Formula, "[U.1]");
    EXPECT_TRUE(list.Functions[0].Selected);

    // An empty list keeps one empty row, whose buttons do nothing.
    TFileHeadFun none;
    TFormFunction f(none);
    EXPECT_EQ(f.Grid()->rowCount(), 1);
    f.btEditClick();
    f.btDeleteClick();
    f.GridClick(0, scMark);
    EXPECT_TRUE(f.Functions().empty());
}
