// The record window in an MDI area: its menus, the commands on its display, the codes it
// leaves for the oscillograph, the analysis windows it closes, and the oscillograph's save,
// copy, print and export commands on it.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "graphlib/config/ui/GraphConfigDialog.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/files/GraphFile.h"
#include "graphlib/files/ui/CommentDialog.h"
#include "graphlib/files/ui/ComtradeExportDialog.h"
#include "graphlib/files/ui/FormDataCreate.h"
#include "graphlib/hodograph/WindowGodograph.h"
#include "graphlib/markers/ui/FormRangeGraph.h"
#include "graphlib/markers/ui/FormVisibleH.h"
#include "graphlib/markers/ui/FormWindowScale.h"
#include "graphlib/record/PoleCreate.h"
#include "graphlib/record/ui/PoleGraphView.h"
#include "graphlib/recwin/RecordWindowCommands.h"
#include "graphlib/recwin/ui/FormChild.h"
#include "graphlib/recwin/ui/OscillographServices.h"
#include "platform/BusyCursor.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/graphlib/record/RecordFixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/WidgetGrab.h"

namespace {

/// Runs `act` on the modal dialog of class D once it is open; a dialog still open afterwards
/// is cancelled.
template <class D>
void WhenOpen(std::function<void(D&)> act) {
    // A modal dialog runs its own event loop inside the command that opens it, so this has to be
    // called before the trigger: the zero timer then fires in that loop. `act` is captured by
    // value because WhenOpen has returned by then; whatever `act` refers to must outlive the
    // trigger.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "the expected dialog is not open";
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
            return;
        }
        act(*dialog);
        // A dialog that `act` accepted is hidden by now and keeps its result, so an `act` that
        // only looks needs no ending of its own.
        if (dialog->isVisible()) dialog->reject();
    });
}

