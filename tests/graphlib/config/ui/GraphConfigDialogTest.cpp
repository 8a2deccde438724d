// The graph configuration dialog, run modally under the offscreen platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

#include "graphlib/config/ui/GraphConfigDialog.h"
#include "platform/MessageService.h"
#include "tests/support/ScopedValue.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/WidgetGrab.h"

namespace {

// Every test starts from these values, so some expectations below rest on them rather than on an
// edit, such as the 10 that edPodilX goes back to.
TConfigGraph Defaults() {
    TConfigGraph c;
    SetDefaultConfigGraph(c);
    return c;
}

/// Runs the dialog and hands the open form to `interact`, which ends it (Ok or Cancel); a form
/// still open afterwards is cancelled.
int RunDialog(TConfigGraph& config, int sourceFormat, int kind, bool local,
              const std::function<void(TFormConfig&)>& interact) {
    // ExecuteGraphConfigDialog blocks until the form closes, so the interaction has to be queued
    // first. The zero timer fires once the dialog's own event loop runs, when the form is already
    // the active modal widget. The reference captures hold because this frame is still waiting in
    // the call below.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TFormConfig*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        interact(*form);
        // Without this a form left open would keep the modal loop, and the test, waiting for ever.
        // After btOk or btCancel the form is already hidden, so the result they set is kept.
        if (form->isVisible()) form->reject();
    });
    return ExecuteGraphConfigDialog(config, sourceFormat, kind, local);
}

// The search covers the whole tree of children, so controls on pages that are not current are
// found too. W may be a base class: Click asks for QAbstractButton and so serves push buttons,
// check boxes and radio buttons alike.
template <class W>
W* Find(QWidget& form, const char* name) {
    W* w = form.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

/// Types a text into an edit and leaves it, as the user does.
void Type(QWidget& form, const char* edit, const QString& text) {
    // setText alone does not emit editingFinished, and that signal is what makes the form validate
    // and store the value, so it is emitted by hand.
    auto* e = Find<QLineEdit>(form, edit);
    e->setText(text);
    emit e->editingFinished();
}

void Click(QWidget& form, const char* button) {
    // click() toggles a check box, selects a radio button and does nothing on a disabled button.
    // It does not need the button to be on the current page.
    Find<QAbstractButton>(form, button)->click();
}

/// Shown when its page is: the controls of the other pages count as shown unless hidden.
bool Shown(TFormConfig& form, const char* name) {
    // A tab widget hides the pages that are not current, so isVisible() would be false for
    // everything on them. Asking for visibility relative to the page leaves just the control's own
    // hiding and that of the groups around it. A control outside the pages is measured against the
    // form.
    QWidget* w = Find<QWidget>(form, name);
    for (int i = 0; i < form.Pages()->count(); ++i) {
        QWidget* page = form.Pages()->widget(i);
        if (page->isAncestorOf(w)) return w->isVisibleTo(page);
    }
    return w->isVisibleTo(&form);
}

}  // namespace

