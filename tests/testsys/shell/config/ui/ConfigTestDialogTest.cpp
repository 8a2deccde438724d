// The graphics dialog of the test modules, run modally under the offscreen platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include "platform/MessageService.h"
#include "tests/support/qt/WidgetGrab.h"
#include "testsys/shell/config/ui/ConfigTestDialog.h"

namespace {

// Runs the dialog and returns its modal result. ExecuteConfigTest blocks until the dialog closes,
// so `interact` has to be queued beforehand and runs from the dialog's own event loop.
int RunDialog(TSettings& settings, int kind,
              const std::function<void(TFormConfigTest&)>& interact) {
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TFormConfigTest*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        interact(*form);
        // An interaction that pressed neither OK nor Cancel leaves the dialog open, and the call
        // below would not return. After a button has closed it, the form is no longer visible and
        // the result stands.
        if (form->isVisible()) form->reject();
    });
    return ExecuteConfigTest(settings, kind);
}

template <class W>
W* Find(QWidget& form, const char* name) {
    // findChild searches the whole tree below the form and matches both object name and type, so a
    // base class such as QAbstractButton finds tool buttons, check boxes and radio buttons alike.
    W* w = form.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

void Click(QWidget& form, const char* button) {
    Find<QAbstractButton>(form, button)->click();
}

TColor PanelColor(QWidget& form, const char* panel) {
    return Find<ColorPanel>(form, panel)->Color();
}

/// Picks `color` in the next colour dialog.
void Choose(TFormConfigTest& f, TColor color) {
    // The replacement ignores the current colour passed to it and stays set until the next Choose,
    // so several colour buttons can be clicked after one call.
    f.PickColor = [color](TColor) { return std::optional<TColor>(color); };
}

// Tells whether a widget would be seen with its page in front. Widgets on a tab that is not
// current count as invisible in Qt, so visibility is asked relative to the page, or to the form
// for widgets outside the tabs.
bool Shown(TFormConfigTest& form, const char* name) {
    QWidget* w = Find<QWidget>(form, name);
    for (int i = 0; i < form.Pages()->count(); ++i) {
        QWidget* page = form.Pages()->widget(i);
        if (page->isAncestorOf(w)) return w->isVisibleTo(page);
    }
    return w->isVisibleTo(&form);
}

class ConfigTestDialog : public ::testing::Test {
protected:
    // ConfigGraph is a global that OK overwrites, so each test starts by setting it back to match
    // fresh default settings.
    void SetUp() override {
        InitConfigGraphUnit(kTestSystemRecordFormat);
        settings = DefaultSettings();
        ConfigGraph = settings.StoredConfigGraph;
    }
    TSettings settings;
    ScriptedMessages messages;
};

}  // namespace

