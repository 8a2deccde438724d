/*
 * Runs the power-swing page: it builds the controls, keeps the slip graph and the impedance locus
 * in step with the edits, and takes the swing through download, launch and result. Edits go
 * straight into SwingRegime, which the form does not own; a changed value leads to Recalculate and
 * then to a redraw of the times, the graph and the locus. The locus is drawn over ImpedanceData's
 * zone set, which the impedance page shares, so this page's scale and bounds are kept in the
 * regime and put back by pageBeatShow. A run is driven by the caption of the start button:
 * StartSwingRun loads the test set, the next click launches playback, and FinishSwingRun restores
 * the page and files the result.
 */
#include "testsys/modules/distance/ui/FormBeat.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <cmath>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "graphlib/record/PoleCreate.h"
#include "platform/BusyCursor.h"
#include "platform/MessageService.h"
#include "platform/qt/QtCanvas.h"
#include "testsys/modules/distance/ImpedanceTest.h"
#include "testsys/modules/distance/ParamDyst.h"
#include "testsys/modules/distance/SwingTest.h"
#include "testsys/modules/distance/ui/FormParamBeat.h"
#include "testsys/regimes/DataBeat.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/link/LinkCut.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/report/ReportMetafile.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/service/ServiceCommands.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/ui/FormMessage.h"
#include "testsys/testwin/ui/GraphPreviewWidget.h"
#include "testsys/testwin/ui/PageWidgets.h"

namespace {

constexpr int kEditH = 22;
constexpr int kGodSize = 301;
// The OutputKind that StartSwingRun requires after a download before it offers the launch.
constexpr int kSwingLoaded = 4;

QString Fixed(double x, int digits) {
    return QString::fromStdString(FormatFixed(x, digits));
}

/// A box that paints itself through a routine on a canvas.
class TCanvasBox : public QWidget {
public:
    // The routine is kept for the life of the widget and called on each repaint, so whatever it
    // captures must live at least as long as the box.
    explicit TCanvasBox(std::function<void(Canvas&, int, int)> paint) : paint_(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QtCanvas canvas(painter);
        if (paint_) paint_(canvas, width(), height());
    }

private:
    std::function<void(Canvas&, int, int)> paint_;
};

// Starts from a copy of the button's own palette, so just the text colour changes and the other
// colours stay as they were.
void SetButtonText(QPushButton* b, const char* text, bool red) {
    b->setText(text);
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, red ? QColor(Qt::red) : QColor(Qt::black));
    b->setPalette(p);
}

}  // namespace

TFormBeat::TFormBeat(QWidget* parent) : TFormImpendance(parent) {
    // The page has to be built first: the plane below is constructed on pbGod, which BuildBeatPage
    // creates.
    BuildBeatPage();
    // The plane starts without zones; PaintHodograph hands it the current zone set before asking
    // it to paint.
    Hodograph = std::make_unique<TZonePlane>(pbGod, nullptr);
    Hodograph->MinZoomSpan = 1.0;
    Hodograph->OnDraw = [this](Canvas& c, int w, int h) { DrawHodograph(c, w, h, false); };
    // Bounds changed with the mouse are copied to the regime, because the zone set itself is
    // shared and pageBeatShow restores this page's view from the regime.
    Hodograph->OnBoundsChanged = [this] {
        if (SwingRegime && ImpedanceData) SwingRegime->Bounds = ImpedanceData->Zones.Bounds;
    };
    // A double click returns to automatic scale and drops the mouse mode. The flag is set in both
    // the zone set and the regime, and the bounds are copied after the repaint so that the regime
    // gets whatever bounds the paint leaves.
    Hodograph->OnDoubleClick = [this] {
        if (!SwingRegime || !ImpedanceData) return;
        ImpedanceData->Zones.AutoScale = true;
        SwingRegime->AutoScale = true;
        SetHodographMode(kPlaneNone);
        PaintHodograph();
        SwingRegime->Bounds = ImpedanceData->Zones.Bounds;
    };
    Hodograph->OnCursor = [this](double r, double x) { ShowHodographCursor(r, x); };
    Hodograph->SetMode(kPlaneNone);
    // An empty optional means the colour dialog was cancelled, and btColorGodClick then keeps the
    // old colour.
    PickLocusColour = [this](TColor initial) -> std::optional<TColor> {
        const QColor c = QColorDialog::getColor(ToQColor(initial), this);
        if (!c.isValid()) return std::nullopt;
        return FromQColor(c);
    };
    // Config is looked up when the dialog is opened, not here, so it may be assigned after
    // construction; while it is null the call just reports a cancel.
    SwingParamsDialog = [this](TDataBeat& regime, const std::function<void()>& onApply) {
        return Config ? ExecuteSwingParamsDialog(*Config, regime, onApply, this) : int(mrCancel);
    };
}