// Goes through one control of each sort (edit, radio button, check box, combo box) and checks the
// field each one ends up in after Ok.
TEST(GraphConfigDialog, OkWritesTheEditedCopyBack) {
    ScriptedMessages messages;
    TConfigGraph config = Defaults();
    const int result = RunDialog(config, 0, 0, false, [](TFormConfig& f) {
        Type(f, "edPodilY", "7");
        Type(f, "edStepX", "0.12345");
        Click(f, "rbScaleY");
        Type(f, "edScaleY", "2.5");
        Type(f, "edFrequency", "60");
        Type(f, "edTimeEnd", "0.25");
        // The box is the inverse of the field: ticking it must leave ColorPrint false.
        Click(f, "cbMonoPrint");
        Click(f, "rgDos");
        // Emitting the signal does not move the combo's current row, so the handler has to take
        // the format from the argument, here 3.
        Find<QComboBox>(f, "cboxFormat")->activated(3);  // "RE (*.FG)"
        Click(f, "rbViewIndividual");
        Click(f, "btOk");
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(config.AxisY.TickCount, 7);
    // The text 0.12345 is rounded to 0.1235. The comparison is exact, so a value merely close to
    // it would fail.
    EXPECT_EQ(config.AxisX.TickStep, 0.1235);  // 4 decimals
    EXPECT_EQ(config.AxisY.ScaleMode, 1);
    EXPECT_EQ(config.AxisY.Scale, 2.5);
    EXPECT_EQ(config.MainFrequency, 60);
    EXPECT_EQ(config.RangeEnd, 0.25);
    EXPECT_FALSE(config.ColorPrint);
    EXPECT_EQ(config.ComtradeCharset, 0);
    EXPECT_EQ(config.RecordFormat, 3);
    EXPECT_FALSE(config.AllFormats);
    EXPECT_EQ(config.AxisX.View, 1);
    EXPECT_EQ(config.WindowAxisBand, 30);
    // Rounding the step to four decimals counts as accepted input and raises no message.
    EXPECT_EQ(messages.Count(), 0u);
}

// The form edits a copy, f.Config, so typing and loading libraries may change that copy freely
// while the caller's config stays as it was until Ok.
TEST(GraphConfigDialog, CancelAfterEditsAndALibraryLoadChangesNothing) {
    ScriptedMessages messages;
    TempDir dir;
    TConfigGraph library = Defaults();
    library.HarmonicCount = 99;
    ASSERT_TRUE(SaveConfigGraphLibrary(dir.File("lib.LCG"), library));

    TConfigGraph config = Defaults();
    // Makes the caller's config differ from the defaults. The second load leaves the form holding
    // plain defaults, and if those leaked out through Cancel, the comparison with the earlier copy
    // would show it.
    config.LineAngle = 33;
    const TConfigGraph before = config;
    // These two globals live outside the config, so comparing configs would not notice a change in
    // them. They get known values here and are checked again after the dialog closes.
    ScopedValue autoSave(AutoSaveConfig, false);
    ScopedValue folder(WorkingDirectory, "/work/");
    const int result = RunDialog(config, 0, 0, false, [&](TFormConfig& f) {
        Type(f, "edPodilY", "9");
        // The hook stands in for the file picker, which would otherwise open a second modal window
        // and wait for a user.
        f.AskOpenFileName = [&] { return dir.File("lib.LCG"); };
        Click(f, "btLoad");
        EXPECT_EQ(f.Config.HarmonicCount, 99);
        EXPECT_EQ(Find<QLineEdit>(f, "edHarmonics")->text(), "99");
        f.AskOpenFileName = [&] { return dir.File("missing.LCG"); };
        Click(f, "btLoad");  // a missing library gives the defaults
        EXPECT_EQ(f.Config.HarmonicCount, 13);
        // The controls have been refreshed by two loads by now. The list must still hold its five
        // entries, not five more for each refresh.
        EXPECT_EQ(Find<QComboBox>(f, "cboxTypGrid")->count(), 5);
        Click(f, "btCancel");
    });
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(config, before);
    EXPECT_FALSE(AutoSaveConfig);
    EXPECT_EQ(WorkingDirectory, "/work/");
    InitConfigGraphUnit(kTestSystemRecordFormat);
}

// Saving a library is independent of how the dialog ends: the file holds the edited 21 harmonics
// although the form is then cancelled.
TEST(GraphConfigDialog, SaveWritesTheFormsCopy) {
    TempDir dir;
    TConfigGraph config = Defaults();
    RunDialog(config, 0, 0, false, [&](TFormConfig& f) {
        Type(f, "edHarmonics", "21");
        // The name is given without an extension, and the file is read back below as saved.LCG, so
        // the save adds it.
        f.AskSaveFileName = [&] { return dir.File("saved"); };
        Click(f, "btSave");
        Click(f, "btCancel");
    });
    TConfigGraph read;
    ASSERT_EQ(LoadConfigGraphLibrary(dir.File("saved.LCG"), read), OwnFileRead::Read);
    EXPECT_EQ(read.HarmonicCount, 21);
}

// An edit is checked when it is left, with two outcomes. A number out of range is moved to the
// nearest bound, 10 to 25 and 5000 to 1000, while text that is no number brings the previous value
// back. Both raise a message.
TEST(GraphConfigDialog, EditsAreValidatedWhenLeft) {
    ScriptedMessages messages;
    TConfigGraph config = Defaults();
    RunDialog(config, 0, 1, true, [&](TFormConfig& f) {
        Click(f, "rbHeight");
        Type(f, "edHeight", "10");
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{"Значение не может быть меньше, чем 25"});
        EXPECT_EQ(Find<QLineEdit>(f, "edHeight")->text(), "25");
        // Texts() is compared as a whole list, so it is emptied before the next edit to hold that
        // edit's message alone.
        messages.Clear();
        // A comma is not taken as the decimal separator, so this is rejected as text and not read
        // as 1.5.
        Type(f, "edPodilX", "1,5");
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Некорректное значение!"});
        EXPECT_EQ(Find<QLineEdit>(f, "edPodilX")->text(), "10");  // the previous value back
        messages.Clear();
        Type(f, "edScaleY", "5000");
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{"Значение не может быть больше, чем 1000.0000"});
        // Enter validates and does not close the dialog.
        auto* edit = Find<QLineEdit>(f, "edPodilY");
        edit->setFocus();
        edit->setText("4");
        // A real key press is needed here, since Type would skip the part under test: QLineEdit
        // passes Return on to its parent, and a QDialog normally answers it by clicking its
        // default button.
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(f.isVisible());
        // Read before Ok, so the value reached the form's copy through the key press itself.
        EXPECT_EQ(f.Config.AxisY.TickCount, 4);
        Click(f, "btOk");
    });
    EXPECT_EQ(config.HeightMode, 1);
    EXPECT_EQ(config.WindowHeight, 25);
    EXPECT_EQ(config.AxisX.TickCount, 10);
    EXPECT_EQ(config.AxisY.Scale, 1000);
    EXPECT_EQ(config.AxisY.TickCount, 4);
}

