// The record-display dialogs: what they show, what they write back and when they refuse.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/files/ui/FormDataCreate.h"
#include "graphlib/markers/ui/FormFreqTime.h"
#include "graphlib/markers/ui/FormGauge.h"
#include "graphlib/markers/ui/FormRangeGraph.h"
#include "graphlib/markers/ui/FormSymetrT.h"
#include "graphlib/markers/ui/FormValue.h"
#include "graphlib/markers/ui/FormValueMarker.h"
#include "graphlib/markers/ui/FormVisibleH.h"
#include "graphlib/markers/ui/FormWindowScale.h"
#include "graphlib/record/PoleCreate.h"
#include "platform/ColorContrast.h"
#include "platform/EventLoop.h"
#include "platform/MessageService.h"
#include "platform/qt/QtCanvas.h"
#include "tests/support/qt/WidgetGrab.h"

namespace {

/// Runs `interact` on the modal dialog of type D once it is open; a dialog still open
/// afterwards is cancelled.
template <class D>
void WhenOpen(std::function<void(D&)> interact) {
    // A zero timer fires only once an event loop runs, which here is the dialog's own. `WhenOpen`
    // must therefore be called before the `Execute...` function that blocks, and once for each
    // dialog. The callback is copied into the timer, but locals it captures by reference must
    // still exist when the dialog runs.
    QTimer::singleShot(0, [interact] {
        // The cast gives null both when no modal dialog is open and when it is of another class.
        auto* form = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!form) {
            ADD_FAILURE() << "no modal dialog of the expected kind";
            // Closing the unexpected dialog lets its blocking call return, so the test fails
            // instead of hanging.
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
            return;
        }
        interact(*form);
        // A callback that clicked a closing button has already hidden the form. If the dialog
        // refused to close, rejecting it here ends the blocking call.
        if (form->isVisible()) form->reject();
    });
}

// Searches the whole child tree by object name and type. A missing widget is reported under its
// name and null is returned.
template <class W>
W* Find(QWidget& form, const char* name) {
    W* w = form.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// `click()` runs the connected handlers before it returns, so the next statement already sees
// their effect. A disabled button ignores it.
void Click(QWidget& form, const char* button) {
    Find<QAbstractButton>(form, button)->click();
}

/// Types a text into an edit and leaves it (the edit's own check runs).
void Type(QLineEdit* edit, const QString& text) {
    // `setText` alone does not emit `editingFinished`, so the signal is raised by hand. Tests that
    // call `setText` directly leave the text unchecked until the dialog is confirmed.
    edit->setText(text);
    emit edit->editingFinished();
}

}  // namespace

TEST(ValueForm, ReadOutInMilliseconds) {
    // The last argument is the factor applied to the shown time: with 1000 the label reads
    // milliseconds, and 0.0123 s appears below as 12.3000. This form is not modal, so the test
    // talks to it directly without `WhenOpen`.
    ShowValueForm(300, 200, 2, {{"Ua", clYellow}, {"Ib", clWhite}}, 1000);
    TFormValue* form = ValueForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "Мгновенные значения");
    EXPECT_EQ(form->TimeLabel()->text(), "Время (мс):");
    EXPECT_EQ(form->Grid()->rowCount(), 2);
    EXPECT_EQ(form->Grid()->item(1, 1)->text(), "Ib");
    EXPECT_EQ(form->Grid()->horizontalHeaderItem(1)->text(), "Название");
    EXPECT_EQ(form->pos(), QPoint(300, 200));
    // Wide enough for a title bar to show its caption whole beside an icon and three buttons.
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GE(form->width(), QFontMetrics(bold).horizontalAdvance(form->windowTitle()) + 100);
    EXPECT_EQ(form->Grid()->width() + 8, form->width());  // the grid fills it
    // Values go to the rows in the order of the names and are rounded to four decimals: 1.23456
    // becomes 1.2346.
    UpdateValueForm({1.23456, -20}, 0.0123);
    EXPECT_EQ(form->TimeEdit()->text(), "12.3000");
    EXPECT_EQ(form->Grid()->item(0, 2)->text(), "1.2346");
    EXPECT_EQ(form->Grid()->item(1, 2)->text(), "-20.0000");
    GrabToPng(*form, "markers_value_form.png");
    CloseValueForm();
    EXPECT_EQ(ValueForm(), nullptr);
    // A second close with no form open must do nothing.
    CloseValueForm();

    // With a factor of 1 the time stays in seconds and the label changes with it.
    ShowValueForm(0, 0, 1, {{"Ua", clYellow}}, 1);
    EXPECT_EQ(ValueForm()->TimeLabel()->text(), "Время (с):");
    UpdateValueForm({NAN}, 0.0125);
    EXPECT_EQ(ValueForm()->Grid()->item(0, 2)->text(), "") << "a gap has no value";
    CloseValueForm();

    // Asked for at the screen's right edge (a display that fills the screen), the form stays
    // whole on the screen.
    const QRect room = QApplication::primaryScreen()->availableGeometry();
    // Only about fifty pixels remain to the right of the requested position, less than the form's
    // width, so it has to be shifted left to fit.
    ShowValueForm(room.right() - 50, room.top() + 20, 2, {{"Ua", clYellow}, {"Ib", clWhite}}, 1);
    EXPECT_TRUE(room.contains(ValueForm()->frameGeometry()))
        << ValueForm()->frameGeometry().x() << " + " << ValueForm()->frameGeometry().width();
    CloseValueForm();
}