// The plane was given pbGod, a child widget that the QWidget base destructor deletes later.
// Releasing the plane here ends it while the widget and the members its callbacks use still exist.
TFormBeat::~TFormBeat() {
    Hodograph.reset();
}

// Creates the controls and connects them; no values are filled in here. The page has no parent
// until addTab at the end hands it to the tab widget.
void TFormBeat::BuildBeatPage() {
    pageBeat = new QWidget;
    QWidget* p = pageBeat;

    gbSchem = PlaceGroup(p, "Рассчетная схема", 5, 5, 300, 96);
    auto* scheme = Place(new TCanvasBox([](Canvas& c, int w, int h) {
                             // Two sources behind their impedances joined by the line.
                             c.brush = {clWhite, BrushStyle::Solid};
                             c.FillRect({0, 0, w, h});
                             c.pen = {clBlack, 1, PenStyle::Solid, PenMode::Copy};
                             c.brush.style = BrushStyle::Clear;
                             // The positions follow from the box size. At 190 by 70, y is 35, the
                             // circles span 4 to 28 and 162 to 186, and the three impedance boxes
                             // span 40 to 70, 70 to 120 and 120 to 150, so they just touch.
                             // Another width would open gaps or make them overlap.
                             const int y = h / 2;
                             c.Ellipse({4, y - 12, 28, y + 12});
                             c.Ellipse({w - 28, y - 12, w - 4, y + 12});
                             c.DrawLine({28, y}, {w - 28, y});
                             c.Rectangle({40, y - 6, 70, y + 6});
                             c.Rectangle({w / 2 - 25, y - 6, w / 2 + 25, y + 6});
                             c.Rectangle({w - 70, y - 6, w - 40, y + 6});
                             c.font.height = 11;
                             c.TextOut(10, y - 6, "E1");
                             c.TextOut(w - 22, y - 6, "E2");
                             c.TextOut(42, y + 8, "ZS1");
                             c.TextOut(w / 2 - 14, y + 8, "Zл");
                             c.TextOut(w - 68, y + 8, "ZS2");
                         }),
                         gbSchem, 8, 18, 190, 70);
    (void)scheme;
    btParam = PlaceButton(gbSchem, "Параметры...", 204, 40, 88, 27);
    connect(btParam, &QPushButton::clicked, this, [this] { btParamClick(); });

    gbRegim = PlaceGroup(p, "Режим", 5, 105, 300, 210);
    rbH = new QRadioButton("Качания", gbRegim);
    rbH->setGeometry(8, 20, 120, 20);
    rbAH = new QRadioButton("Асинхронный ход", gbRegim);
    rbAH->setGeometry(140, 20, 150, 20);
    // QRadioButton emits clicked for a user's click but not for setChecked, so ShowSwingParams can
    // set the buttons without starting a recalculation.
    connect(rbH, &QRadioButton::clicked, this, [this] { rbHClick(); });
    connect(rbAH, &QRadioButton::clicked, this, [this] { rbAHClick(); });
    auto edit = [this](QWidget* g, const char* label, int x, int y, QLineEdit*& e) {
        PlaceLabel(g, label, x, y + 2, 34);
        e = Place(new QLineEdit, g, x + 36, y, 90, kEditH);
        e->setAlignment(Qt::AlignRight);
        // e is a reference to the member pointer; capturing it by value copies the pointer, so the
        // handler does not depend on the reference after this helper has returned.
        connect(e, &QLineEdit::editingFinished, this, [this, e] { edBeatExit(e); });
    };
    edit(gbRegim, "As:", 8, 46, edAm);
    edit(gbRegim, "Ts:", 150, 46, edTS);
    edit(gbRegim, "fs:", 8, 74, edFS);
    edit(gbRegim, "s:", 150, 74, edS);
    auto* graphPanel = Place(new QFrame, gbRegim, 8, 104, 201, 76);
    graphPanel->setFrameShape(QFrame::Box);
    SetPanelColors(graphPanel, clWhite);
    // SwingRegime is read at paint time, so after a change of the regime an update() of the box is
    // enough; without a regime the box is plain white.
    pbGraphS = Place(new TCanvasBox([this](Canvas& c, int w, int h) {
                         if (SwingRegime)
                             PaintSlipGraph(c, w, h, *SwingRegime);
                         else {
                             c.brush = {clWhite, BrushStyle::Solid};
                             c.FillRect({0, 0, w, h});
                         }
                     }),
                     graphPanel, 1, 1, 199, 74);

    // The check box on a row of its own: its caption is as wide as the font makes it.
    gbTimeBeat = PlaceGroup(p, "Время режима", 5, 319, 300, 76);
    cbAutoTime = new QCheckBox("Автоматический", gbTimeBeat);
    cbAutoTime->setGeometry(8, 20, 284, 20);
    connect(cbAutoTime, &QCheckBox::clicked, this, [this] { cbAutoTimeClick(); });
    PlaceLabel(gbTimeBeat, "Tн:", 8, 48, 22);
    edTimeBegin = Place(new QLineEdit, gbTimeBeat, 32, 46, 80, kEditH);
    PlaceLabel(gbTimeBeat, "Tк:", 150, 48, 22);
    edTimeRegim = Place(new QLineEdit, gbTimeBeat, 174, 46, 80, kEditH);
    for (QLineEdit* e : {edTimeBegin, edTimeRegim}) {
        e->setAlignment(Qt::AlignRight);
        connect(e, &QLineEdit::editingFinished, this, [this, e] { edBeatExit(e); });
    }

    gbContactBeat = PlaceGroup(p, "Бинарный вход", 315, 5, 220, 56);
    cbContactBeat = Place(new QComboBox, gbContactBeat, 8, 22, 60, kEditH);
    connect(cbContactBeat, &QComboBox::activated, this, [this](int) { cbContactBeatChange(); });
    imLampContactBeat = PlaceLabel(gbContactBeat, "", 76, 24, 16, 16);
    SetPanelColors(imLampContactBeat, clBlack);
    pnTimeContactBeat = PlaceTimePanel(gbContactBeat, 100, 20, 110, 26);

    pnTimeBeat = PlaceTimePanel(p, 315, 70, 90, 27);
    btStartBeat = PlaceButton(p, "Старт", 411, 70);
    QFont bold = btStartBeat->font();
    bold.setBold(true);
    btStartBeat->setFont(bold);
    btStopBeat = PlaceButton(p, "Отменить", 501, 70);
    // Cancelling becomes possible when StartSwingRun has loaded the swing, and FinishSwingRun
    // disables it again.
    btStopBeat->setEnabled(false);
    connect(btStartBeat, &QPushButton::clicked, this, [this] { btStartBeatClick(); });
    connect(btStopBeat, &QPushButton::clicked, this, [this] { btStopBeatClick(); });

    pnPreviewBeat = Place(new QFrame, p, 315, 105, 525, 470);
    static_cast<QFrame*>(pnPreviewBeat)->setFrameShape(QFrame::StyledPanel);
    pnPreviewBeat->installEventFilter(this);

    gbGodZ = PlaceGroup(p, "Годограф сопротивления", kRightColumnX, 5, 330, 440);
    // The panel is 4 pixels larger than the picture, which sits at 2, 2: 2 + 301 + 2 = 305 leaves
    // an even border on all sides.
    pnGod = PlacePicturePanel(gbGodZ, 12, 20, kGodSize + 4, kGodSize + 4);
    pbGod = Place(new GraphPreviewWidget, pnGod, 2, 2, kGodSize, kGodSize);
    const char* const labels[5] = {"R:", "X:", "|Z|:", "φ:", "t:"};
    QLineEdit** edits[5] = {&edRGod, &edXGod, &edModZGod, &edFiZGod, &edTGod};
    for (int k = 0; k < 5; ++k) {
        // Lays the five readouts out three to a row. For k = 2 this gives x = 220, y = 332; for k
        // = 3 it wraps to x = 12, y = 360.
        const int x = 12 + (k % 3) * 104, y = 332 + (k / 3) * 28;
        PlaceLabel(gbGodZ, labels[k], x, y + 2, 26);
        QLineEdit* e = Place(new QLineEdit, gbGodZ, x + 26, y, 74, kEditH);
        // These fields are readouts filled from the cursor position, so they take no input and
        // have no handler.
        e->setEnabled(false);
        e->setAlignment(Qt::AlignRight);
        *edits[k] = e;
    }
    PlaceLabel(gbGodZ, "Погрешность по I:", 12, 390, 136);
    edTolI = Place(new QLineEdit, gbGodZ, 150, 388, 60, kEditH);
    edTolI->setAlignment(Qt::AlignRight);
    PlaceLabel(gbGodZ, "%", 214, 390, 14);
    connect(edTolI, &QLineEdit::editingFinished, this, [this] { edBeatExit(edTolI); });
    PlaceLabel(gbGodZ, "Цвет годографа:", 12, 414, 136);
    pnColorGod = PlaceLabel(gbGodZ, "", 150, 412, 40, 20);
    btColorGod = PlaceButton(gbGodZ, "...", 194, 410, 26, 24);
    connect(btColorGod, &QPushButton::clicked, this, [this] { btColorGodClick(); });
    for (QWidget* w : {static_cast<QWidget*>(p), static_cast<QWidget*>(gbGodZ),
                       static_cast<QWidget*>(gbRegim), static_cast<QWidget*>(pbGod)}) {
        // Without tracking Qt reports mouse moves only while a button is held, and the eventFilter
        // could not notice the cursor passing from the plot to its surroundings.
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }

    pmZoomGod = new QMenu(this);
    // A QActionGroup is exclusive by default, so at most one of the three mouse modes is ticked
    // after a choice.
    auto* modes = new QActionGroup(pmZoomGod);
    auto mode = [&](const char* text, TPlaneMouseMode m) {
        QAction* a = pmZoomGod->addAction(text);
        a->setCheckable(true);
        modes->addAction(a);
        connect(a, &QAction::triggered, this, [this, m] { SetHodographMode(m); });
        return a;
    };
    miZoomRectGod = mode("Масштаб по рамке", kPlaneZoomRect);
    miZoomStepGod = mode("Динамичное масштабирование", kPlaneZoomStep);
    miMoveZonaGod = mode("Перемещение", kPlaneMove);
    miZoomRangeGod = pmZoomGod->addAction("Масштаб по координатах...");
    miZoomPredGod = pmZoomGod->addAction("Предыдущий масштаб");
    pmZoomGod->addSeparator();
    miAutoZoomGod = pmZoomGod->addAction("Автомасштаб");
    miAutoZoomGod->setCheckable(true);
    connect(miZoomRangeGod, &QAction::triggered, this, [this] { miZoomRangeGodClick(); });
    connect(miZoomPredGod, &QAction::triggered, this, [this] { miZoomPredGodClick(); });
    connect(miAutoZoomGod, &QAction::triggered, this, [this] { miAutoZoomGodClick(); });
    // The ticks and enabled states are worked out when the menu opens, because the mode and the
    // scale also change outside it, for example by a double click.
    connect(pmZoomGod, &QMenu::aboutToShow, this, [this] { pmZoomGodPopup(); });
    pbGod->SetPopupMenu(pmZoomGod);

    pageMain->addTab(pageBeat, "Качания");
}