// PickColor replaces the colour picker: it receives the current colour and returns the chosen one,
// or an empty optional when the user cancels.
TEST(GraphConfigDialog, OkAppliesTheContrastRule) {
    TConfigGraph config = Defaults();
    RunDialog(config, 0, 0, false, [](TFormConfig& f) {
        f.PickColor = [](TColor) { return std::optional<TColor>(clWhite); };
        Click(f, "btFon");
        // The contrast colour is worked out as soon as the background is picked, whereas TextColor
        // is checked after Ok, when white text on the new white background has been replaced by
        // it.
        EXPECT_EQ(f.Config.ContrastColor, 0x404040);
        f.PickColor = [](TColor) { return std::optional<TColor>(); };  // cancelled
        Click(f, "btAxes");
        f.PickColor = [](TColor initial) {
            EXPECT_EQ(initial, clYellow);  // the panel's colour
            return std::optional<TColor>(clRed);
        };
        Click(f, "btColor2");
        Click(f, "btOk");
    });
    EXPECT_EQ(config.BackgroundColor, clWhite);
    EXPECT_EQ(config.TextColor, 0x404040);  // was white, like the background
    EXPECT_EQ(config.ContrastColor, 0x404040);
    // The cancelled pick left the axes colour alone.
    EXPECT_EQ(config.AxesColor, 0x808080);
    // The buttons count from 1 and the array from 0, so btColor2 sets element 1.
    EXPECT_EQ(config.ChannelColors[1], clRed);
}