TEST_F(ConfigTestDialog, EachSetKeepsItsOwnColours) {
    const int result = RunDialog(settings, 0, [](TFormConfigTest& f) {
        EXPECT_EQ(PanelColor(f, "pnUa"), 0x0000FFFF);  // the screen set at start
        Choose(f, clNavy);
        Click(f, "btUa");
        Choose(f, clTeal);
        Click(f, "btAxes");
        Click(f, "chboxVisibleGrid");  // screen grid off

        // Switching sets must put the screen edits aside and show the protocol's own values, still
        // untouched here.
        Click(f, "rbColorReport");
        EXPECT_EQ(PanelColor(f, "pnUa"), 0x0000D2D2);
        EXPECT_EQ(PanelColor(f, "pnAxes"), clSilver);
        EXPECT_TRUE(Find<QCheckBox>(f, "chboxVisibleGrid")->isChecked());
        // The background belongs to the screen set alone, so its button and label are disabled
        // while the protocol set is shown.
        EXPECT_FALSE(Find<QToolButton>(f, "btFon")->isEnabled());
        EXPECT_FALSE(Find<QWidget>(f, "lbFon")->isEnabled());
        Choose(f, clMaroon);
        Click(f, "btOut8");
        // The signal is emitted by hand because QComboBox sends activated for a user's choice, not
        // when the index is set from code.
        Find<QComboBox>(f, "cboxTypGrid")->activated(2);  // protocol grid dotted

        Click(f, "rbColorDisplay");
        EXPECT_EQ(PanelColor(f, "pnUa"), clNavy);
        // Maroon was chosen while the protocol set was shown, so the screen colour of the same
        // output must be unchanged.
        EXPECT_EQ(PanelColor(f, "pnOut8"), 0x00FFFFFF);
        EXPECT_EQ(PanelColor(f, "pnAxes"), clTeal);
        EXPECT_FALSE(Find<QCheckBox>(f, "chboxVisibleGrid")->isChecked());
        EXPECT_EQ(Find<QComboBox>(f, "cboxTypGrid")->currentIndex(), 0);
        Click(f, "btOk");
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(settings.DisplayColors[0], clNavy);
    EXPECT_EQ(settings.ReportColors[0], 0x0000D2D2);
    // Both colour arrays use the same index for a signal: 0 is the panel pnUa, 21 is pnOut8.
    EXPECT_EQ(settings.ReportColors[21], clMaroon);
    EXPECT_EQ(settings.DisplayColors[21], 0x00FFFFFF);
    // Axes and grid of the screen set are kept in StoredConfigGraph, those of the protocol in
    // separate Report fields of the settings.
    EXPECT_EQ(settings.StoredConfigGraph.AxesColor, clTeal);
    EXPECT_EQ(settings.ReportAxesColor, clSilver);
    EXPECT_FALSE(settings.StoredConfigGraph.GridVisible);
    EXPECT_TRUE(settings.ReportGridVisible);
    EXPECT_EQ(settings.ReportGridStyle, PenStyle::Dot);
    EXPECT_EQ(settings.StoredConfigGraph.GridStyle, PenStyle::Solid);
    EXPECT_EQ(ConfigGraph, settings.StoredConfigGraph);  // the program's configuration follows
}

TEST_F(ConfigTestDialog, ContrastRuleOnOk) {
    const struct {
        TColor background;
        TColor contrast;
    } cases[] = {{clWhite, 0x404040}, {clBlack, 0xE0E0E0}};
    for (const auto& c : cases) {
        // OK has written the previous case into the settings, so each case starts again from the
        // defaults.
        settings = DefaultSettings();
        // A text colour equal to the background would be unreadable. On OK it is replaced by the
        // contrast colour derived from the background: 0x404040 on white, 0xE0E0E0 on black.
        settings.StoredConfigGraph.TextColor = c.background;  // text like the new background
        RunDialog(settings, 0, [&](TFormConfigTest& f) {
            Choose(f, c.background);
            Click(f, "btFon");
            Click(f, "btOk");
        });
        const TConfigGraph& g = settings.StoredConfigGraph;
        EXPECT_EQ(g.BackgroundColor, c.background);
        EXPECT_EQ(g.ContrastColor, c.contrast);
        EXPECT_EQ(g.TextColor, c.contrast);
        EXPECT_EQ(ConfigGraph, g);
    }
}

TEST_F(ConfigTestDialog, CancelChangesNothing) {
    const TSettings before = settings;
    // The global is saved as well, because OK changes both it and the settings, and Cancel must
    // leave both alone.
    const TConfigGraph global = ConfigGraph;
    const int result = RunDialog(settings, 0, [](TFormConfigTest& f) {
        Choose(f, clRed);
        Click(f, "btIn3");
        Click(f, "btFon");
        auto* edit = Find<QLineEdit>(f, "edPodilY");
        edit->setText("8");
        // setText does not emit editingFinished, so the signal is sent by hand to make the form
        // take the value.
        emit edit->editingFinished();
        // The form's own Config holds the edit before any button is pressed, so there is a real
        // change for Cancel to discard.
        EXPECT_EQ(f.Config.AxisY.TickCount, 8);
        Click(f, "btCancel");
    });
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(settings, before);
    EXPECT_EQ(ConfigGraph, global);
}

TEST_F(ConfigTestDialog, PagesAndGroupsByKind) {
    // Kind 0 shows the axis, general and graphics pages. Kind 1 leaves only the graphics page,
    // without the signal, input and output groups.
    for (int kind : {0, 1}) {
        RunDialog(settings, kind, [&](TFormConfigTest& f) {
            EXPECT_EQ(f.windowTitle().toStdString(), "Конфигурация графики");
            QTabWidget* pages = f.Pages();
            for (int page : {pgHarmonics, pgRange, pgPrint})
                EXPECT_FALSE(pages->isTabVisible(page));
            for (int page : {pgAxisX, pgAxisY, pgGeneral})
                EXPECT_EQ(pages->isTabVisible(page), kind == 0);
            EXPECT_TRUE(pages->isTabVisible(pgGraphics));
            for (const char* group : {"gbSignals", "gbInputs", "gbOutputs"})
                EXPECT_EQ(Shown(f, group), kind == 0) << group;
            for (const char* hidden :
                 {"gbHeightWindow", "lbTolADC", "edTolADC", "lbPImax", "gbPalette", "gbUnits",
                  "gbSpline", "cbCorectNull", "gbFilter", "btSave", "btLoad"})
                EXPECT_FALSE(Shown(f, hidden)) << hidden;
            for (const char* shown : {"btFon", "btAxes", "btText", "btColorGrid",
                                      "chboxVisibleGrid", "rbColorDisplay", "rbColorReport"})
                EXPECT_TRUE(Shown(f, shown)) << shown;

            // The page must be in front and pending events handled before measuring, so that the
            // layout has given the widgets their final geometry.
            pages->setCurrentIndex(pgGraphics);
            QApplication::processEvents();
            GrabToPng(f, "config_test_kind" + std::to_string(kind) + ".png");
            QWidget* content = pages->widget(pgGraphics);
            for (QWidget* w : content->findChildren<QWidget*>()) {
                if (!w->isVisibleTo(content)) continue;
                // A nested widget's position is relative to its parent, so its corner is mapped to
                // the page before checking that nothing sticks out.
                const QRect r(w->mapTo(content, QPoint(0, 0)), w->size());
                EXPECT_TRUE(content->rect().contains(r)) << w->objectName().toStdString();
                const QSize need = w->minimumSizeHint();
                // Widgets without a minimum hint return an invalid size and are skipped. For the
                // others, a smaller width would mean cut-off contents.
                if (need.isValid())
                    EXPECT_GE(w->width(), need.width()) << w->objectName().toStdString();
            }
        });
    }
}
