// The synchronizer's dialogs: the point dialog with its limits, the model parameters with their
// coupled limits, and the graphics dialog with the module's colours; pictures of each.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include "platform/MessageService.h"
#include "tests/support/qt/WidgetGrab.h"
#include "testsys/modules/synchro/ui/FormConfigSyn.h"
#include "testsys/modules/synchro/ui/FormModelGen.h"
#include "testsys/modules/synchro/ui/FormdUdf.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// Setting the text from code does not make Qt emit editingFinished, which normally follows Enter
// or the loss of focus. It is emitted by hand here, so that whatever the dialog hangs on the end
// of an edit runs as it would for a user.
void Edit(QLineEdit* e, const QString& text) {
    e->setText(text);
    emit e->editingFinished();
}

/// Runs `step` on the next modal dialog of class T and lets it end it.
template <class T>
void OnModal(std::function<void(T*)> step, int tries = 500) {
    // Call this before the function that opens the dialog: that call blocks, and the zero timer
    // fires inside the dialog's own event loop. The step has to end with accept or reject, or the
    // blocked call does not return.
    QTimer::singleShot(0, [step = std::move(step), tries] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        // A modal window of another class gives null here too, so it counts as "not there yet" and
        // the search goes on. With the default of 500 tries the 501st look without a match records
        // the failure.
        if (!dialog) {
            if (tries > 0)
                OnModal<T>(step, tries - 1);
            else
                ADD_FAILURE() << "no modal dialog";
            return;
        }
        step(dialog);
    });
}

class SynchroDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // These are globals, set anew before each test so that one test's ranges or settings do
        // not reach the next. The 40 and 70 Hz below give the frequency limits the point dialog
        // test counts on.
        DeviceRangeTable = MakeDeviceRangeTable();
        DeviceRangeTable.FreqMin = 40;
        DeviceRangeTable.FreqMax = 70;
        Settings = DefaultSettings();
    }
    ScriptedMessages messages;
};

TEST_F(SynchroDialogs, PointDialogLimitsAndOk) {
    double dU = 1, dPhi = 10, df = 0.05, dU2 = 0, dPhi2 = 0, df2 = 0;
    OnModal<TFormdUdf>([](TFormdUdf* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Значение координаты");
        EXPECT_FALSE(d->gbPoint->isHidden());
        EXPECT_EQ(d->eddf->text().toStdString(), "0.05");
        GrabToPng(*d, "synchro_point_dialog.png");
        // F1 50 Hz and a test set of 40..70 Hz: -10 .. 20 Hz.
        Edit(d->eddf, "25");
        Edit(d->eddU, "-150");
        // Within the limits, so it brings no message, but it is kept to two decimals: 12.345
        // becomes 12.35.
        Edit(d->eddPhi, "12.345");
        d->accept();
    });
    EXPECT_EQ(ExecuteSynchroPointDialog(1, dU, dPhi, df, dU2, dPhi2, df2, 100, 0, 50), mrOk);
    // 25 was typed; with 50 Hz passed in and 70 Hz as the upper range, 70 - 50 = 20 is the most
    // that is accepted.
    EXPECT_EQ(df, 20);
    EXPECT_EQ(dU, -100);
    EXPECT_EQ(dPhi, 12.35);
    // One message for each value pulled back to its limit, in the order of the edits.
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{"Значение не может быть больше, чем 20.00",
                                        "Значение не может быть меньше, чем -100.00"}));
}

TEST_F(SynchroDialogs, PointDialogTrajectoryCancelChangesNothing) {
    double dU = 1, dPhi = 10, df = 0.05, dU2 = -1, dPhi2 = 20, df2 = -0.05;
    OnModal<TFormdUdf>([](TFormdUdf* d) {
        EXPECT_TRUE(d->gbPoint->isHidden());
        EXPECT_EQ(d->eddU2->text().toStdString(), "-1.00");
        GrabToPng(*d, "synchro_point_dialog_trajectory.png");
        Edit(d->eddU1, "5");
        Edit(d->eddU2, "6");
        // Both fields hold new values by now, so the unchanged variables after the call show that
        // edits reach the caller only through accept.
        d->reject();
    });
    EXPECT_EQ(ExecuteSynchroPointDialog(2, dU, dPhi, df, dU2, dPhi2, df2, 100, 0, 50), mrCancel);
    EXPECT_EQ(dU, 1);
    EXPECT_EQ(dU2, -1);
    // Begin and end are kept apart.
    OnModal<TFormdUdf>([](TFormdUdf* d) {
        Edit(d->eddU2, "6");
        d->accept();
    });
    EXPECT_EQ(ExecuteSynchroPointDialog(2, dU, dPhi, df, dU2, dPhi2, df2, 100, 0, 50), mrOk);
    EXPECT_EQ(dU, 1);
    EXPECT_EQ(dU2, 6);
}