/// Runs `act`; a modal dialog it opens is a failure and is closed.
void WithoutDialog(const std::function<void()>& act) {
    // The timer's lambda refers to this local. If `act` opens no dialog, nothing in it need run an
    // event loop and the timer is still pending afterwards, so the loop below handles events, up
    // to 100 rounds, until it has fired.
    bool looked = false;
    QTimer::singleShot(0, [&looked] {
        looked = true;
        if (QWidget* w = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "unexpected dialog " << w->metaObject()->className();
            w->close();
        }
    });
    act();
    for (int i = 0; i < 100 && !looked; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

/// Runs the deferred deletions of closed windows.
void Flush() {
    QApplication::processEvents();
    // Outside a running event loop processEvents() does not deliver deletions asked for with
    // deleteLater() or WA_DeleteOnClose, so they are sent by name. The pass before lets closing
    // finish and post them; the pass after handles what the destructors posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Lists hidden actions as well as visible ones, and a separator as "-", so a comparison fixes
// captions and grouping whatever the display has switched off.
QStringList Captions(const QMenu* menu) {
    QStringList texts;
    for (const QAction* a : menu->actions()) texts << (a->isSeparator() ? "-" : a->text());
    return texts;
}

/// A display of fixed type: a record built in memory shown as the given codes.
class TypedDisplay : public TPoleCreate {
public:
    TypedDisplay(IPoleGraphHost* host, int kind, int subKind, int format, bool withHead)
        : TPoleCreate(host) {
        Kind = kind;
        SubKind = subKind;
        SourceFormat = format;
        if (!withHead) Head.reset();
    }
};

/// A hodograph display (Kind 2) whose locus runs over a circle.
class HodographDisplay : public TPoleGraph {
public:
    HodographDisplay(IPoleGraphHost* host, int subKind) : TPoleGraph(host) {
        Kind = 2;
        SubKind = subKind;
        SourceFormat = 0;
        Head = std::make_unique<TFileHeadCreate>();
    }
    // Empties the windows first, so a reload replaces the locus instead of adding a second. Both
    // coordinates are sines of amplitude 1 and the second is shifted by 0.005, a quarter period at
    // 50 Hz, which makes the circle.
    void LoadData() override {
        ClearWindows();
        auto w = NewHodographWindow(this, 0);
        auto* c = static_cast<TGodograph*>(w->AddCurve(w->NewCurve()));
        c->Pen = MakeDrawPen(clBlue, 2, PenStyle::Dash);
        const MasReal t = Ramp(200, 0.001);
        c->SetPoints(Sine(t, 1), Sine(Ramp(200, 0.001, 0.005), 1), t);
        Windows.push_back(std::move(w));
        WindowCount = 1;
    }
};

// Each test starts with one record window, `form`, in a shown MDI area: three voltages in
// sub-window 0 and one current in sub-window 1. The area owns the windows, so `form` and other raw
// pointers dangle once a test has closed and flushed them; such tests watch them through QPointer.
class RecordWindow : public ::testing::Test {
protected:
    void SetUp() override {
        GraphToolMode = 0;
        OscCommand = 0;
        area = std::make_unique<QMdiArea>();
        area->resize(900, 620);
        area->show();
        form = OpenRecord("Запись");
    }
    // The services go first: their functions can refer to locals of a test body that has already
    // ended, and a closing window may still ask them for its source. Then the area takes its
    // windows down, pending deletions run, and the globals are zeroed last, after anything the
    // closing windows wrote.
    void TearDown() override {
        OscillographServices() = TOscillographServices{};
        area.reset();
        Flush();
        GraphToolMode = 0;
        OscCommand = 0;
    }

    /// Fills the template header with a record of three voltages (window 1) and a current
    /// (window 2) kept in the test folder as "rec.tgr".
    void FillHead() {
        TFileHeadCreate& head = CreateHead();
        head.Clear();
        head.RecordTitle = "Запись";
        head.Folder = dir.Path();
        head.FileName = "rec.tgr";
        // The channels share this time base. The phase voltages differ only in the third Ramp
        // argument of their values, by 0.0067, a third of a 0.02 s period, which gives a
        // three-phase set.
        const MasReal t = Ramp(1001, 0.0002, -0.05);
        // The position in this list is the row a test clicks in the signal dialog: Ua is 0 and Ia
        // is 3.
        head.Channels = {
            MemoryChannel("Ua", 1, t, Sine(t, 100), 0, clYellow),
            MemoryChannel("Ub", 1, t, Sine(Ramp(1001, 0.0002, -0.0433), 100), 0, clLime),
            MemoryChannel("Uc", 1, t, Sine(Ramp(1001, 0.0002, -0.0567), 100), 0, clFuchsia),
            MemoryChannel("Ia", 2, t, Sine(t, 20), 0, clRed)};
        head.ChannelCount = 4;
    }

    /// A record window on the record, shown in the area, as the oscillograph opens one.
    TFormChild* OpenRecord(const char* caption) {
        // The display takes the record from the template header while it is constructed, so the
        // header is filled before and cleared after; LoadData in Show then works without the
        // template.
        FillHead();
        auto* f = new TFormChild;
        auto& d = f->CreateDisplay<TPoleCreate>();
        CreateHead().Clear();
        return Show(f, d, caption);
    }
    // CreateDisplay supplies the host, so the arguments here are the ones after it:
    // Open<TypedDisplay>("S", 1, 1, 5, true) makes Kind 1, SubKind 1 and SourceFormat 5, with a
    // head.
    template <class T, class... Args>
    TFormChild* Open(const char* caption, Args&&... args) {
        FillHead();
        auto* f = new TFormChild;
        auto& d = f->CreateDisplay<T>(std::forward<Args>(args)...);
        CreateHead().Clear();
        return Show(f, d, caption);
    }
    // The data and the range come before the window is shown and Arrange after it, because the
    // layout is measured from the view, which gets its size in the area. Handling events at the
    // end lets this settle before a test computes mouse positions.
    TFormChild* Show(TFormChild* f, TPoleGraph& d, const char* caption) {
        d.LoadData();
        d.SetXStart(0);
        d.SetXEnd(0);
        d.ApplyXRange();
        f->setWindowTitle(QString::fromUtf8(caption));
        f->ShowIn(*area);
        d.Arrange();
        QApplication::processEvents();
        return f;
    }

    TPoleGraph& D() { return *form->Display(); }
    TWindowGraph& W(int i = 0) { return *D().Windows[i]; }
    QWidget* Area() { return form->View()->PaintArea(); }
    // Turns a time into a pixel of the paint area through the column scale of sub-window i; `row`
    // counts down from the top of its box. The point holds only until the next layout or range
    // change.
    QPoint At(double t, int row, int i = 0) {
        return {W(i).BoxLeft + W(i).ColumnOf(t), W(i).BoxTop + row};
    }
    /// The popup menu the display offers at p, as a right click opens it.
    void RightClick(QPoint p) {
        QTest::mouseMove(Area(), p + QPoint(40, 0));  // a move to where the mouse is is no move
        QTest::mouseMove(Area(), p);
        QTest::mouseClick(Area(), Qt::RightButton, {}, p);
        // A simulated click sends only press and release, so the context menu event that a real
        // right click brings is sent separately. The popup does not block, and the caller has to
        // hide it.
        QContextMenuEvent e(QContextMenuEvent::Mouse, p, Area()->mapToGlobal(p));
        QApplication::sendEvent(Area(), &e);
    }
    int CurveCount() {
        int n = 0;
        for (const auto& w : D().Windows) n += w->CurveCount;
        return n;
    }

    DefaultConfig config;
    TempDir dir;
    ScriptedMessages messages;
    std::unique_ptr<QMdiArea> area;
    TFormChild* form = nullptr;
};

}  // namespace

TEST_F(RecordWindow, MenusCarryTheirCaptionsInOrder) {
    TFormChild fresh;
    EXPECT_EQ(fresh.windowTitle(), "Noname");
    EXPECT_EQ(form->Host()->OwnerCaption(), "Запись") << "printed above the graphs";
    EXPECT_EQ(
        Captions(form->pmenuGraph),
        (QStringList{"Редактирование сигналов...", "-", "Комментарий...", "Диапазон...",
                     "Масштаб подокна...", "Локальная конфигурация...", "Отображение гармоник...",
                     "-", "Табличная форма...", "График из разложения"}));
    EXPECT_EQ(Captions(form->pMenuMarker),
              (QStringList{"Значение времени...", "Название...", "Активный", "Удалить",
                           "Удалить все...", "-", "Значение сигналов"}));
    EXPECT_EQ(Captions(form->pMenuMarker2),
              (QStringList{"Значение времени...", "Название...", "Цвет...", "Удалить",
                           "Удалить все...", "-", "Значение сигналов"}));

    // A right click in a sub-window opens the sub-window menu, prepared for the display.
    RightClick(At(0.0, 30));
    EXPECT_TRUE(form->pmenuGraph->isVisible());
    form->pmenuGraph->hide();
    EXPECT_FALSE(form->miComent->isVisible()) << "a record built in memory has no comment";
    EXPECT_FALSE(form->miFurje->isVisible());
    EXPECT_FALSE(form->miVisibleH->isVisible());
    EXPECT_TRUE(form->acSelectGraph->isVisible());
    EXPECT_TRUE(form->acRange->isVisible());
    EXPECT_TRUE(form->acScaleWindow->isVisible());
}

TEST_F(RecordWindow, SubWindowMenuOffersWhatTheDisplayCanDo) {
    struct Case {
        const char* what;
        std::function<TFormChild*()> open;
        bool select, comment, range, scale, harmonics;
        const char* selectCaption;
    };
    // Against the text record, format 5 takes away the comment; SubKind 2 without a head keeps
    // only the scale and brings the harmonic items; a hodograph loses comment and scale and
    // changes the caption. The lambdas open each window inside the loop, not while the table is
    // built.
    const std::vector<Case> cases = {
        {"text record", [&] { return Open<TypedDisplay>("T", 1, 1, 0, true); }, true, true, true,
         true, false, "Редактирование сигналов..."},
        {"synthesised", [&] { return Open<TypedDisplay>("S", 1, 1, 5, true); }, true, false, true,
         true, false, "Редактирование сигналов..."},
        {"harmonic analysis", [&] { return Open<TypedDisplay>("H", 1, 2, 255, false); }, false,
         false, false, true, true, "Редактирование сигналов..."},
        {"hodograph", [&] { return Open<HodographDisplay>("G", 101); }, true, false, true, false,
         false, "Редактирование годографа..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFormChild* f = c.open();
        // The menu is prepared each time it pops up. A second popup must give the same result, so
        // preparing may not toggle items or depend on what the first one left.
        for (int twice = 0; twice < 2; ++twice) {
            f->pmenuGraph->popup(QPoint(10, 10));
            f->pmenuGraph->hide();
        }
        EXPECT_EQ(f->acSelectGraph->isVisible(), c.select);
        EXPECT_EQ(f->miComent->isVisible(), c.comment);
        EXPECT_EQ(f->acRange->isVisible(), c.range);
        EXPECT_EQ(f->acScaleWindow->isVisible(), c.scale);
        EXPECT_EQ(f->miVisibleH->isVisible(), c.harmonics);
        EXPECT_EQ(f->miFurje->isVisible(), c.harmonics);
        EXPECT_TRUE(f->acCfgGraph->isVisible());
        EXPECT_TRUE(f->acTableForm->isVisible());
        EXPECT_EQ(f->acSelectGraph->text(), QString::fromUtf8(c.selectCaption));
        f->close();
    }
}

TEST_F(RecordWindow, ActivationLeavesCommandFourAndDeactivationDisarms) {
    area->setActiveSubWindow(form);
    D().SetToolCursor(GraphTool::Marker);
    D().MouseArmed = 1;
    // Earlier activations may have left a 4 already; zeroing makes the value below come from this
    // one.
    OscCommand = 0;
    TFormChild* second = OpenRecord("Вторая");
    area->setActiveSubWindow(second);
    EXPECT_EQ(OscCommand, 4);
    EXPECT_EQ(D().MouseArmed, 0);
    for (const auto& w : D().Windows) EXPECT_EQ(w->Cursor, kCursorDefault);

    OscCommand = 0;
    area->setActiveSubWindow(form);
    EXPECT_EQ(OscCommand, 4);
}

TEST_F(RecordWindow, TableCommandLeavesFiveOrThreeForAHarmonicAnalysis) {
    // The code depends on the display: 5 for a record, 3 for Kind 1 with SubKind 2. As they
    // differ, the second check cannot pass on what the first left.
    form->acTableForm->trigger();
    EXPECT_EQ(OscCommand, 5);
    TFormChild* harmonic = Open<TypedDisplay>("H", 1, 2, 255, false);
    harmonic->acTableForm->trigger();
    EXPECT_EQ(OscCommand, 3);
}

TEST_F(RecordWindow, LocalConfigurationAppliesOnOkOnly) {
    const TConfigGraph global = ConfigGraph;
    const int32_t mode = D().Config.AxisY.ScaleMode;
    ASSERT_NE(mode, 2);
    int busy = 0;
    // Counts the times the busy cursor is switched on; switching it off adds 0. One applied
    // configuration must therefore give exactly 1 and a cancelled one 0.
    BusyCursor::SetHandler([&](bool on) { busy += on; });

    WhenOpen<TFormConfig>([](TFormConfig& f) {
        f.Config.AxisY.ScaleMode = 2;
        f.Config.AxisY.Min = -500;
        f.Config.AxisY.Max = 500;
        f.reject();
    });
    form->acCfgGraph->trigger();
    EXPECT_EQ(D().Config.AxisY.ScaleMode, mode);
    EXPECT_EQ(busy, 0);

    int kind = -1;
    WhenOpen<TFormConfig>([&](TFormConfig& f) {
        kind = f.Kind;
        f.Config.AxisY.ScaleMode = 2;
        f.Config.AxisY.Min = -500;
        f.Config.AxisY.Max = 500;
        f.accept();
    });
    form->acCfgGraph->trigger();
    // The handler refers to the local `busy` and is shared by the whole program, so it is taken
    // out before the test ends.
    BusyCursor::SetHandler({});
    EXPECT_EQ(kind, 1) << "a record's local configuration";
    EXPECT_EQ(busy, 1);
    EXPECT_EQ(D().Config.AxisY.ScaleMode, 2);
    for (const auto& w : D().Windows) {
        EXPECT_EQ(w->AxisSettings.ScaleMode, 2);
        EXPECT_DOUBLE_EQ(w->YMax, 500);
    }
    EXPECT_EQ(ConfigGraph.AxisY.ScaleMode, global.AxisY.ScaleMode) << "the global one stays";

    TFormChild* harmonic = Open<TypedDisplay>("H", 1, 2, 255, false);
    // Only the kind the dialog was opened with is read, and WhenOpen cancels it. The expected
    // kinds 1, 2 and 3 differ, so a value left from the step before would fail.
    WhenOpen<TFormConfig>([&](TFormConfig& f) { kind = f.Kind; });
    harmonic->acCfgGraph->trigger();
    EXPECT_EQ(kind, 2);
    TFormChild* hodograph = Open<HodographDisplay>("G", 102);
    WhenOpen<TFormConfig>([&](TFormConfig& f) { kind = f.Kind; });
    hodograph->acCfgGraph->trigger();
    EXPECT_EQ(kind, 3);
}

TEST_F(RecordWindow, RangeDialogChangesTheRangeOnlyWhenItChanged) {
    // A marker value: applying a range stores the old start here, so 123 survives only if nothing
    // was applied.
    D().PrevXStart = 123;
    WhenOpen<TFormRangeGraph>([](TFormRangeGraph& f) { f.accept(); });
    form->acRange->trigger();
    EXPECT_EQ(D().PrevXStart, 123) << "accepted unchanged: nothing done";

    const double start = D().XStart;
    WhenOpen<TFormRangeGraph>([](TFormRangeGraph& f) {
        f.StartEdit()->setText("0.01");
        f.EndEdit()->setText("0.03");
        f.accept();
    });
    form->acRange->trigger();
    EXPECT_DOUBLE_EQ(D().XStart, 0.01);
    EXPECT_DOUBLE_EQ(D().XEnd, 0.03);
    EXPECT_DOUBLE_EQ(D().PrevXStart, start);
    EXPECT_NEAR(W().XMin, 0.01, 1e-12);

    // A hodograph asks for its time points too, which the display keeps.
    TFormChild* g = Open<HodographDisplay>("G", 101);
    WhenOpen<TFormRangeGodograph>([](TFormRangeGodograph& f) {
        // click() also emits clicked(), which setChecked() does not; the guard keeps a box that is
        // already ticked from being cleared.
        if (!f.VisibleBox()->isChecked()) f.VisibleBox()->click();
        f.CountEdit()->setText("7");
        f.accept();
    });
    g->acRange->trigger();
    EXPECT_TRUE(g->Display()->Config.ShowHodographTimePoints);
    EXPECT_EQ(g->Display()->Config.HodographTimePoints, 7);
}

TEST_F(RecordWindow, WindowScaleKeepsTheNewHeightOfTheActiveSubWindow) {
    D().ActiveWindow = 1;
    TTexts legend;
    WhenOpen<TFormWindowScale>([&](TFormWindowScale& f) {
        legend.Text = f.NameEdit()->text().toStdString();
        f.HeightEdit()->setText("260");
        f.accept();
    });
    form->acScaleWindow->trigger();
    EXPECT_EQ(legend.Text, "Ia");
    EXPECT_EQ(W(1).Height, 260);
    // A height given for one sub-window switches the display to height mode 2, in which the layout
    // keeps it: 260 asked, 260 in the box.
    EXPECT_EQ(D().Config.HeightMode, 2);
    EXPECT_EQ(W(1).BoxHeight, 260) << "the others share the rest";

    D().ActiveWindow = 7;  // a window that no longer exists: no dialog
    WithoutDialog([&] { form->acScaleWindow->trigger(); });
}

TEST_F(RecordWindow, EditedSignalsReloadTheRecordAndUpdateTheHarmonicResult) {
    std::vector<std::tuple<int, void*, TPoleGraph*>> fired;
    // The notification needs a harmonic period on the display; the vector period stays unset, so
    // its callback must remain silent.
    D().HarmonicPeriod = std::make_unique<TDataMarkerPeriod>(4);
    D().OnHarmonicPeriod = [&](int mode, void* owner, TPoleGraph* d) {
        fired.emplace_back(mode, owner, d);
    };
    int vectorFired = 0;
    D().OnVectorPeriod = [&](int) { ++vectorFired; };
    ASSERT_EQ(D().Windows.size(), 2u);

    // Ia is the only channel of its sub-window, so switching it off takes the window away as well:
    // 2 windows and 4 curves become 1 and 3.
    WhenOpen<TFormDataCreate>([](TFormDataCreate& f) {
        f.sgGraphMouseDown(3, scMark);  // Ia off
        f.accept();
    });
    form->acSelectGraph->trigger();
    ASSERT_EQ(D().Windows.size(), 1u);
    EXPECT_EQ(CurveCount(), 3);
    ASSERT_EQ(fired.size(), 1u);
    // Mode 2 goes out when the record's signals changed, with the record window as owner; changed
    // harmonic orders use the same callback with mode 3.
    EXPECT_EQ(fired[0], std::make_tuple(2, static_cast<void*>(form), &D()));
    EXPECT_EQ(vectorFired, 0) << "no vector period window";

    // Cancelled: nothing reloaded.
    WhenOpen<TFormDataCreate>([](TFormDataCreate& f) { f.sgGraphMouseDown(0, scMark); });
    form->acSelectGraph->trigger();
    EXPECT_EQ(CurveCount(), 3);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(RecordWindow, MarkerMenusWorkOnTheMarkerUnderTheMouse) {
    GraphToolMode = GraphTool::Marker;
    // With the marker tool a left click places a marker at the time under the mouse. The order of
    // the clicks gives the indices: 0.0 is marker 0 and 0.01 is marker 1.
    for (double t : {0.0, 0.01}) {
        QTest::mouseMove(Area(), At(t, 30));
        QTest::mouseClick(Area(), Qt::LeftButton, {}, At(t, 30));
    }
    ASSERT_EQ(D().Markers.size(), 2u);

    RightClick(At(0.01, 30));

    EXPECT_TRUE(form->pMenuMarker->isVisible());
    form->pMenuMarker->hide();
    EXPECT_EQ(D().PopupMarker, 1);
    EXPECT_FALSE(form->miShowCoord1->isChecked());
    form->miShowCoord1->trigger();
    EXPECT_EQ(D().Markers[1]->ShowValues, 1);
    // Puts the tick out of step with the marker, whose ShowValues is 1, so that only a fresh
    // reading at popup can restore it.
    form->miShowCoord1->setChecked(false);
    form->pMenuMarker->popup(QPoint(10, 10));
    form->pMenuMarker->hide();
    EXPECT_TRUE(form->miShowCoord1->isChecked()) << "the popup shows the marker's state";

    form->acMarkerActive->trigger();
    EXPECT_EQ(D().ActiveMarker, 1);
    GrabToPng(*area, "record_window_markers.png");
    form->acDeleteMarker->trigger();
    EXPECT_EQ(D().Markers.size(), 1u);

    RightClick(At(0.0, 30));
    form->pMenuMarker->hide();
    messages.Answer(mrNo);
    form->acDeleteMarkerAll->trigger();
    EXPECT_EQ(D().Markers.size(), 1u);
    RightClick(At(0.0, 30));
    form->pMenuMarker->hide();
    messages.Answer(mrYes);
    form->acDeleteMarkerAll->trigger();
    EXPECT_TRUE(D().Markers.empty());

    // The two-point marker's colour and value display.
    auto m2 = std::make_unique<TDataMarker2>();
    m2->Time1 = 0.0;
    m2->Time2 = 0.01;
    D().Markers2.push_back(std::move(m2));
    D().PopupMarker2 = 0;
    TColor offered = -1;
    // Replaces the colour dialog. It is handed the marker's present colour, black for a new
    // marker, and returns the choice, or nullopt for a cancel.
    form->PickColor = [&](TColor c) -> std::optional<TColor> {
        offered = c;
        return clRed;
    };
    form->miColorMarker->trigger();
    EXPECT_EQ(offered, clBlack);
    EXPECT_EQ(D().Markers2[0]->Colour, clRed);
    form->PickColor = [](TColor) -> std::optional<TColor> { return std::nullopt; };
    form->miColorMarker->trigger();
    EXPECT_EQ(D().Markers2[0]->Colour, clRed) << "cancelled: colour kept";
    form->miShowCoord2->trigger();
    EXPECT_EQ(D().Markers2[0]->ShowValues, 1);
    form->pMenuMarker2->popup(QPoint(10, 10));
    form->pMenuMarker2->hide();
    EXPECT_TRUE(form->miShowCoord2->isChecked());
}

TEST_F(RecordWindow, CommentIsKeptBesideTheRecord) {
    QString caption;
    WhenOpen<TFormComent>([&](TFormComent& f) {
        caption = f.windowTitle();
        f.Memo()->setPlainText("Пробой изоляции");
        f.accept();
    });
    form->miComent->trigger();
    EXPECT_EQ(caption, "Комментарий: Запись");
    EXPECT_TRUE(FileExists(dir.File("rec.cmt")));
    QString shown;
    WhenOpen<TFormComent>([&](TFormComent& f) { shown = f.Memo()->toPlainText(); });
    form->miComent->trigger();
    EXPECT_EQ(shown.trimmed(), "Пробой изоляции");
}

TEST_F(RecordWindow, SavedAsOwnGraphFileAndOpenedAgain) {
    // The given extension is replaced, not added to: copy.dat becomes copy.prv and no file of the
    // asked name appears.
    ASSERT_TRUE(form->SaveAs(dir.File("copy.dat")));
    ASSERT_TRUE(FileExists(dir.File("copy.prv")));
    EXPECT_FALSE(FileExists(dir.File("copy.dat")));

    // With the template header empty, what the second window shows can come only from the file.
    CreateHead().Clear();
    auto* reopened = new TFormChild;
    auto& d = reopened->CreateDisplay<TPoleCreate>();
    ASSERT_TRUE(LoadFromFile(d, dir.File("copy.prv")));
    reopened->ShowIn(*area);
    d.ApplyXRange();
    d.Arrange();
    EXPECT_EQ(d.SourceFormat, 100);
    ASSERT_EQ(d.Windows.size(), D().Windows.size());
    for (size_t i = 0; i < d.Windows.size(); ++i) {
        ASSERT_EQ(d.Windows[i]->CurveCount, D().Windows[i]->CurveCount);
        // Compared exactly, without a tolerance: the file must return the same numbers it was
        // given.
        EXPECT_EQ(d.Windows[i]->Curves[0]->Values, D().Windows[i]->Curves[0]->Values);
    }

    // A folder that does not exist: said, nothing written.
    EXPECT_FALSE(form->SaveAs(dir.File("nowhere/copy")));
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.All()[0].kind, MsgKind::Error);
}

TEST_F(RecordWindow, ClosingARecordClosesItsAnalysisWindows) {
    TFormChild* harmonic = Open<TypedDisplay>("Гармонический анализ", 1, 2, 255, false);
    TPoleGraph* harmonicDisplay = harmonic->Display();
    TFormChild* source = form;
    // Plays the oscillograph's part of knowing which record a harmonic window belongs to. The
    // pointers are captured by value, so only their values are used while windows are closing.
    OscillographServices().HarmonicSourceWindow = [=](const TPoleGraph& d) -> TFormChild* {
        return &d == harmonicDisplay ? source : nullptr;
    };
    auto* vectors = new QWidget;
    QMdiSubWindow* vectorFrame = area->addSubWindow(vectors);
    vectorFrame->setAttribute(Qt::WA_DeleteOnClose);
    vectorFrame->show();
    D().HarmonicPeriod = std::make_unique<TDataMarkerPeriod>(4);
    // ResultWindow is an untyped pointer, and an object with several bases can have a different
    // address for each. Casting to QWidget* first fixes which address is stored, so it can be
    // compared with the widgets of open windows.
    D().HarmonicPeriod->ResultWindow = static_cast<QWidget*>(harmonic);
    D().VectorPeriod = std::make_unique<TDataMarkerPeriod>(3);
    D().VectorPeriod->ResultWindow = static_cast<QWidget*>(vectors);

    QPointer<TFormChild> h(harmonic), s(source);
    QPointer<QMdiSubWindow> v(vectorFrame);
    source->close();
    Flush();
    EXPECT_TRUE(s.isNull());
    EXPECT_TRUE(h.isNull()) << "the harmonic result window goes with its record";
    EXPECT_TRUE(v.isNull()) << "and so does the vector result window";
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

TEST_F(RecordWindow, ResultWindowsAlreadyGoneAreLeftAlone) {
    auto* gone = new QWidget;
    // The address is taken before the delete and left in the period, as if the result window had
    // been closed on its own. Closing the record may compare it with the open windows but must not
    // follow it.
    void* stale = static_cast<QWidget*>(gone);
    delete gone;
    D().VectorPeriod = std::make_unique<TDataMarkerPeriod>(3);
    D().VectorPeriod->ResultWindow = stale;
    TFormChild* other = OpenRecord("Другая");
    QPointer<TFormChild> o(other);
    form->close();
    Flush();
    EXPECT_FALSE(o.isNull());
    EXPECT_EQ(area->subWindowList().size(), 1);
}

TEST_F(RecordWindow, ClosingAHarmonicWindowGivesThePeriodBack) {
    TFormChild* harmonic = Open<TypedDisplay>("Гармонический анализ", 1, 2, 255, false);
    TPoleGraph* harmonicDisplay = harmonic->Display();
    TFormChild* source = form;
    OscillographServices().HarmonicSourceWindow = [=](const TPoleGraph& d) -> TFormChild* {
        return &d == harmonicDisplay ? source : nullptr;
    };
    D().HarmonicPeriod = std::make_unique<TDataMarkerPeriod>(4);
    D().HarmonicPeriod->ResultWindow = static_cast<QWidget*>(harmonic);

    QPointer<TFormChild> h(harmonic);
    harmonic->close();
    Flush();
    EXPECT_TRUE(h.isNull());
    // The harmonic window finds its record through HarmonicSourceWindow, and closing it drops the
    // period there, so no address of a deleted window is left behind.
    EXPECT_EQ(D().HarmonicPeriod, nullptr);
    EXPECT_NE(form->Display(), nullptr) << "the record stays open";

    // The record closed afterwards finds no result window to close.
    form->close();
    Flush();
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

TEST_F(RecordWindow, HarmonicWindowCommands) {
    TFormChild* harmonic = Open<TypedDisplay>("Гармонический анализ", 1, 2, 255, false);
    TPoleGraph& h = *harmonic->Display();
    int fourier = 0;
    h.OnFourierCurve = [&] { ++fourier; };
    harmonic->miFurje->trigger();
    EXPECT_EQ(fourier, 1);
    // The record's callback adds 10 instead of 1, so a call through the wrong display would show
    // as 11.
    D().OnFourierCurve = [&] { fourier += 10; };
    form->miFurje->trigger();
    EXPECT_EQ(fourier, 1) << "only a harmonic analysis rebuilds a curve";

    // Visible orders: not available until the oscillograph says where they are.
    WithoutDialog([&] { harmonic->miVisibleH->trigger(); });

    std::vector<bool> orders(4, true);
    TFormChild* source = form;
    // The pointer leads to the test's own vector, so accepting the dialog changes `orders` in
    // place; for another display the answer is null.
    OscillographServices().VisibleHarmonics = [&](TPoleGraph& d) {
        return &d == &h ? &orders : nullptr;
    };
    OscillographServices().HarmonicSourceWindow = [&](const TPoleGraph& d) -> TFormChild* {
        return &d == &h ? source : nullptr;
    };
    std::vector<std::tuple<int, void*, TPoleGraph*>> fired;
    D().OnHarmonicPeriod = [&](int mode, void* owner, TPoleGraph* d) {
        fired.emplace_back(mode, owner, d);
    };
    WhenOpen<TFormVisibleH>([](TFormVisibleH& f) {
        f.List()->item(2)->setCheckState(Qt::Unchecked);
        f.accept();
    });
    harmonic->miVisibleH->trigger();
    EXPECT_EQ(orders, (std::vector<bool>{true, true, false, true}));
    ASSERT_EQ(fired.size(), 1u);
    // The changed orders are reported through the record's display, not the harmonic one, with
    // mode 3 and the record window as owner.
    EXPECT_EQ(fired[0], std::make_tuple(3, static_cast<void*>(form), &D()));
}

TEST_F(RecordWindow, OscillographDialogsAreNotAvailableUntilSet) {
    TFormChild* synth = Open<TypedDisplay>("Синтез", 1, 1, 5, true);
    TFormChild* hodo = Open<HodographDisplay>("Годограф", 101);
    TFormChild* impedance = Open<HodographDisplay>("Годограф сопротивления", 102);
    const int curves = static_cast<int>(synth->Display()->Windows[0]->Curves.size());
    // With no services set, the three kinds of display that need an oscillograph dialog must open
    // nothing and keep their curves and colour.
    WithoutDialog([&] {
        synth->acSelectGraph->trigger();
        hodo->acSelectGraph->trigger();
        impedance->acSelectGraph->trigger();
    });
    EXPECT_EQ(static_cast<int>(synth->Display()->Windows[0]->Curves.size()), curves);
    EXPECT_EQ(hodo->Display()->Windows[0]->Curves[0]->Pen.Colour, clBlue);

    // Set: the synthesis rebuilds the channels and the record is loaded again.
    int built = 0;
    auto& s = OscillographServices();
    s.ExecuteSynthesisDialog = [](TFileHeadGraph&, QWidget*) { return 1; };
    s.BuildChannels = [&](TFileHeadGraph& head) {
        ++built;
        head.Channels.resize(1);
        head.ChannelCount = 1;
    };
    synth->acSelectGraph->trigger();
    EXPECT_EQ(built, 1);
    ASSERT_EQ(synth->Display()->Windows.size(), 1u);
    EXPECT_EQ(synth->Display()->Windows[0]->CurveCount, 1);

    // The hodograph dialogs: the locus takes the header's colour, pen otherwise kept, when
    // both signals are set.
    TConfigGraph* passed = nullptr;
    // Accepts with a colour but without choosing signals, so the first run must leave the blue pen
    // alone; the test then writes X 0 and Y 1 into the header and runs it again.
    s.ExecuteHodographDialog = [](TFileHeadGraph& head, QWidget*) {
        head.HodographColour = clRed;
        return 1;
    };
    // Chooses the signals itself, so one run is enough. The address of the configuration is kept
    // to show that the dialog gets the display's own Config and not a copy.
    s.ExecuteImpedanceHodographDialog = [&](TFileHeadGraph& head, TConfigGraph& c, QWidget*) {
        passed = &c;
        head.HodographColour = clGreen;
        head.HodographX = 0;
        head.HodographY = 1;
        return 1;
    };
    hodo->acSelectGraph->trigger();
    EXPECT_EQ(hodo->Display()->Windows[0]->Curves[0]->Pen.Colour, clBlue) << "no signals set";
    hodo->Display()->Head->HodographX = 0;
    hodo->Display()->Head->HodographY = 1;
    hodo->acSelectGraph->trigger();
    const TDrawPen& pen = hodo->Display()->Windows[0]->Curves[0]->Pen;
    EXPECT_EQ(pen.Colour, clRed);
    EXPECT_EQ(pen.Width, 2);
    EXPECT_EQ(pen.Style, PenStyle::Dash);
    impedance->acSelectGraph->trigger();
    EXPECT_EQ(passed, &impedance->Display()->Config);
    EXPECT_EQ(impedance->Display()->Windows[0]->Curves[0]->Pen.Colour, clGreen);
}

TEST_F(RecordWindow, CopyPrintAndExportOfTheActiveWindow) {
    // A black screen background makes the difference visible: the picture must be white although
    // the display is not.
    D().Config.BackgroundColor = clBlack;
    D().Arrange();
    const TConfigGraph screen = D().Config;
    form->CopyToClipboard();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat("image/svg+xml"));
    const QImage picture = qvariant_cast<QImage>(data->imageData());
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), Area()->parentWidget()->size());
    // Every fourth pixel in each direction is sampled, so a sample stands for 16 pixels; the mask
    // drops the alpha byte. The check asks for more than half: an 800 by 400 picture has 320000
    // pixels and needs over 10000 white samples, since 10000 * 16 * 2 is 320000.
    int white = 0;
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4)
            white += (picture.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    SaveImage(picture, "record_window_clipboard.png");
    EXPECT_GT(white * 16 * 2, picture.width() * picture.height())
        << "mostly the white background on the picture";
    EXPECT_EQ(D().Config.BackgroundColor, screen.BackgroundColor) << "the screen keeps its own";
    EXPECT_EQ(D().Config.GridColor, screen.GridColor);
    EXPECT_EQ(OutputPenWidth, 1);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir.File("print.pdf")));
    EXPECT_TRUE(form->Print(printer));
    EXPECT_EQ(printer.docName(), "Печать графиков");
    // A missing file reads as empty Bytes and so fails the size check.
    EXPECT_GT(ReadWholeFile(dir.File("print.pdf")).value_or(Bytes{}).size(), 1000u);
    EXPECT_EQ(OutputPenWidth, 1);
    EXPECT_EQ(D().Target(), PaintTarget::Screen) << "laid out for the screen again";

    WhenOpen<TFormComtrade>([](TFormComtrade& f) { f.accept(); });
    EXPECT_TRUE(form->ExportComtrade([&] { return dir.File("exp"); }));
    EXPECT_TRUE(FileExists(dir.File("exp.CFG")));
    EXPECT_TRUE(FileExists(dir.File("exp.DAT")));
    TFormChild* harmonic = Open<TypedDisplay>("H", 1, 2, 255, false);
    WithoutDialog(
        [&] { EXPECT_FALSE(harmonic->ExportComtrade([&] { return dir.File("exp2"); })); });
}