TEST(TimeRangeDialog, ClampsToTheRecordAndOffersTheWholeOfIt) {
    ScriptedMessages messages;
    // Both are passed by reference: they fill the edits when the dialog opens and take the result
    // on OK. They carry over from one dialog to the next in this test.
    double start = 0.01, end = 0.02;
    WhenOpen<TFormRangeGraph>([&](TFormRangeGraph& f) {
        EXPECT_EQ(f.windowTitle(), "Диапазон отображения");
        EXPECT_EQ(f.FullLabel()->text(), "Полный диапазон: -0.100000 - 0.300000");
        EXPECT_EQ(f.LengthEdit()->text(), "0.010000");
        // The record runs from -0.1 to 0.3, so -0.5 is raised to -0.1 with a message. The length
        // follows at once: 0.02 - (-0.1) = 0.12.
        Type(f.StartEdit(), "-0.5");
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{"Значение не может быть меньше, чем -0.100000"});
        EXPECT_EQ(f.StartEdit()->text(), "-0.100000");
        EXPECT_EQ(f.LengthEdit()->text(), "0.120000");
        Type(f.EndEdit(), "-0.2");  // below the start too: accepted as typed within the record
        Click(f, "btOk");
    });
    // The typed end of -0.2 is raised to the record's start as well, so both limits become -0.1.
    // An empty span is accepted.
    EXPECT_EQ(ExecuteTimeRangeDialog(start, end, -0.1, 0.3), mrOk);
    EXPECT_DOUBLE_EQ(start, -0.1);
    EXPECT_DOUBLE_EQ(end, -0.1);

    // Starts from the empty span left by the first dialog; the full-range button has to bring back
    // both limits.
    WhenOpen<TFormRangeGraph>([&](TFormRangeGraph& f) {
        f.FullButton()->click();
        Click(f, "btOk");
    });
    EXPECT_EQ(ExecuteTimeRangeDialog(start, end, -0.1, 0.3), mrOk);
    EXPECT_DOUBLE_EQ(start, -0.1);
    EXPECT_DOUBLE_EQ(end, 0.3);

    // 0.2 is a valid start, so only the cancel can be what keeps it from being stored.
    WhenOpen<TFormRangeGraph>([&](TFormRangeGraph& f) {
        Type(f.StartEdit(), "0.2");
        Click(f, "btCancel");
    });
    EXPECT_EQ(ExecuteTimeRangeDialog(start, end, -0.1, 0.3), mrCancel);
    EXPECT_DOUBLE_EQ(start, -0.1);
}