TPoleCreate* TFormBeat::GetActiveGraph() {
    // On this page the active graph is the swing preview, or null without a regime; the other
    // pages are left to the base class.
    if (pageMain->currentWidget() == pageBeat) return SwingRegime ? SwingRegime->Preview : nullptr;
    return TFormImpendance::GetActiveGraph();
}

// ---- showing ---------------------------------------------------------------------------------

void TFormBeat::ShowSwingTimes() {
    if (!SwingRegime) return;
    edTimeBegin->setText(Fixed(SwingRegime->StartTime, 2));
    edTimeRegim->setText(Fixed(SwingRegime->Duration, 2));
    // With automatic duration both times are locked, as the user may not override them.
    edTimeBegin->setEnabled(!SwingRegime->AutoDuration);
    edTimeRegim->setEnabled(!SwingRegime->AutoDuration);
}

void TFormBeat::ShowSwingParams() {
    if (!SwingRegime) return;
    const TDataBeat& b = *SwingRegime;
    {
        // Blocks the buttons' signals while the state is being shown, so filling the page does not
        // count as a change of mode.
        const QSignalBlocker h(rbH), a(rbAH);
        (b.Mode == 1 ? rbH : rbAH)->setChecked(true);
    }
    // Mode 1 is the swing, described by amplitude, time constant and frequency; the other mode is
    // the asynchronous run, described by slip alone. Only the fields of the current mode can be
    // edited.
    edS->setEnabled(b.Mode != 1);
    for (QLineEdit* e : {edAm, edTS, edFS}) e->setEnabled(b.Mode == 1);
    edS->setText(Fixed(b.Slip, 4));
    edAm->setText(Fixed(b.SwingAmplitude, 4));
    edTS->setText(Fixed(b.SwingTimeConstant, 4));
    edFS->setText(Fixed(b.SwingFrequency, 4));
    edTolI->setText(Fixed(b.CurrentTolerance, 2));
    cbAutoTime->setChecked(b.AutoDuration);
    ShowSwingTimes();
    SetPanelColors(pnColorGod, b.Colour);
}