TEST_F(SynchroDialogs, ModelParametersWithCoupledLimits) {
    TModelParams p;
    OnModal<TFormModelGen>([](TFormModelGen* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Параметры модели турбоагрегата");
        EXPECT_EQ(d->edParam[2]->text().toStdString(), "-15.00");
        GrabToPng(*d, "synchro_model_dialog.png");
        // Each edit is checked as it ends, against the other fields as they stand then: 2 is
        // pulled back to 1, the present MuMax.
        Edit(d->edParam[3], "2");    // MuMin above MuMax 1
        Edit(d->edParam[2], "3");    // a positive gain
        Edit(d->edParam[10], "-1");  // UrMax below UrMin 0
        // Not a number: the field's parameter keeps its 6. This edit comes last because the check
        // after the dialog looks only at the last message.
        Edit(d->edParam[0], "x");
        d->accept();
    });
    EXPECT_EQ(ExecuteModelGenDialog(p), mrOk);
    EXPECT_EQ(p.MuMin, 1);
    EXPECT_EQ(p.Kro, -0.01);  // below 0, never 0: the model divides by it
    EXPECT_EQ(p.UrMax, 0);
    EXPECT_EQ(p.Tj, 6);
    EXPECT_EQ(messages.Texts().back(), "Некорректное значение!");
    // Cancel leaves the parameters as they were, valid entries and all.
    TModelParams q;
    OnModal<TFormModelGen>([](TFormModelGen* d) {
        Edit(d->edParam[1], "0.75");
        d->reject();
    });
    EXPECT_EQ(ExecuteModelGenDialog(q), mrCancel);
    EXPECT_EQ(q, TModelParams{});
}

TEST_F(SynchroDialogs, GraphicsDialogWithTheModulesColours) {
    TSettings settings = DefaultSettings();
    TSynchroColors colors = TSynchroColors::Defaults();
    OnModal<TFormConfigSyn>([](TFormConfigSyn* d) {
        EXPECT_EQ(d->Panels[0]->Color(), 0x00FF00);
        EXPECT_EQ(d->Labels[3]->text().toStdString(), "Вибраная точка:");
        GrabToPng(*d, "synchro_colour_dialog.png");
        // Every caption fits beside its colour, the longest one included.
        for (int r = 0; r < TFormConfigSyn::kRows; ++r) {
            EXPECT_GE(d->Labels[r]->width(), d->Labels[r]->sizeHint().width()) << r;
            EXPECT_LT(d->Labels[r]->geometry().right(), d->Panels[r]->geometry().left()) << r;
        }
        // Answers in place of a colour chooser, so the click below gets its colour without a
        // second modal dialog to serve.
        d->PickColor = [](TColor) { return std::optional<TColor>(0x123456); };
        d->Buttons[5]->click();  // pass, screen set
        EXPECT_EQ(d->Colors.Get(sciPass), 0x123456);
        // The protocol set: its own colours; the one-set buttons are off.
        d->findChild<QRadioButton*>("rbColorReport")->click();
        // The same panel showed 0x00FF00 under the screen set: the radio button decides which set
        // the panels show and the buttons write to.
        EXPECT_EQ(d->Panels[0]->Color(), 0x008000);
        EXPECT_FALSE(d->Buttons[3]->isEnabled());
        EXPECT_FALSE(d->Labels[8]->isEnabled());
        EXPECT_TRUE(d->Buttons[5]->isEnabled());
        d->PickColor = [](TColor) { return std::optional<TColor>(0x0000AA); };
        // The same button as before, now writing sciPassReport; the two checks after the dialog
        // show that neither pick overwrote the other.
        d->Buttons[5]->click();
        EXPECT_EQ(d->Colors.Get(sciPassReport), 0x0000AA);
        d->findChild<QRadioButton*>("rbColorDisplay")->click();
        EXPECT_TRUE(d->Buttons[3]->isEnabled());
        // A white background with a white text.
        d->Config.BackgroundColor = clWhite;
        d->Config.TextColor = clWhite;
        d->accept();
    });
    EXPECT_EQ(ExecuteConfigSyn(settings, colors), mrOk);
    EXPECT_EQ(colors.Get(sciPass), 0x123456);
    EXPECT_EQ(colors.Get(sciPassReport), 0x0000AA);
    // White text on a white background could not be read, so accepting replaces the text and
    // contrast colours with dark grey and leaves the background white.
    EXPECT_EQ(settings.StoredConfigGraph.ContrastColor, RGB(64, 64, 64));
    EXPECT_EQ(settings.StoredConfigGraph.TextColor, RGB(64, 64, 64));
    EXPECT_EQ(ConfigGraph.BackgroundColor, clWhite);

    // Cancelled after picking: nothing changes.
    const TSynchroColors before = colors;
    OnModal<TFormConfigSyn>([](TFormConfigSyn* d) {
        d->PickColor = [](TColor) { return std::optional<TColor>(0x111111); };
        d->Buttons[0]->click();
        d->reject();
    });
    EXPECT_EQ(ExecuteConfigSyn(settings, colors), mrCancel);
    EXPECT_EQ(colors, before);
}

}  // namespace