TEST(TimeRangeDialog, OkWithAnUncheckedTextStaysOpenShowingTheCorrection) {
    ScriptedMessages messages;
    // The form is built without being executed, so `accept()` can be called directly and its
    // effect read from `result()`.
    TFormRangeGraph form(0, 0.1, 0, 0.2);
    form.StartEdit()->setText("abc");
    // No `editingFinished` was raised for this text, so `accept()` has to check it itself. It
    // replaces the text with 0 and stays open so that the user sees the correction; the next call
    // finds a valid number and closes.
    form.accept();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Некорректное значение!"});
    EXPECT_EQ(form.result(), 0) << "not closed";
    EXPECT_EQ(form.StartEdit()->text(), "0");
    form.accept();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// This dialog works like the time range one but hides the length and adds a count of time points,
// whose edit is enabled by its check box.
TEST(HodographRangeDialog, TimePointsCountOnlyWhileShown) {
    ScriptedMessages messages;
    double start = 0, end = 0.1;
    int32_t count = 10;
    bool show = false;
    WhenOpen<TFormRangeGodograph>([&](TFormRangeGodograph& f) {
        EXPECT_FALSE(f.CountEdit()->isEnabled());
        EXPECT_TRUE(f.LengthEdit()->isHidden());
        // `show` came in as false, so this click ticks the box.
        f.VisibleBox()->click();
        EXPECT_TRUE(f.CountEdit()->isEnabled());
        // A negative count is raised to 0 with a message. The 25 typed afterwards passes silently,
        // so the list at the end holds just one text.
        Type(f.CountEdit(), "-3");
        EXPECT_EQ(f.CountEdit()->text(), "0");
        Type(f.CountEdit(), "25");
        Click(f, "btOk");
    });
    EXPECT_EQ(ExecuteHodographRangeDialog(start, end, count, show, 0, 0.2), mrOk);
    EXPECT_EQ(count, 25);
    EXPECT_TRUE(show);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Значение не может быть меньше, чем 0"});
}

TEST(WindowScaleDialog, HeightAndScalingModeSwitchTheDisplayToPerWindowSettings) {
    ScriptedMessages messages;
    TConfigGraph config;
    SetDefaultConfigGraph(config);
    // The dialog may change `config` itself, so the starting modes are kept to tell a change from
    // no change. `config`, the limits, the scale and the height are shared by the three dialogs
    // below, each of which starts from what the last one left.
    const int heightMode = config.HeightMode, scaleMode = config.AxisY.ScaleMode;
    double max = 10, min = -10, scale = 1;
    int32_t mode = 0, height = 60;

    // Only the scale factor: the display's scaling mode stays.
    WhenOpen<TFormWindowScale>([&](TFormWindowScale& f) {
        EXPECT_EQ(f.windowTitle(), "Масштаб подокна");
        EXPECT_EQ(f.NameEdit()->text(), "Ua");
        EXPECT_EQ(f.ActualEdit()->text(), "100");
        EXPECT_FALSE(f.ActualEdit()->isEnabled());
        EXPECT_FALSE(f.ScaleEdit()->isEnabled());
        // The edit is disabled in mode 0, but that blocks only user input: text set from code goes
        // in, and OK takes it.
        Type(f.ScaleEdit(), "2.5");
        Click(f, "btOk");
    });
    EXPECT_EQ(ExecuteWindowScaleDialog(config, {"Ua", clYellow}, clBlack, max, min, scale, mode, 40,
                                       height),
              mrOk);
    EXPECT_DOUBLE_EQ(scale, 2.5);
    EXPECT_EQ(config.HeightMode, heightMode);
    EXPECT_EQ(config.AxisY.ScaleMode, scaleMode);

    // Only the height: every sub-window its own height from now on.
    WhenOpen<TFormWindowScale>([&](TFormWindowScale& f) {
        // 5000 is above the limit and is cut to 1000. Because the height differs from the 60
        // passed in, OK also sets `HeightMode` to 2.
        Type(f.HeightEdit(), "5000");
        EXPECT_EQ(f.HeightEdit()->text(), "1000");
        Click(f, "btOk");
    });
    EXPECT_EQ(ExecuteWindowScaleDialog(config, {"Ua", clYellow}, clBlack, max, min, scale, mode, 40,
                                       height),
              mrOk);
    EXPECT_EQ(height, 1000);
    EXPECT_EQ(config.HeightMode, 2);
    EXPECT_EQ(config.AxisY.ScaleMode, scaleMode);

    // The limits: the mode changes, and with it the display's scaling mode.
    WhenOpen<TFormWindowScale>([&](TFormWindowScale& f) {
        // Choosing mode 2 enables the limit edits, so it has to come before they are filled.
        f.ModeButton(2)->click();
        EXPECT_TRUE(f.MinEdit()->isEnabled());
        // The minimum goes first while the maximum is still 10, then the maximum drops to 3; the
        // minimum stays below the maximum at each step.
        Type(f.MinEdit(), "-1");
        Type(f.MaxEdit(), "3");
        GrabToPng(f, "markers_window_scale.png");
        Click(f, "btOk");
    });
    EXPECT_EQ(ExecuteWindowScaleDialog(config, {"Ua", clYellow}, clBlack, max, min, scale, mode, 40,
                                       height),
              mrOk);
    EXPECT_EQ(mode, 2);
    EXPECT_DOUBLE_EQ(min, -1);
    EXPECT_DOUBLE_EQ(max, 3);
    // The two numberings differ: mode 2 of the sub-window corresponds to `ScaleMode` 3 of the
    // display.
    EXPECT_EQ(config.AxisY.ScaleMode, 3);
}

TEST(WindowScaleDialog, TheSubWindowsNameReadsOnItsBackground) {
    // The first legend line in its curve's colour on the display's background: the palette's
    // blue on black and yellow on white made legible, a colour that stands out kept.
    TConfigGraph config;
    SetDefaultConfigGraph(config);
    struct Case {
        TColor colour, background;
        // True when the curve's colour must reach the edit unchanged, false when it must be
        // replaced by another one.
        bool kept;
    };
    for (const Case& c : {Case{clBlue, clBlack, false}, Case{clYellow, clWhite, false},
                          Case{clLime, clBlack, true}}) {
        double max = 10, min = -10, scale = 1;
        int32_t mode = 0, height = 60;
        // Capturing the loop variable by reference works because the dialog opens and closes
        // within the same pass of the loop.
        WhenOpen<TFormWindowScale>([&](TFormWindowScale& f) {
            const QPalette& pal = f.NameEdit()->palette();
            const TColor text = FromQColor(pal.color(QPalette::Text));
            EXPECT_EQ(FromQColor(pal.color(QPalette::Base)), c.background);
            EXPECT_GE(ContrastRatio(text, c.background), kTextContrast) << std::hex << c.colour;
            // Compares two yes/no answers, so it fails both when a legible colour is altered and
            // when a poor one is left as it was.
            EXPECT_EQ(text == c.colour, c.kept) << std::hex << c.colour;
            Click(f, "btCancel");
        });
        ExecuteWindowScaleDialog(config, {"Ia", c.colour}, c.background, max, min, scale, mode, 40,
                                 height);
    }
}

TEST(MarkerDialogs, TimeIsTakenOnlyAsANumberAndNameWithItsSide) {
    ScriptedMessages messages;
    double t = 0.1;
    WhenOpen<TFormValueMarker>([&](TFormValueMarker& f) {
        EXPECT_EQ(f.windowTitle(), "Время маркера: M2");
        EXPECT_EQ(f.TimeEdit()->text(), "0.100000");
        // A decimal comma does not count as a number here: the dialog reports it and stays open,
        // and the same form can then be corrected and confirmed.
        f.TimeEdit()->setText("0,2");
        Click(f, "btOk");
        EXPECT_TRUE(f.isVisible()) << "a text that is no number keeps it open";
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Некорректное значение!"});
        f.TimeEdit()->setText("0.25");
        Click(f, "btOk");
    });
    EXPECT_EQ(ExecuteMarkerTimeDialog("M2", t), mrOk);
    EXPECT_DOUBLE_EQ(t, 0.25);

    std::string name = "M1";
    int32_t align = 0;
    // `AlignButton` is indexed by the alignment value, so `align` 0 shows the first button checked
    // and clicking button 1 returns 1.
    WhenOpen<TFormNameMarker>([&](TFormNameMarker& f) {
        EXPECT_EQ(f.windowTitle(), "Название маркера");
        EXPECT_TRUE(f.AlignButton(0)->isChecked());
        EXPECT_EQ(f.AlignButton(1)->text(), "Слева");
        f.NameEdit()->setText("Пуск");
        f.AlignButton(1)->click();
        Click(f, "btOk");
    });
    EXPECT_EQ(ExecuteMarkerNameDialog(name, align), mrOk);
    EXPECT_EQ(name, "Пуск");
    EXPECT_EQ(align, 1);
    // Opened again with the stored name; after a cancel the typed "X" must not reach `name`.
    WhenOpen<TFormNameMarker>([&](TFormNameMarker& f) {
        f.NameEdit()->setText("X");
        Click(f, "btCancel");
    });
    EXPECT_EQ(ExecuteMarkerNameDialog(name, align), mrCancel);
    EXPECT_EQ(name, "Пуск");
}

TEST(VisibleHarmonicsDialog, OneEntryPerOrder) {
    // The index is the harmonic order, so fourteen flags give the rows 0 to 13. Order 0 starts
    // hidden to check that an unticked entry survives OK.
    std::vector<bool> visible(14, true);
    visible[0] = false;
    WhenOpen<TFormVisibleH>([&](TFormVisibleH& f) {
        EXPECT_EQ(f.windowTitle(), "Отображение гармоник");
        ASSERT_EQ(f.List()->count(), 14);
        EXPECT_EQ(f.List()->item(13)->text(), "13");
        EXPECT_EQ(f.List()->item(0)->checkState(), Qt::Unchecked);
        // Only order 5 is unticked. Its neighbour 6 is checked afterwards, which would show a
        // write shifted by one row.
        f.List()->item(5)->setCheckState(Qt::Unchecked);
        Click(f, "btOk");
    });
    EXPECT_EQ(ExecuteVisibleHarmonicsDialog(visible), mrOk);
    EXPECT_FALSE(visible[5]);
    EXPECT_TRUE(visible[6]);
    EXPECT_FALSE(visible[0]);
}

TEST(SymmetricalTimeDialog, ABadNumberChangesNothingAndKeepsItOpen) {
    ScriptedMessages messages;
    TSymmetricalTimeArgs a;
    a.Caption = "Активная (P) и реактивная (Q) мощности во времени";
    // With this off the tolerance edit is hidden, and the 0.05 set below has to come back
    // unchanged.
    a.ShowTolerance = false;
    for (int i = 0; i < 6; ++i) a.Names[i] = "S" + std::to_string(i);
    a.TStart = 0.02;
    a.TEnd = 0.1;
    a.Frequency = 50;
    a.Tolerance = 0.05;
    WhenOpen<TFormSymetrT>([&](TFormSymetrT& f) {
        EXPECT_EQ(f.windowTitle(), "Активная (P) и реактивная (Q) мощности во времени");
        QFont bold = QApplication::font();
        bold.setBold(true);
        EXPECT_GE(f.width(), QFontMetrics(bold).horizontalAdvance(f.windowTitle()) + 100)
            << "the caption is read whole in the title bar";
        EXPECT_EQ(f.NameEdit(4)->text(), "S4");
        EXPECT_EQ(f.StartEdit()->text(), "0.020000");
        EXPECT_EQ(f.FrequencyEdit()->text(), "50.00");
        EXPECT_TRUE(f.ToleranceEdit()->isHidden());
        // A good start time is paired with a bad frequency on purpose: if the fields were stored
        // one by one, `TStart` would already be 0.03 when the frequency fails. The check after the
        // dialog expects 0.02.
        f.StartEdit()->setText("0.03");
        f.FrequencyEdit()->setText("fifty");
        Click(f, "btYes");
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Некорректное значение!"});
        Click(f, "btNo");
    });
    EXPECT_EQ(ExecuteSymmetricalTimeDialog(a), mrNo);
    EXPECT_DOUBLE_EQ(a.TStart, 0.02) << "nothing taken before the bad number";

    // The same start time with a valid frequency; now both are stored together.
    WhenOpen<TFormSymetrT>([&](TFormSymetrT& f) {
        f.StartEdit()->setText("0.03");
        f.FrequencyEdit()->setText("60");
        GrabToPng(f, "markers_power_interval.png");
        Click(f, "btYes");
    });
    EXPECT_EQ(ExecuteSymmetricalTimeDialog(a), mrYes);
    EXPECT_DOUBLE_EQ(a.TStart, 0.03);
    EXPECT_DOUBLE_EQ(a.Frequency, 60);
    EXPECT_DOUBLE_EQ(a.Tolerance, 0.05);
}

TEST(FrequencyTimeDialog, TMinIsLimitedToFifteenMilliseconds) {
    ScriptedMessages messages;
    TFrequencyTimeArgs a;
    a.Signals = {"Ua", "Ub"};
    a.TStart = 0.01;
    a.TEnd = 0.2;
    WhenOpen<TFormFreqTime>([&](TFormFreqTime& f) {
        EXPECT_EQ(f.windowTitle(), "Изменение частоты во времени");
        EXPECT_EQ(f.TMinEdit()->text(), "5");
        EXPECT_EQ(f.StepEdit()->text(), "5");
        // The edit works in milliseconds while `TMin` is in seconds: 20 is cut to 15 and returned
        // as 0.015.
        Type(f.TMinEdit(), "20");
        EXPECT_EQ(f.TMinEdit()->text(), "15");
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{"Значение не может быть больше, чем 15"});
        f.SignalList()->setCurrentIndex(1);
        f.SplineBox()->click();
        // A step of 0 is raised to 1, the value returned in `SplineStep`. The messages were
        // compared before this, so any text it adds does not matter.
        Type(f.StepEdit(), "0");
        EXPECT_EQ(f.StepEdit()->text(), "1");
        Click(f, "btYes");
    });
    EXPECT_EQ(ExecuteFrequencyTimeDialog(a), mrYes);
    EXPECT_DOUBLE_EQ(a.TMin, 0.015);
    EXPECT_EQ(a.SignalIndex, 1);
    EXPECT_TRUE(a.Spline);
    EXPECT_EQ(a.SplineStep, 1);

    WhenOpen<TFormFreqTime>([&](TFormFreqTime& f) {
        // `Spline` is true from the first dialog, so this click unticks it, and leaving with No
        // must discard that.
        f.SplineBox()->click();
        Click(f, "btNo");
    });
    EXPECT_EQ(ExecuteFrequencyTimeDialog(a), mrNo);
    EXPECT_TRUE(a.Spline);
}