// Used when the regime changes as a whole. Unlike edBeatExit, it also puts the start time back to
// zero.
void TFormBeat::AfterRegimeChange() {
    if (!SwingRegime || !Config) return;
    SwingRegime->Recalculate(*Config);
    // Reset after the recalculation, so a start chosen for a longer regime is not left beyond the
    // end of a shorter one; the times are shown after this for the same reason.
    SwingRegime->StartTime = 0;
    ShowSwingTimes();
    pbGraphS->update();
    PaintHodograph();
}

void TFormBeat::RecalcAndShow() {
    AfterRegimeChange();
}

void TFormBeat::DrawHodograph(Canvas& canvas, int width, int height, bool forReport) {
    if (!ImpedanceData || !Model || !SwingRegime) return;
    TZonaData& z = ImpedanceData->Zones;
    // These flags are written into the shared zone set and stay set after the paint, so other code
    // drawing the same set has to choose its own.
    z.ShowTrajectory = true;
    z.ShowPoints = false;
    TZonaPaintStyle s = PlaneStyle(forReport);
    s.PointColour = ImpedanceData->ColorTestPoint;
    s.SelectedColour = ImpedanceData->ColorSelected;
    s.TrajectoryColour = SwingRegime->Colour;
    // An independent fault has no loop to pick here and is handed to the painter as 0; other fault
    // types pass through unchanged.
    const int32_t faultType = Model->FaultType == kFaultIndependent ? 0 : Model->FaultType;
    z.Paint(canvas, forReport ? TZonaPaintTarget::Metafile : TZonaPaintTarget::Screen, width,
            height, s, faultType, Model->LineAngle, {Model->ZTest.Re, Model->ZTest.Im},
            GetZoneScale());
}