TEST(GraphConfigDialog, TimeUnitAndRealPoints) {
    TConfigGraph config = Defaults();
    config.AxisX.TicksAtSamples = false;
    // Starts with the step chosen, the mode that ticks at the samples exclude. Clicking cboxRealX
    // must therefore move the choice to rbPodilAxesX, stored as TickMode 1, as well as disable the
    // step button.
    config.AxisX.TickMode = 2;
    RunDialog(config, 0, 1, true, [](TFormConfig& f) {
        // The list entry and the axis name differ: "мсек" in the list becomes "мс" on the axis,
        // with a factor of 1000 from seconds.
        Find<QComboBox>(f, "cbUnitTime")->activated(1);  // "мсек"
        EXPECT_EQ(Find<QLineEdit>(f, "edNameX")->text(), "мс");
        Click(f, "cboxRealX");  // divisions at the samples while the step was chosen
        EXPECT_TRUE(Find<QRadioButton>(f, "rbPodilAxesX")->isChecked());
        EXPECT_FALSE(Find<QRadioButton>(f, "rbStepAxesX")->isEnabled());
        Click(f, "btOk");
    });
    EXPECT_EQ(config.AxisX.Name, "мс");
    EXPECT_EQ(config.AxisX.UnitFactor, 1000);
    EXPECT_TRUE(config.AxisX.TicksAtSamples);
    EXPECT_EQ(config.AxisX.TickMode, 1);

    // The second run starts from the config the first one left, so the unit really has to change
    // back from milliseconds, factor 1000 to 1.
    RunDialog(config, 0, 1, true, [](TFormConfig& f) {
        Find<QComboBox>(f, "cbUnitTime")->activated(0);  // "сек": the Cyrillic letter
        Click(f, "btOk");
    });
    EXPECT_EQ(config.AxisX.Name, "с");
    EXPECT_EQ(config.AxisX.UnitFactor, 1);
}

TEST(GraphConfigDialog, PagesAndGroupsByCaller) {
    TConfigGraph config = Defaults();
    // With ticks at the samples the step button is disabled, and the check of rbStepAxesX in the
    // loop would fail.
    config.AxisX.TicksAtSamples = false;
    struct Case {
        int sourceFormat, kind;
        bool local;
        bool units, library, commonPages, timeUnit, palette;
        const char* caption;
    };
    // In these rows units and library show exactly when local is false, the common pages and the
    // palette for kind 0, and the time unit for kinds 0 and 1. A local form also has its own
    // caption.
    const Case cases[] = {
        {0, 0, false, true, true, true, true, true, "Конфигурация"},  // the oscillograph's command
        {2, 1, true, false, false, false, true, false,
         "Локальная конфигурация"},  // a ZIRIZI record window
        {2, 1, false, true, false, false, true, false, "Конфигурация"},
        {1, 2, true, false, false, false, false, false, "Локальная конфигурация"},  // harmonics
        {1, 3, true, false, false, false, false, false, "Локальная конфигурация"},  // hodograph
    };
    for (const Case& c : cases) {
        // The checks do not close the form, so RunDialog cancels it and the same config goes
        // unchanged into the next row.
        RunDialog(config, c.sourceFormat, c.kind, c.local, [&](TFormConfig& f) {
            EXPECT_EQ(f.windowTitle().toStdString(), c.caption) << c.kind;
            EXPECT_EQ(Shown(f, "gbUnits"), c.units) << c.kind << c.local;
            EXPECT_EQ(Shown(f, "btSave"), c.library) << c.kind;
            EXPECT_EQ(Shown(f, "btLoad"), c.library) << c.kind;
            for (int page : {pgHarmonics, pgRange, pgGeneral})
                EXPECT_EQ(f.Pages()->isTabVisible(page), c.commonPages) << c.kind;
            EXPECT_EQ(Shown(f, "gbTimeUnit"), c.timeUnit) << c.kind;
            EXPECT_EQ(Shown(f, "gbPalette"), c.palette) << c.kind;
            EXPECT_EQ(Find<QRadioButton>(f, "rbScaleIndividual")->isEnabled(), c.local);
            EXPECT_EQ(Find<QRadioButton>(f, "rbHeightIndividual")->isEnabled(), c.local);
            EXPECT_EQ(Find<QComboBox>(f, "cboxFormat")->isEnabled(), c.kind != 2);
            EXPECT_TRUE(Find<QWidget>(f, "rbStepAxesX")->isEnabled());
            EXPECT_EQ(Find<QWidget>(f, "rbLogAxesX")->isEnabled(), c.kind != 2);
        });
    }
}