TEST(FlashGauge, ClosesFullAfterASecond) {
    // Created before the gauge so that the wait on closing can be measured with the loop's own
    // clock.
    VirtualEventLoop loop;
    CloseFlashGauge();  // none open: nothing
    ShowFlashGauge();
    ASSERT_NE(FlashGauge(), nullptr);
    EXPECT_EQ(FlashGauge()->windowTitle(), "Зачекайте. Йде зчитування флеш пам'яті...");
    FlashGauge()->SetMax(1920);
    FlashGauge()->SetPosition(100);
    GrabToPng(*FlashGauge(), "markers_flash_gauge.png");
    // Read just before closing: `CloseFlashGauge` returns only after at least 1000 ms on this
    // clock, with the gauge already gone.
    const int64_t before = loop.NowMs();
    CloseFlashGauge();
    EXPECT_GE(loop.NowMs() - before, 1000);
    EXPECT_EQ(FlashGauge(), nullptr);
}

namespace {

// Rebuilds one static head with three channels, of which the first two are selected. Each call
// resets the same object, so edits made by one test do not reach the next, and a reference from an
// earlier call sees the new contents.
TFileHeadCreate& SignalHead() {
    static TFileHeadCreate head;
    head.Clear();
    head.Channels.clear();
    for (int i = 0; i < 3; ++i) {
        TData d;
        d.Name = "Канал " + std::to_string(i + 1);
        d.Selected = i != 2;
        d.Window = 1;
        d.Colour = clRed;
        // One third has no finite decimal form, so a scale written to a cell as rounded text and
        // read back would no longer match. This shows whether a locked column really keeps its
        // stored number.
        d.Scale = 1.0 / 3;
        d.TimeShift = 0.5;
        head.Channels.push_back(d);
    }
    // The count is kept apart from the vector and has to agree with the three channels added.
    head.ChannelCount = 3;
    return head;
}

}  // namespace