void TFormBeat::PaintHodograph() {
    if (!Hodograph) return;
    // The pointer is renewed even when nothing is painted, so the plane does not keep a zone set
    // that ImpedanceData no longer refers to.
    Hodograph->Zones = ImpedanceData ? &ImpedanceData->Zones : nullptr;
    // The plane of the impedance page shows the same zone set in bounds of its own.
    if (ImpedanceData && SwingRegime && pageMain->currentWidget() == pageBeat) Hodograph->Paint();
}

void TFormBeat::ShowSwingTrip(bool show) {
    // Without a watched contact the panel is left as it is, whichever way show is set.
    if (!SwingRegime || SwingRegime->Contact <= 0) return;
    QString text;
    if (show) {
        const double t = SwingFirstTrip(*SwingRegime);
        // SwingFirstTrip answers -1 when there is no trip; the text then stays empty and the panel
        // is cleared instead of showing -1.
        if (t != -1) text = Fixed(t, 3);
    }
    if (pnTimeContactBeat->text() != text) pnTimeContactBeat->setText(text);
}

void TFormBeat::SyncLocusWindow() {
    if (!ImpedanceData || !SwingRegime || !SwingRegime->Preview) return;
    TZonaData& z = ImpedanceData->Zones;
    // Without a computed locus there is nothing to window, so the old limits stay. Otherwise a
    // preview showing 0.5 to 2 sets TimeFrom to 0.5 and TimeTo to 2.
    if (z.Trajectory.empty()) return;
    z.TimeFrom = SwingRegime->Preview->GetMinX();
    z.TimeTo = SwingRegime->Preview->GetMaxX();
    PaintHodograph();
}

void TFormBeat::ShowHodographCursor(double r, double x) {
    const TPlaneReadout t = PlaneReadout(r, x);
    edRGod->setText(QString::fromStdString(t.R));
    edXGod->setText(QString::fromStdString(t.X));
    edModZGod->setText(QString::fromStdString(t.Z));
    edFiZGod->setText(QString::fromStdString(t.Angle));
    double time = 0;
    // The callback passes only plane coordinates, while the search along the locus works in pixels
    // of the plot, so the pixel position is taken again from the global cursor. When no point is
    // found there, the time field is emptied.
    const QPoint at = pbGod->mapFromGlobal(QCursor::pos());
    if (ImpedanceData &&
        ImpedanceData->Zones.FindTrajectoryTime(at.x(), at.y(), pbGod->height(), time))
        edTGod->setText(Fixed(time, 3));
    else
        edTGod->clear();
    godCursorShown_ = true;
}

void TFormBeat::ClearHodographCursor() {
    // Mouse moves arrive in great numbers; the flag lets the fields be cleared once and the later
    // calls return at once.
    if (!godCursorShown_) return;
    for (QLineEdit* e : {edRGod, edXGod, edModZGod, edFiZGod, edTGod}) e->clear();
    godCursorShown_ = false;
}

bool TFormBeat::eventFilter(QObject* watched, QEvent* event) {
    // A move over the surroundings means the cursor has left the plot. The Leave event below
    // covers an exit onto a widget that is not watched. Nothing is consumed here: the event goes
    // on to the base class either way.
    if (event->type() == QEvent::MouseMove && watched != pbGod &&
        (watched == pageBeat || watched == pnPreviewBeat || watched == gbGodZ ||
         watched == gbRegim))
        ClearHodographCursor();
    if (watched == pbGod && event->type() == QEvent::Leave) ClearHodographCursor();
    return TFormImpendance::eventFilter(watched, event);
}

// ---- handlers --------------------------------------------------------------------------------