TEST_F(RecordWindow, ResizingTheWindowLaysTheDisplayOut) {
    const int before = D().PaintBoxWidth;
    area->resize(700, 500);
    // The resize reaches the window through events, so they are handled before the new width is
    // read.
    QApplication::processEvents();
    EXPECT_LT(D().PaintBoxWidth, before);
    EXPECT_EQ(D().PaintBoxWidth, form->View()->ClientSize().cx);
    GrabToPng(*area, "record_window.png");
}

TEST(RecordWindowFiles, CommentAndOwnGraphFileNames) {
    struct Case {
        const char* folder;
        const char* file;
        const char* comment;
    };
    // Only the last extension of the file name is replaced: two.dots.cfg gives two.dots.cmt. The
    // dot in the folder v1.2 must not be taken for one, and without a file name there is no
    // comment file.
    for (const Case& c : std::vector<Case>{{"/data/", "rec.tgr", "/data/rec.cmt"},
                                           {"/data/v1.2/", "A0315", "/data/v1.2/A0315.cmt"},
                                           {"/data/", "two.dots.cfg", "/data/two.dots.cmt"},
                                           {"/data/", "", ""}}) {
        TFileHeadCreate head;
        head.Folder = c.folder;
        head.FileName = c.file;
        EXPECT_EQ(CommentFileName(head), c.comment) << c.file;
    }
    EXPECT_EQ(PrvFileName("/a.b/copy"), "/a.b/copy.prv");
    EXPECT_EQ(PrvFileName("/a/copy.PRV"), "/a/copy.prv");
}