// The opposite direction to the Ok test: stored fields must select the right controls when the
// form opens, with no edit made.
TEST(GraphConfigDialog, ShowsTheStoredValues) {
    TConfigGraph config = Defaults();
    config.AllFormats = true;
    config.AxisY.ScaleMode = 2;
    config.GridStyle = PenStyle::DashDot;
    config.ComtradeCharset = 5;
    config.AxisX.UnitFactor = 1000;
    RunDialog(config, 0, 0, false, [](TFormConfig& f) {
        auto* formats = Find<QComboBox>(f, "cboxFormat");
        EXPECT_EQ(formats->count(), 6);
        EXPECT_EQ(formats->itemText(1), "COMTRADE (*.CFG)");
        // AllFormats decides the shown entry, whatever RecordFormat holds.
        EXPECT_EQ(formats->currentText(), "Все форматы (*.*)");
        // Scale mode 2 opens the limits and closes the scale edit.
        EXPECT_TRUE(Find<QLineEdit>(f, "edMinY")->isEnabled());
        EXPECT_FALSE(Find<QLineEdit>(f, "edScaleY")->isEnabled());
        EXPECT_EQ(Find<QComboBox>(f, "cboxTypGrid")->currentIndex(), 3);
        // The stored 5 is not the 0 that rgDos writes, and it shows as rgWin.
        EXPECT_TRUE(Find<QRadioButton>(f, "rgWin")->isChecked());
        EXPECT_EQ(Find<QComboBox>(f, "cbUnitTime")->currentText(), "мсек");
        // Steps are shown with four decimals and the ADC tolerance with six, trailing zeros
        // included.
        EXPECT_EQ(Find<QLineEdit>(f, "edStepY")->text(), "0.0100");
        EXPECT_EQ(Find<QLineEdit>(f, "edTolADC")->text(), "0.050000");
    });
}

TEST(GraphConfigDialog, PicturesOfEveryPage) {
    TConfigGraph config = Defaults();
    RunDialog(config, 2, 0, false, [](TFormConfig& f) {
        EXPECT_EQ(f.width(), 473);
        EXPECT_EQ(f.height(), 483);
        // One name for each page, in tab order. The loop indexes this array by page number, so a
        // page added to the form needs a name here.
        const char* names[] = {"axis_x",   "axis_y", "harmonics", "range",
                               "graphics", "print",  "general"};
        for (int page = 0; page < f.Pages()->count(); ++page) {
            f.Pages()->setCurrentIndex(page);
            // Lets the page switch, its layout and its painting happen before the picture is taken
            // and the sizes are measured.
            QApplication::processEvents();
            GrabToPng(f, std::string("graph_config_") + names[page] + ".png");
            // Every control fits its page.
            QWidget* content = f.Pages()->widget(page);
            for (QWidget* w : content->findChildren<QWidget*>()) {
                if (!w->isVisibleTo(content)) continue;
                // Controls may sit inside group boxes, so their position is converted to page
                // coordinates before it is compared with the page's rectangle.
                const QRect r(w->mapTo(content, QPoint(0, 0)), w->size());
                EXPECT_TRUE(content->rect().contains(r))
                    << names[page] << " " << w->objectName().toStdString();
                if (auto* edit = qobject_cast<QLineEdit*>(w)) {  // the whole value is seen
                    // The extra 8 pixels leave room for the edit's frame and margins around the
                    // text.
                    EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()) + 8,
                              edit->width())
                        << names[page] << " " << w->objectName().toStdString();
                }
                const QSize need = w->minimumSizeHint();
                // Widgets without a layout or a hint of their own report an invalid size, which
                // says nothing about the room they need.
                if (!need.isValid()) continue;
                EXPECT_GE(w->width(), need.width())
                    << names[page] << " " << w->objectName().toStdString();
                EXPECT_GE(w->height(), need.height())
                    << names[page] << " " << w->objectName().toStdString();
            }
        }
    });
}