void TFormBeat::pageBeatShow() {
    if (!SwingRegime || !ImpedanceData) return;
    TZonaData& z = ImpedanceData->Zones;
    // The impedance page may have left its own view in the shared zone set, so this page's scale
    // and bounds are put back before painting.
    z.AutoScale = SwingRegime->AutoScale;
    z.SetBounds(SwingRegime->Bounds);
    z.SetBounds(SwingRegime->Bounds);
    // ActiveTrips points into the regime itself, so it must be set anew when SwingRegime is
    // switched to another object.
    ActiveTrips = &SwingRegime->Trips;
    ActiveTrips->ClearTrips();
    ShowInputTripTimes(ActiveTrips, false);
    ShowSwingTrip(false);
    if (Config) {
        const QSignalBlocker block(cbContactBeat);
        cbContactBeat->clear();
        // Items are numbered from 1 both in text and in data: the enabled input at index 2 appears
        // as 3 and stores 3. Disabled inputs are not offered.
        for (int k = 0; k < 8; ++k)
            if (Config->BinaryIn[static_cast<size_t>(k)].Enabled)
                cbContactBeat->addItem(QString::number(k + 1), k + 1);
        // findData gives -1 when the stored contact is not among the enabled inputs; the box then
        // shows no selection, and the regime keeps its number.
        cbContactBeat->setCurrentIndex(cbContactBeat->findData(SwingRegime->Contact));
    }
    PaintHodograph();
}

void TFormBeat::edBeatExit(QLineEdit* e) {
    if (!SwingRegime) return;
    TDataBeat& b = *SwingRegime;
    // Stores the validated value and tells whether it differs. editingFinished also fires when
    // focus leaves an untouched field, and such a visit must not cost a recalculation.
    auto take = [](double& field, double v) {
        const bool changed = v != field;
        field = v;
        return changed;
    };
    bool changed = false;
    if (e == edAm)
        changed = take(b.SwingAmplitude,
                       ValidateFloatEditRange(e, 4, "", kSlipLimit, -kSlipLimit, b.SwingAmplitude));
    else if (e == edTS)
        changed = take(b.SwingTimeConstant, ValidateFloatEdit(e, 4, b.SwingTimeConstant));
    else if (e == edFS)
        changed = take(b.SwingFrequency, ValidateFloatEditRange(e, 4, "", DeviceRangeTable.FreqMax,
                                                                0, b.SwingFrequency));
    else if (e == edS)
        changed = take(b.Slip, ValidateFloatEditRange(e, 4, "", kSlipLimit, -kSlipLimit, b.Slip));
    else if (e == edTolI)
        changed = take(b.CurrentTolerance, ValidateFloatEditRange(e, 2, "", kCurrentToleranceMax, 0,
                                                                  b.CurrentTolerance));
    else if (e == edTimeBegin)
        changed = take(
            b.StartTime,
            ValidateFloatEditRange(e, 2, "", std::max(0.0, b.Duration - 0.01), 0, b.StartTime));
    else if (e == edTimeRegim) {
        changed =
            take(b.Duration, ValidateFloatEditRange(e, 2, "", kSwingTimeLimit, 0, b.Duration));
        // The start has to lie before the end. Cutting the duration from 5 to 2 with a start of 3
        // puts the start back to 0, while a start of 1 is kept. The start field holds the same
        // rule from its side: with a duration of 5 its upper limit is 4.99.
        if (b.StartTime >= b.Duration) b.StartTime = 0;
    }
    // Without Config the new value is still stored, but nothing is recalculated or redrawn.
    if (!changed || !Config) return;
    b.Recalculate(*Config);
    ShowSwingTimes();
    pbGraphS->update();
    PaintHodograph();
}

void TFormBeat::rbHClick() {
    // Clicks are ignored until PageReady is set, so a page that is still being prepared cannot
    // alter the regime.
    if (!PageReady || !SwingRegime) return;
    SwingRegime->Mode = 1;
    edS->setEnabled(false);
    for (QLineEdit* e : {edAm, edTS, edFS}) e->setEnabled(true);
    AfterRegimeChange();
}

void TFormBeat::rbAHClick() {
    if (!PageReady || !SwingRegime) return;
    SwingRegime->Mode = 0;
    edS->setEnabled(true);
    for (QLineEdit* e : {edAm, edTS, edFS}) e->setEnabled(false);
    AfterRegimeChange();
}

void TFormBeat::cbAutoTimeClick() {
    if (!SwingRegime) return;
    TDataBeat& b = *SwingRegime;
    b.AutoDuration = cbAutoTime->isChecked();
    edTimeBegin->setEnabled(!b.AutoDuration);
    edTimeRegim->setEnabled(!b.AutoDuration);
    // Switching to automatic recalculates only if it makes a difference: with a duration already
    // equal to GetDuration and a start of 0 nothing is done, while a start of 1 triggers it.
    // Switching back to manual keeps the present times and just unlocks the fields.
    if (b.AutoDuration && PageReady && (b.GetDuration() != b.Duration || b.StartTime != 0))
        AfterRegimeChange();
}

void TFormBeat::edCfgRangeExit(int tag) {
    TFormImpendance::edCfgRangeExit(tag);
    // The flags are read after the base handler has dealt with the edit. Changed transformer
    // ratios count only when Config works in primary values.
    const bool ratios = Config && Config->Primary && RatioChanged;
    if (!(ACRangeChanged || ratios) || !Config || !SwingRegime) return;
    SwingRegime->Recalculate(*Config);
    pbGraphS->update();
}