TEST(EditSignalsDialog, LockedColumnsKeepTheirValues) {
    ScriptedMessages messages;
    TFileHeadCreate& head = SignalHead();
    WhenOpen<TFormDataCreate>([&](TFormDataCreate& f) {
        EXPECT_EQ(f.windowTitle(), "Редактирование сигналов");
        EXPECT_EQ(f.height(), 368);
        EXPECT_GE(f.width(), 579);
        EXPECT_TRUE(f.findChild<QWidget*>("gbFile")->isHidden());
        QTableWidget* g = f.Grid();
        EXPECT_GE(g->columnWidth(scTimeShift), 110);
        EXPECT_TRUE(g->item(0, scWindow)->flags() & Qt::ItemIsEditable);
        EXPECT_FALSE(g->item(0, scScale)->flags() & Qt::ItemIsEditable);
        EXPECT_FALSE(g->item(0, scTimeShift)->flags() & Qt::ItemIsEditable);
        // Marks and colours can still be changed.
        f.sgGraphMouseDown(2, scMark);
        // Stands in for the colour chooser, so that no second modal dialog opens inside this one.
        f.PickColor = [](TColor) { return std::optional<TColor>(clBlue); };
        // The click goes to the viewport because `visualRect` gives the cell in viewport
        // coordinates.
        const QRect cell = g->visualRect(g->model()->index(1, scColour));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        g->item(2, scWindow)->setText("2");
        g->item(2, scScale)->setText("5");  // as if typed: the lock keeps the value anyway
        GrabToPng(f, "markers_edit_signals.png");
        Click(f, "btOk");
    });
    // The flags name the locked columns. Marks, colours and window numbers are not among them, so
    // those edits are stored while the typed scale of 5 is dropped.
    EXPECT_EQ(ExecuteEditSignalsDialog(&head, slScale | slTimeShift), mrOk);
    EXPECT_EQ(head.Channels[2].Selected, 1);
    EXPECT_EQ(head.Channels[1].Colour, clBlue);
    EXPECT_EQ(head.Channels[2].Window, 2);
    EXPECT_DOUBLE_EQ(head.Channels[2].Scale, 1.0 / 3);
    EXPECT_DOUBLE_EQ(head.Channels[0].TimeShift, 0.5);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(EditSignalsDialog, LockedColoursAndNoSelectionPutEverythingBack) {
    ScriptedMessages messages;
    TFileHeadCreate& head = SignalHead();
    WhenOpen<TFormDataCreate>([&](TFormDataCreate& f) {
        bool asked = false;
        // Records whether the chooser was called at all, since a click on a locked colour cell
        // must not even ask.
        f.PickColor = [&](TColor) {
            asked = true;
            return std::optional<TColor>(clBlue);
        };
        QTableWidget* g = f.Grid();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->visualRect(g->model()->index(0, scColour)).center());
        EXPECT_FALSE(asked) << "the colours are locked";
        f.btUnSelectAllClick();
        // The scale is not locked in this dialog, so 7 would be stored if OK went through. It
        // makes the refusal visible in the data.
        g->item(0, scScale)->setText("7");
        Click(f, "btOk");
    });
    // OK was clicked, yet with no signal selected the result is `mrCancel` and the marks and the
    // scale are back at their old values.
    EXPECT_EQ(ExecuteEditSignalsDialog(&head, slColours), mrCancel);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Нет выбранных сигналов!"});
    EXPECT_EQ(head.Channels[0].Selected, 1);
    EXPECT_EQ(head.Channels[2].Selected, 0);
    EXPECT_DOUBLE_EQ(head.Channels[0].Scale, 1.0 / 3);

    // A bad cell keeps the dialog open and stores nothing.
    messages.Clear();
    WhenOpen<TFormDataCreate>([&](TFormDataCreate& f) {
        f.Grid()->item(0, scScale)->setText("x");
        // A valid edit in another row. If rows were stored up to the bad cell or around it,
        // channel 1 would end with window 3 instead of 1.
        f.Grid()->item(1, scWindow)->setText("3");
        Click(f, "btOk");
        EXPECT_TRUE(f.isVisible());
        Click(f, "btCancel");
    });
    // With 0 no column is locked, so the bad number alone is what stops the edits.
    EXPECT_EQ(ExecuteEditSignalsDialog(&head, 0), mrCancel);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Некорректное значение!"});
    EXPECT_EQ(head.Channels[1].Window, 1);
}