void TFormBeat::btParamClick() {
    if (!SwingRegime || !SwingParamsDialog) return;
    // The callback lets the dialog show its changes on this page while it is still open. The
    // result is not looked at: the recalculation below follows a cancel too, and it sets the start
    // time to 0.
    SwingParamsDialog(*SwingRegime, [this] { RecalcAndShow(); });
    RecalcAndShow();
}

void TFormBeat::btColorGodClick() {
    if (!SwingRegime || !PickLocusColour) return;
    const std::optional<TColor> c = PickLocusColour(SwingRegime->Colour);
    if (!c) return;
    SwingRegime->Colour = *c;
    SetPanelColors(pnColorGod, *c);
    PaintHodograph();
}

void TFormBeat::cbContactBeatChange() {
    if (!SwingRegime) return;
    const QVariant v = cbContactBeat->currentData();
    // No selection gives 0, which ShowSwingTrip takes as no watched contact.
    SwingRegime->Contact = v.isValid() ? v.toInt() : 0;
}

// ---- the hodograph's popup -------------------------------------------------------------------

void TFormBeat::SetHodographMode(TPlaneMouseMode mode) {
    if (Hodograph) Hodograph->SetMode(mode);
}

void TFormBeat::pmZoomGodPopup() {
    if (!ImpedanceData) return;
    const bool autoScale = ImpedanceData->Zones.AutoScale;
    miAutoZoomGod->setChecked(autoScale);
    // Manual zooming makes no sense while the scale is automatic, so those items stay disabled
    // until it is switched off.
    for (QAction* a : {miZoomRectGod, miZoomStepGod, miMoveZonaGod, miZoomRangeGod, miZoomPredGod})
        a->setEnabled(!autoScale);
    const TPlaneMouseMode mode = Hodograph ? Hodograph->MouseMode : kPlaneNone;
    miZoomRectGod->setChecked(mode == kPlaneZoomRect);
    miZoomStepGod->setChecked(mode == kPlaneZoomStep);
    miMoveZonaGod->setChecked(mode == kPlaneMove);
}

void TFormBeat::miZoomRangeGodClick() {
    if (!ImpedanceData || !SwingRegime || !RangeDialog) return;
    // The dialog works on a copy, so anything but OK leaves the zone set untouched.
    TDrawBounds range = ImpedanceData->Zones.Bounds;
    if (RangeDialog({"Rmin", "Rmax", "Xmin", "Xmax", "Ом", "Ом"}, true, range) != mrOk) return;
    ImpedanceData->Zones.SetBounds(range);
    SwingRegime->Bounds = ImpedanceData->Zones.Bounds;
    PaintHodograph();
}

void TFormBeat::miZoomPredGodClick() {
    if (!ImpedanceData || !SwingRegime) return;
    TZonaData& z = ImpedanceData->Zones;
    z.SetBounds(z.PrevBounds);
    SwingRegime->Bounds = z.Bounds;
    PaintHodograph();
}

void TFormBeat::miAutoZoomGodClick() {
    if (!ImpedanceData || !SwingRegime) return;
    TZonaData& z = ImpedanceData->Zones;
    z.AutoScale = !z.AutoScale;
    if (z.AutoScale) SetHodographMode(kPlaneNone);
    PaintHodograph();
    // Copied after the repaint, so the regime receives the bounds as the paint left them.
    SwingRegime->AutoScale = z.AutoScale;
    SwingRegime->Bounds = z.Bounds;
}

// ---- the run ---------------------------------------------------------------------------------

void TFormBeat::EnableSwingBoxes(bool enabled) {
    for (QWidget* w : {static_cast<QWidget*>(btParam), static_cast<QWidget*>(gbRegim),
                       static_cast<QWidget*>(gbGodZ), static_cast<QWidget*>(gbTimeBeat),
                       static_cast<QWidget*>(gbContactBeat), pnPreviewBeat})
        w->setEnabled(enabled);
    // The zoom menu is detached for the run along with the disabled boxes, and attached again
    // afterwards.
    pbGod->SetPopupMenu(enabled ? pmZoomGod : nullptr);
}

// The caption is the state of the button. The start caption checks the regime and begins the run,
// the launch caption plays the loaded swing, and any other one, such as stop, ends the run. A
// caption set elsewhere must therefore use the same constants.
void TFormBeat::btStartBeatClick() {
    if (!SwingRegime) return;
    const QString caption = btStartBeat->text();
    if (caption == kLaunchCaption) {
        if (EndIfRegimeGone()) return;
        SetButtonText(btStartBeat, kStopCaption, true);
        LaunchPoint(CmdLaunchPlayback, &SwingRegime->Trips);
        return;
    }
    if (caption == kStartCaption) {
        // Slip matters only outside mode 1; the focus goes to the field that has to be filled.
        if (SwingRegime->Mode != 1 && SwingRegime->Slip == 0) {
            ShowWarning(kNoSlipText);
            edS->setFocus();
            return;
        }
        if (SwingRegime->Times.empty()) {
            ShowWarning(kNoSignalSetText);
            return;
        }
        // Both callbacks are set before StartRun, since it is the run that calls them.
        RunStartEvent = [this] { StartSwingRun(); };
        RunEndEvent = [this](bool keep) { FinishSwingRun(keep); };
        StartRun(kRunSwing);
        return;
    }
    StopRunByUser(false);
}

void TFormBeat::btStopBeatClick() {
    bool finished = false;
    if (ConfirmStop(finished)) StopRunByUser(finished);
}

void TFormBeat::StartSwingRun() {
    TDataModuleCom* link = DataModuleCom;
    if (!SwingRegime || !Config || !link) {
        // The run has already been started by the time this is called, so it has to be ended and
        // not merely left.
        StopRun(false);
        return;
    }
    RunButton = btStartBeat;
    RunTimePanel = pnTimeBeat;
    RunRegime = SwingRegime;
    EnableSwingBoxes(false);
    SwingRegime->Trips.ClearTrips();
    ShowInputTripTimes(&SwingRegime->Trips, false);
    pnTimeContactBeat->clear();
    link->ShowMultimeterText("");
    link->ShowAnalogInputText(0, 0, "");
    link->ShowAngleText(0, 0, "");
    {
        BusyCursor busy;
        // Recomputes the regime's samples at the device's sampling period for sending. They
        // replace the ones made for the preview, which FinishSwingRun computes again.
        SwingRegime->CalcWaveforms(SwingRegime->Times, SwingRegime->Values, SwingRegime->Duration,
                                   0, DeviceSamplePeriod);
    }
    // The window takes no input while the waveform is being sent, so the regime cannot be edited
    // under the transfer.
    setEnabled(false);
    ShowDownloadProgress();
    // Cleared before sending, so an abort left from an earlier download is not taken for one of
    // this transfer.
    link->DownloadAborted = false;
    const bool sent = SwingRegime->SendWaveform(*Config);
    setEnabled(true);
    activateWindow();
    CloseDownloadProgress();
    // Cleared a second time, so trips noted during the download do not mix with those of the
    // playback.
    SwingRegime->Trips.ClearTrips();
    ShowInputTripTimes(&SwingRegime->Trips, false);
    if (sent && !link->DownloadAborted) NoteRegimeLoaded();
    AwaitLoadCheck(kRunSwing);
    // Stopped meanwhile, or the test set switched off and on since it took the swing.
    if (RunKind != kRunSwing || EndIfRegimeGone()) return;
    // Three things must agree: the sending succeeded, nobody aborted it, and the test set itself
    // reports a loaded swing. If one is missing, the launch is not offered.
    if (!sent || link->DownloadAborted || link->OutputKind != kSwingLoaded) {
        // The run stops first. A cut download left the link lost, one spoiled twice is said as
        // the line's; the user's Cancel is neither.
        const std::string what = CutRunText();
        StopRun(false);
        ShowDownloadFailed(link, what);
        return;
    }
    btStopBeat->setEnabled(true);
    // This arms the second click: with the launch caption btStartBeatClick starts playback. While
    // a GPS start is pending, the caption differs and a click stops the run instead.
    SetButtonText(btStartBeat, link->GpsStartPending ? kGpsCaption : kLaunchCaption, false);
}

void TFormBeat::FinishSwingRun(bool keep) {
    btStopBeat->setEnabled(false);
    SetButtonText(btStartBeat, kStartCaption, false);
    if (SwingRegime) {
        BusyCursor busy;
        // Brings back the coarser or finer preview step in place of the device samples; the start
        // button and the boxes are restored even if the regime is gone.
        SwingRegime->CalcWaveforms(SwingRegime->Times, SwingRegime->Values, SwingRegime->Duration,
                                   0, PreviewSampleStep);
    }
    EnableSwingBoxes(true);
    ShowSwingTrip(true);
    // A result is filed only for a run worth keeping and with result saving switched on. It is
    // built from the trips of this run, which the next start clears.
    if (keep && Settings.AddResult && DataResult && Config && SwingRegime) {
        BusyCursor busy;
        SwingRegime->FillResult(*DataResult, *Config, &SwingRegime->Trips);
    }
}

// ---- protocol --------------------------------------------------------------------------------

void TFormBeat::AddReport(TReportComment comment, const std::string& title, TReportPages& reports) {
    if (!SwingRegime || !Config) return;
    // The locus is passed as a routine, so the report draws it at its own size, with the metafile
    // target and the report style that forReport selects.
    AddSwingReport(
        *SwingRegime, *Config, SwingRegime->Preview,
        [this](Canvas& c, int w, int h) { DrawHodograph(c, w, h, true); }, title, comment, reports);
}
