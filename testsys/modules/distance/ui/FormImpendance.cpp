/*
 * Builds the impedance plane page and keeps its fields, point table and painted plane in step with
 * the fault model and the zone data. Input from edits, spin buttons, table rows, menus and mouse
 * picks is first stored in Model, ImpedanceData or Config; the fields are then shown again from
 * there and PaintPlane redraws. Vectors are computed by the diagram's CalcVectors, so a handler
 * that needs them changes the model before it calls Recalculate. Points belong to lists in
 * ImpedanceData, and CurrentList says which list the table and the plane show. The zone set is
 * shared with the swing page, so this page keeps its own bounds and scale flag in ImpedanceData
 * and puts them back when it is shown.
 */
#include "testsys/modules/distance/ui/FormImpendance.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <cmath>
#include <cstdlib>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "platform/MessageService.h"
#include "testsys/modules/distance/DataAutoZones.h"
#include "testsys/modules/distance/ImpedanceTest.h"
#include "testsys/modules/distance/ParamDyst.h"
#include "testsys/modules/distance/VectDiagramDyst.h"
#include "testsys/modules/distance/ui/FormAutoZones.h"
#include "testsys/modules/distance/ui/ImpedanceDialogs.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/report/ReportMetafile.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/PageRules.h"
#include "testsys/testwin/ui/FormRangeIZ.h"
#include "testsys/testwin/ui/GraphPreviewWidget.h"
#include "testsys/testwin/ui/PageWidgets.h"
#include "testsys/testwin/ui/SpinButton.h"

namespace {

constexpr int kEditH = 22;
// Side of the square drawing area in pixels. The panel around it is 4 pixels larger and the area
// sits at 2, 2, which leaves a margin of 2 pixels on each side.
constexpr int kPlaneSize = 401;

QString Fixed(double x, int digits) {
    return QString::fromStdString(FormatFixed(x, digits));
}

/// The icon of a result cell: a green tick for a passed point, a red cross otherwise.
QIcon ResultIcon(bool passed) {
    QPixmap pix(14, 14);
    // A new pixmap has undefined content, so it is filled first; being transparent, it lets the
    // white cell background from FillPointGrid show around the mark.
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(passed ? QColor(0, 150, 0) : QColor(220, 0, 0), 2.2);
    p.setPen(pen);
    if (passed) {
        p.drawLine(2, 7, 6, 11);
        p.drawLine(6, 11, 12, 2);
    } else {
        p.drawLine(3, 3, 11, 11);
        p.drawLine(11, 3, 3, 11);
    }
    return QIcon(pix);
}

}  // namespace

// The page has to be built first, because the plane is constructed on pboxImpendanceArea, which
// BuildImpendancePage creates. The plane reports mouse actions through callbacks, and it gets its
// zone set later, in PaintPlane.
TFormImpendance::TFormImpendance(QWidget* parent) : TFormModel(parent) {
    BuildImpendancePage();
    Plane = std::make_unique<TZonePlane>(pboxImpendanceArea, nullptr);
    Plane->OnDraw = [this](Canvas& c, int w, int h) { DrawPlane(c, w, h, false); };
    Plane->OnPick = [this](double r, double x, bool dbl) { PlanePicked(r, x, dbl); };
    Plane->OnDeleteAt = [this](int x, int y) { PlaneDeleteAt(x, y); };
    // The zone set holds the live bounds, while ImpedanceData->Bounds is this page's stored copy.
    // Without the copy here, a zoom made with the mouse would be lost the next time
    // pageImpendanceShow restores the bounds.
    Plane->OnBoundsChanged = [this] {
        if (ImpedanceData) ImpedanceData->Bounds = ImpedanceData->Zones.Bounds;
    };
    // Returns to automatic scaling. The flag goes to both the zone set and the stored copy, and
    // the mouse goes back to picking because the zoom and move modes are disabled under auto
    // scale. The bounds are copied after the paint, so the copy holds what the paint has left in
    // the zone set.
    Plane->OnDoubleClick = [this] {
        if (!ImpedanceData) return;
        ImpedanceData->Zones.AutoScale = true;
        ImpedanceData->AutoScale = true;
        SetPlaneMode(kPlanePick);
        PaintPlane();
        ImpedanceData->Bounds = ImpedanceData->Zones.Bounds;
    };
    Plane->OnCursor = [this](double r, double x) { ShowPlaneCursor(r, x); };
    pboxImpendanceArea->SetBoxCursor(PlaneCursor(kPlanePick));

    // The dialogs are reached through function members, so the handlers depend only on a result
    // code and on the values passed by reference. The handlers test the member for being empty
    // before they call it.
    TestPointDialog = [this](TComplex& z, double r, double x, double m, double a) {
        return ExecuteTestPointDialog(z, r, x, m, a, this);
    };
    CopyPointsDialog = [this](int32_t& source, int32_t& type) {
        return ExecuteCopyPointsDialog(source, type, this);
    };
    RangeDialog = [this](const TRangeDialogTexts& t, bool equal, TDrawBounds& range) {
        return ExecuteRangeDialog(t, equal, range, this);
    };
    AutoZonesDialog = [this](TDataAutoZones& zones) {
        // Without a configuration there is nothing to pass to the dialog, so the call answers as
        // if the user had cancelled.
        return Config ? ExecuteAutoZonesDialog(zones, *Config, this) : int(mrCancel);
    };
}

// Picks the colours and grid of the plane from the report settings or from the screen's graph
// settings. The colours of test points, the selected point and the trajectory are not set here;
// DrawPlane adds them.
TZonaPaintStyle TFormImpendance::PlaneStyle(bool forReport) {
    const TConfigGraph& g = Settings.StoredConfigGraph;
    TZonaPaintStyle s;
    if (forReport) {
        s.BackgroundColour = Settings.ReportBackgroundColor;
        s.AxisColour = Settings.ReportAxesColor;
        s.TextColour = Settings.ReportTextColor;
        s.GridColour = Settings.ReportGridColor;
        s.GridStyle = Settings.ReportGridStyle;
        s.ShowGrid = Settings.ReportGridVisible;
    } else {
        s.BackgroundColour = g.BackgroundColor;
        s.AxisColour = g.AxesColor;
        s.TextColour = g.TextColor;
        s.GridColour = g.GridColor;
        s.GridStyle = g.GridStyle;
        s.ShowGrid = g.GridVisible;
    }
    return s;
}

TFormImpendance::~TFormImpendance() {
    // The plane works on pboxImpendanceArea, a child widget that the Qt base destructor deletes.
    // Releasing the plane here ends its use of the widget while the widget still exists.
    Plane.reset();
}

// The result is null when there is no diagram or when it is of another type, so callers test it
// before calling CalcVectors.
TVectDiagramDyst* TFormImpendance::DystDiagram() const {
    return dynamic_cast<TVectDiagramDyst*>(VectDiagram);
}

// ---- the page --------------------------------------------------------------------------------

void TFormImpendance::BuildImpendancePage() {
    // The page starts without a parent; addTab at the end of this method hands it to pageMain,
    // which then owns it together with the controls placed on it.
    pageImpendance = new QWidget;
    QWidget* p = pageImpendance;

    const TFixedParamControls fixed = BuildFixedParamGroup(
        p, 5, 5, 98, 66, [this] { cbTypFixedChange(); }, [this] { edModFixedExit(); });
    gbFixed = fixed.Group;
    cbTypFixed = fixed.Kind;
    edModFixed = fixed.Set;
    uFixParam = fixed.Unit;
    edModRealFixed = fixed.Real;
    uFixParamReal = fixed.RealUnit;

    gbTypKZ = PlaceGroup(p, "Вид повреждения", 5, 106, 250, 50);
    cbTypKZ = Place(new QComboBox, gbTypKZ, 8, 20, 234, kEditH);
    for (const char* item : kImpedanceFaultItems) cbTypKZ->addItem(item);
    // The activated signal comes only from a user's choice, so setting the index from code, as
    // ShowFaultType does, does not run the handler again. The other combos of this page are wired
    // the same way.
    connect(cbTypKZ, &QComboBox::activated, this, [this](int) { cbTypKZChange(); });

    gbTypControl = PlaceGroup(p, "Проверка", 5, 159, 250, 50);
    cbTypControl = Place(new QComboBox, gbTypControl, 8, 20, 234, kEditH);
    cbTypControl->addItem("Одной точки");
    cbTypControl->addItem("Множества точек");
    connect(cbTypControl, &QComboBox::activated, this, [this](int) { cbTypControlChange(); });

    gbContact = PlaceGroup(p, "Контакт", 5, 212, 250, 50);
    cbBinarTrip = Place(new QComboBox, gbContact, 8, 20, 100, kEditH);
    connect(cbBinarTrip, &QComboBox::activated, this, [this](int) { cbBinarTripChange(); });

    gbZ = PlaceGroup(p, "Точка тестирования", 265, 5, 290, 110);
    BuildTestPointRows(
        gbZ, 40, {&edR, &edX, &edMZ, &edFZ}, {&sbR, &sbX, &sbMZ, &sbAZ},
        [this](QLineEdit* e) { edZExit(e); }, [this](int k, bool up) { sbZClick(k, up); });

    gbZonaTrip = PlaceGroup(p, "Зона срабатывания", 265, 120, 290, 105);
    PlaceLabel(gbZonaTrip, "Ожидаемая:", 8, 44, 80);
    PlaceLabel(gbZonaTrip, "Реальная:", 8, 72, 80);
    PlaceLabel(gbZonaTrip, "Уставка:", 92, 22, 90);
    PlaceLabel(gbZonaTrip, "Срабатывание:", 188, 22, 96);
    edZonaTrip = Place(new QLineEdit, gbZonaTrip, 92, 42, 90, kEditH);
    edTimeTrip = Place(new QLineEdit, gbZonaTrip, 188, 42, 90, kEditH);
    edRealZonaTrip = Place(new QLineEdit, gbZonaTrip, 92, 70, 90, kEditH);
    edTimeTripReal = Place(new QLineEdit, gbZonaTrip, 188, 70, 90, kEditH);
    for (QLineEdit* e : {edZonaTrip, edTimeTrip, edRealZonaTrip, edTimeTripReal})
        e->setEnabled(false);

    // This group takes the same corner as gbZonaTrip, so just one of the two may be visible. It is
    // hidden at the end of its setup, and cbTypControlChange swaps them.
    gbParam = PlaceGroup(p, "Множество точек тестирования", 265, 120, 580, 205);
    sgParam = Place(new QTableWidget, gbParam, 8, 18, 564, 148);
    sgParam->verticalHeader()->hide();
    sgParam->verticalHeader()->setDefaultSectionSize(18);
    sgParam->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgParam->setSelectionMode(QAbstractItemView::SingleSelection);
    sgParam->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgParam->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Moving to another row makes that row's point the test point. Code that refills the table
    // must block the table's signals, or it would change the model through this connection.
    connect(sgParam, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { sgParamSelectCell(row); });
    int bx = 8;
    // Pairs the address of each button member with its caption, so the loop can create the button
    // and store it in the member.
    for (auto [button, text] : {std::pair{&btAdd, "Добавить"},
                                {&btEdit, "Изменить..."},
                                {&btCopyPoints, "Копия из..."},
                                {&btDelete, "Удалить"},
                                {&btDeleteAll, "Удалить все"}}) {
        *button = PlaceButton(gbParam, text, bx, 172, 106, 25);
        // A step of 112 is the button width of 106 plus a gap of 6. The fifth button starts at 8 +
        // 4 * 112 = 456 and ends at 562, inside the table's right edge at 572.
        bx += 112;
    }
    connect(btAdd, &QPushButton::clicked, this, [this] { btAddClick(); });
    connect(btEdit, &QPushButton::clicked, this, [this] { btEditClick(); });
    connect(btCopyPoints, &QPushButton::clicked, this, [this] { btCopyPointsClick(); });
    connect(btDelete, &QPushButton::clicked, this, [this] { btDeleteClick(); });
    connect(btDeleteAll, &QPushButton::clicked, this, [this] { btDeleteAllClick(); });
    gbParam->hide();

    gbSelectZona = PlaceGroup(p, "Зоны срабатывания", 565, 5, 280, 52);
    btBuild = PlaceButton(gbSelectZona, "Построение / Выбор ...", 8, 19, 190, 25);
    btAutoBuild = PlaceButton(gbSelectZona, "...", 204, 19, 60, 25);
    btAutoBuild->hide();
    connect(btBuild, &QPushButton::clicked, this, [this] { btBuildClick(); });
    connect(btAutoBuild, &QPushButton::clicked, this, [this] { btAutoBuildClick(); });

    PlaceLabel(p, "T max:", 568, 72, 44);
    edTmax = Place(new QLineEdit, p, 614, 70, 60, kEditH);
    PlaceLabel(p, "с", 678, 72, 10);
    PlaceLabel(p, "Т паузы:", 700, 72, 56);
    edTpause = Place(new QLineEdit, p, 758, 70, 60, kEditH);
    PlaceLabel(p, "с", 822, 72, 10);
    // Both times start disabled, as the page begins with the check of one point;
    // cbTypControlChange enables them for the check of a point set.
    for (QLineEdit* e : {edTmax, edTpause}) {
        e->setAlignment(Qt::AlignRight);
        e->setEnabled(false);
        connect(e, &QLineEdit::editingFinished, this, [this, e] { edTExit(e); });
    }

    pnTimeImp = PlaceTimePanel(p, 5, 333, 90, 27);
    btStartImp = PlaceButton(p, "Старт", 101, 333);
    QFont bold = btStartImp->font();
    bold.setBold(true);
    btStartImp->setFont(bold);
    btStopVDI = PlaceButton(p, "Отменить", 191, 333);
    btStopVDI->setEnabled(false);
    btRegimsImp = PlaceButton(p, "Режим", 281, 333);
    connect(btStartImp, &QPushButton::clicked, this, [this] { btStartImpClick(); });
    connect(btStopVDI, &QPushButton::clicked, this, [this] { btStopVDIClick(); });
    connect(btRegimsImp, &QPushButton::clicked, this, [this] { btRegimsImpClick(); });

    gbZona = PlaceGroup(p, "Импедансная плоскость", kRightColumnX, 5, 425, 492);
    pnZona = PlacePicturePanel(gbZona, 10, 20, kPlaneSize + 4, kPlaneSize + 4);
    pboxImpendanceArea = Place(new GraphPreviewWidget, pnZona, 2, 2, kPlaneSize, kPlaneSize);
    // Needed to learn when the mouse leaves the plane: eventFilter then clears the cursor fields
    // below it.
    pboxImpendanceArea->installEventFilter(this);
    const char* const cLabels[4] = {"R:", "X:", "|Z|:", "φ:"};
    // The order has to match the labels above and the fields filled in ShowPlaneCursor: R, X,
    // magnitude, angle.
    QLineEdit** cEdits[4] = {&edRCr, &edXCr, &edMZCr, &edAZCr};
    for (int k = 0; k < 4; ++k) {
        // The columns start at 10, 112, 214 and 316. The last edit ends at 316 + 24 + 74 = 414,
        // within the group's width of 425.
        const int x = 10 + k * 102;
        PlaceLabel(gbZona, cLabels[k], x, 436, 24);
        QLineEdit* e = Place(new QLineEdit, gbZona, x + 24, 434, 74, kEditH);
        e->setEnabled(false);
        e->setAlignment(Qt::AlignRight);
        *cEdits[k] = e;
    }
    // Must come after the plane widget and the point table are created, because the menu is
    // attached to the first and the column menu to the header of the second.
    BuildPlanePopup();

    pageMain->addTab(pageImpendance, "Импедансная плоскость");
}

// Creates one fixed-parameter group on the given page and returns its controls, so the caller
// stores them in members of its own. The vertical place editY is relative to the group. Callbacks
// tell the caller about a new kind and a finished edit; the group itself stores nothing in the
// model.
TFormImpendance::TFixedParamControls TFormImpendance::BuildFixedParamGroup(
    QWidget* page, int x, int y, int height, int editY, const std::function<void()>& onKind,
    const std::function<void()>& onExit) {
    TFixedParamControls c;
    c.Group = PlaceGroup(page, "Фиксированный параметр", x, y, 250, height);
    c.Kind = Place(new QComboBox, c.Group, 8, 20, 234, kEditH);
    // The index of an item is stored as Model->FixedKind and read back by ShowFixedParamIn, so the
    // order of the items must stay in line with those values.
    for (const char* item : {"Ток", "Напряжение", "Z системы"}) c.Kind->addItem(item);
    // The lambda keeps a copy of the callback. The parameter is a reference to a temporary made by
    // the caller, which is gone long before the user touches the combo.
    connect(c.Kind, &QComboBox::activated, this, [onKind](int) { onKind(); });
    c.SetTitle = PlaceLabel(c.Group, "Заданный", 8, 48, 110);
    c.RealTitle = PlaceLabel(c.Group, "Реальный", 128, 48, 110);
    c.Set = Place(new QLineEdit, c.Group, 8, editY, 80, kEditH);
    c.Unit = PlaceLabel(c.Group, "А", 92, editY + 2, 26);
    c.Real = Place(new QLineEdit, c.Group, 128, editY, 80, kEditH);
    c.Real->setEnabled(false);
    c.RealUnit = PlaceLabel(c.Group, "А", 212, editY + 2, 26);
    for (QLineEdit* e : {c.Set, c.Real}) e->setAlignment(Qt::AlignRight);
    connect(c.Set, &QLineEdit::editingFinished, this, [onExit] { onExit(); });
    return c;
}

// Lays out the four views of one impedance in two columns and two rows, and writes the created
// controls to the addresses given. The index order R, X, magnitude, angle is a contract: it orders
// both arrays and is the number that onSpin receives and StepTestPoint interprets.
void TFormImpendance::BuildTestPointRows(QGroupBox* group, int rowStep,
                                         const std::array<QLineEdit**, 4>& edits,
                                         const std::array<TSpinButton**, 4>& spins,
                                         const std::function<void(QLineEdit*)>& onExit,
                                         const std::function<void(int, bool)>& onSpin) {
    const char* const labels[4] = {"R:", "X:", "|Z|:", "φ:"};
    const char* const units[4] = {"Ом", "Ом", "Ом", "°"};
    for (int k = 0; k < 4; ++k) {
        // Even indexes go to the left column and odd ones to the right, and every second index
        // starts a new row. With rowStep 40 the angle, k = 3, lands at x = 148 and y = 24 + 1 * 40
        // = 64.
        const int x = k % 2 == 0 ? 8 : 148, y = 24 + (k / 2) * rowStep;
        PlaceLabel(group, labels[k], x, y + 2, 28);
        QLineEdit* e = Place(new QLineEdit, group, x + 28, y, 70, kEditH);
        e->setAlignment(Qt::AlignRight);
        *edits[static_cast<size_t>(k)] = e;
        TSpinButton* s = Place(new TSpinButton, group, x + 99, y - 1, 16, 24);
        *spins[static_cast<size_t>(k)] = s;
        PlaceLabel(group, units[k], x + 117, y + 2, 22);
        connect(e, &QLineEdit::editingFinished, this, [onExit, e] { onExit(e); });
        connect(s, &TSpinButton::upClick, this, [onSpin, k] { onSpin(k, true); });
        connect(s, &TSpinButton::downClick, this, [onSpin, k] { onSpin(k, false); });
    }
}

// Creates the plane's context menu and the column menu of the point table. The mouse modes and the
// coordinate modes each form an exclusive group. The check marks are not kept in step at every
// change; they are set from the data just before a menu opens.
void TFormImpendance::BuildPlanePopup() {
    pmZona = new QMenu(this);
    auto* modes = new QActionGroup(pmZona);
    // Adds one entry of the mouse-mode group. The mode is captured by value, as the action
    // outlives this call.
    auto mode = [&](const char* text, TPlaneMouseMode m) {
        QAction* a = pmZona->addAction(text);
        a->setCheckable(true);
        modes->addAction(a);
        connect(a, &QAction::triggered, this, [this, m] { SetPlaneMode(m); });
        return a;
    };
    miPointKZ = mode("Выбор точки тестирования", kPlanePick);
    miDelPointKZ = mode("Удаление точки тестирования", kPlaneDelete);
    pmZona->addSeparator();
    miZoomRect = mode("Масштаб по рамке", kPlaneZoomRect);
    miZoomStep = mode("Динамичное масштабирование", kPlaneZoomStep);
    miMoveZona = mode("Перемещение", kPlaneMove);
    miZoomRange = pmZona->addAction("Масштаб по координатах...");
    miZoomPred = pmZona->addAction("Предыдущий масштаб");
    pmZona->addSeparator();
    miDelAllPointKZ = pmZona->addAction("Удаление всех точек");
    miAutoZoom = pmZona->addAction("Автомасштаб");
    miAutoZoom->setCheckable(true);
    pmZona->addSeparator();
    miCoord = pmZona->addMenu("Отображение координат");
    auto* coords = new QActionGroup(miCoord);
    // The position of a text is stored as CoordDisplay and handed to the vector diagram as its
    // DisplayMode, so reordering these texts would change what each entry shows.
    const char* const coordTexts[4] = {"Без отображения", "Фазные U, I", "Линейные U, I",
                                       "U1,U2,U0, I1,I2,I0"};
    for (int k = 0; k < 4; ++k) {
        miCoordMode[k] = miCoord->addAction(coordTexts[k]);
        miCoordMode[k]->setCheckable(true);
        coords->addAction(miCoordMode[k]);
        connect(miCoordMode[k], &QAction::triggered, this, [this, k] { SetCoordDisplay(k); });
    }
    miCoord->addSeparator();
    miPQS = miCoord->addAction("P,Q, S");
    miPQS->setCheckable(true);
    connect(miPQS, &QAction::triggered, this, [this] { PQSClick(); });
    connect(miZoomRange, &QAction::triggered, this, [this] { miZoomRangeClick(); });
    connect(miZoomPred, &QAction::triggered, this, [this] { miZoomPredClick(); });
    connect(miDelAllPointKZ, &QAction::triggered, this, [this] { miDelAllPointKZClick(); });
    connect(miAutoZoom, &QAction::triggered, this, [this] { miAutoZoomClick(); });
    connect(pmZona, &QMenu::aboutToShow, this, [this] { pmZonaPopup(); });
    pboxImpendanceArea->SetPopupMenu(pmZona);

    pmVisibleColTable = new QMenu(this);
    // The first two texts are empty because those columns get no menu entry: the loop starts at 2,
    // and ToggleGridColumn refuses lower numbers.
    const char* const columnTexts[kPointGridColumns] = {"",
                                                        "",
                                                        "R, Ом",
                                                        "X, Ом",
                                                        "| Z |, Ом",
                                                        "Phi Z, °",
                                                        "Ожидаемая зона",
                                                        "Реальная зона",
                                                        "T уст, сек",
                                                        "T с.р, сек",
                                                        "Фиксированный параметр"};
    for (size_t c = 2; c < kPointGridColumns; ++c) {
        miColumn[c] = pmVisibleColTable->addAction(columnTexts[c]);
        miColumn[c]->setCheckable(true);
        connect(miColumn[c], &QAction::triggered, this, [this, c] { ToggleGridColumn(int(c)); });
    }
    // The actions change the flags in ImpedanceData, which may also belong to another object by
    // now, so the check marks are read from there each time the menu opens.
    connect(sgParam->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) {
                if (ImpedanceData)
                    for (size_t c = 2; c < kPointGridColumns; ++c)
                        miColumn[c]->setChecked(ImpedanceData->GridColumns[c]);
                pmVisibleColTable->popup(sgParam->horizontalHeader()->mapToGlobal(at));
            });
}

// ---- showing ---------------------------------------------------------------------------------

void TFormImpendance::ShowTestPoint() {
    ShowTestPointIn({edR, edX, edMZ, edFZ});
}

// Shows the test point in the given set of edits, in both rectangular and polar form. Only Re and
// Im are stored in the model; magnitude and angle are derived here, so R 3 and X 4 show as 5 and
// about 53.13 degrees.
void TFormImpendance::ShowTestPointIn(const TTestPointEdits& edits) {
    if (!Model) return;
    const TComplex& z = Model->ZTest;
    const double m = CalcComplexMagnitude(z);
    // This magnitude is a marker and not a measurable impedance, so it is compared exactly and all
    // four fields show a letter in place of numbers.
    if (m == kNoTestPoint) {
        for (QLineEdit* e : {edits.R, edits.X, edits.MZ, edits.FZ}) e->setText("H");
        return;
    }
    edits.R->setText(Fixed(z.Re, 3));
    edits.X->setText(Fixed(z.Im, 3));
    edits.MZ->setText(Fixed(m, 3));
    edits.FZ->setText(Fixed(CalcComplexAngle(z), 3));
}

// Factor between the units of the zones and those of the configuration, used for both the search
// and the painting so that they agree. It is 1 while there is no configuration or no zone data.
double TFormImpendance::GetZoneScale() const {
    if (!Config || !ImpedanceData) return 1;
    return ZoneScale(*Config, ImpedanceData->ZonesPrimary);
}

// Looks up the zones around the test point and shows the first one found. The search depends on
// the fault type, the line angle, the zone scale and the point itself, so this has to be called
// after a change to one of them. ExpectedZone2 is filled by the same search but not shown here.
void TFormImpendance::ShowExpectedZone() {
    if (!Model || !ImpedanceData) return;
    ImpedanceData->Zones.FindZoneForPoint(Model->FaultType, GetZoneScale(), Model->LineAngle,
                                          Model->ZTest.Re, Model->ZTest.Im, ExpectedZone1,
                                          ExpectedZone2);
    edZonaTrip->setText(QString::fromStdString(ExpectedZone1.Name));
    // A trip time of -1 stands for no time, and the field is then left empty instead of showing
    // the number.
    edTimeTrip->setText(ExpectedZone1.TripTime == -1 ? QString()
                                                     : Fixed(ExpectedZone1.TripTime, 3));
}

void TFormImpendance::ShowFixedParam() {
    ShowFixedParamIn(cbTypFixed, edModFixed, edModRealFixed);
}

// Shows the parameter that is held fixed in the fault model: on the left the value asked for, on
// the right the value from the model's calculation. Current is shown with three decimals and
// voltage with two, the set current and voltage fields being editable.
void TFormImpendance::ShowFixedParamIn(QComboBox* kind, QLineEdit* set, QLineEdit* real) {
    if (!Model) return;
    const QSignalBlocker block(kind);
    kind->setCurrentIndex(std::clamp(Model->FixedKind, 0, 2));
    set->setEnabled(true);
    switch (Model->FixedKind) {
        case kFixedCurrent:
            set->setText(Fixed(Model->SetCurrent, 3));
            real->setText(Fixed(Model->RealCurrent, 3));
            break;
        case kFixedVoltage:
            set->setText(Fixed(Model->SetVoltage, 2));
            real->setText(Fixed(Model->RealVoltage, 2));
            break;
        default:
            // For the remaining kind the field displays the magnitude of ZS and is locked. There
            // is no separate real value, so the right field is emptied.
            set->setEnabled(false);
            set->setText(Fixed(CalcComplexMagnitude(Model->ZS), 3));
            real->clear();
            break;
    }
}

void TFormImpendance::ShowFixedParamUnits() {
    ShowFixedParamUnitsIn(uFixParam, uFixParamReal);
}

// Current and voltage are labelled in kilo-units when the configuration works in primary values
// and in plain units otherwise. Impedance is in ohms either way.
void TFormImpendance::ShowFixedParamUnitsIn(QLabel* unit, QLabel* realUnit) {
    if (!Model) return;
    const bool primary = Config && Config->Primary;
    const char* text = Model->FixedKind == kFixedCurrent   ? (primary ? "кА" : "А")
                       : Model->FixedKind == kFixedVoltage ? (primary ? "кВ" : "В")
                                                           : "Ом";
    unit->setText(text);
    realUnit->setText(text);
}

void TFormImpendance::ShowFaultType() {
    if (!Model) return;
    const QSignalBlocker block(cbTypKZ);
    // Index 7 is the type of independent vectors and has no entry in this combo. The last fault
    // type chosen stays selected, and DrawPlane falls back on it.
    if (Model->FaultType >= 0 && Model->FaultType < 7) cbTypKZ->setCurrentIndex(Model->FaultType);
}

void TFormImpendance::ShowTimes() {
    if (!ImpedanceData) return;
    edTmax->setText(Fixed(ImpedanceData->Tmax, 2));
    edTpause->setText(Fixed(ImpedanceData->Tpause, 2));
}

// Lists only the enabled binary inputs, so a position in the combo is not an input number; the
// number is kept as item data. With inputs 1 and 3 enabled and TripInput 3, the second item, index
// 1 with data 3, is selected.
void TFormImpendance::FillContactCombo() {
    if (!Config) return;
    const QSignalBlocker block(cbBinarTrip);
    cbBinarTrip->clear();
    for (int k = 0; k < 8; ++k)
        if (Config->BinaryIn[static_cast<size_t>(k)].Enabled) {
            cbBinarTrip->addItem(QString::number(k + 1), k + 1);
            if (Config->TripInput == k + 1) cbBinarTrip->setCurrentIndex(cbBinarTrip->count() - 1);
        }
    // Adding the first item to an empty combo selects it by itself. When the trip input is not
    // among the enabled ones, that selection has to be undone, or the page would show a contact
    // that the configuration does not use.
    if (cbBinarTrip->findData(Config->TripInput) < 0) cbBinarTrip->setCurrentIndex(-1);
    QPalette pal = cbBinarTrip->palette();
    // Red marks that no valid trip contact is chosen. The normal colour is taken from the form's
    // palette, not from the combo's own, which may still be red from the previous call.
    pal.setColor(QPalette::Button, cbBinarTrip->currentIndex() < 0
                                       ? QColor(Qt::red)
                                       : palette().color(QPalette::Button));
    cbBinarTrip->setPalette(pal);
}

// Sets up the visible columns only. The flag index runs over all columns and the table column over
// the shown ones, so the two numbers differ as soon as one column is hidden; FillPointGrid has to
// skip in the same way.
void TFormImpendance::SetupPointGrid() {
    if (!ImpedanceData) return;
    int count = 0;
    for (bool shown : ImpedanceData->GridColumns) count += shown ? 1 : 0;
    sgParam->setColumnCount(count);
    int column = 0;
    for (size_t c = 0; c < kPointGridColumns; ++c) {
        if (!ImpedanceData->GridColumns[c]) continue;
        sgParam->setHorizontalHeaderItem(column, new QTableWidgetItem(kPointGridHeaders[c]));
        // Widens the tabulated width by a quarter and adds 6 pixels, in whole numbers: 50 gives
        // 250 / 4 = 62, plus 6, which is 68.
        sgParam->setColumnWidth(column, kPointGridWidths[c] * 5 / 4 + 6);
        ++column;
    }
}

// Rewrites the whole table from CurrentList and keeps the selected row where possible. An empty or
// absent list still gives one blank row, so a row in the table does not prove that there is a
// point; CurrentPointIndex checks that.
void TFormImpendance::FillPointGrid() {
    if (!ImpedanceData || !Model) return;
    int shown = 0;
    for (bool b : ImpedanceData->GridColumns) shown += b ? 1 : 0;
    if (sgParam->columnCount() != shown) SetupPointGrid();
    const TPointKZList* list = ImpedanceData->CurrentList;
    // Filling and selecting would otherwise raise currentCellChanged, and sgParamSelectCell would
    // then overwrite the test point and recalculate in the middle of a refresh.
    const QSignalBlocker block(sgParam);
    const int current = sgParam->currentRow();
    const int rows = list && !list->empty() ? static_cast<int>(list->size()) : 1;
    sgParam->setRowCount(rows);
    const bool primary = Config && Config->Primary;
    for (int r = 0; r < rows; ++r) {
        std::array<std::string, kPointGridColumns> texts{};
        const TPointKZ* point =
            list && r < static_cast<int>(list->size()) ? (*list)[r].get() : nullptr;
        if (point) texts = PointGridRow(*point, r + 1, *Model, primary);
        int column = 0;
        for (size_t c = 0; c < kPointGridColumns; ++c) {
            if (!ImpedanceData->GridColumns[c]) continue;
            auto* item = new QTableWidgetItem;
            // Column 1 shows the test result as an icon instead of text, and a point that has not
            // been tested gets none.
            if (c == 1) {
                item->setBackground(Qt::white);
                if (point && point->Result != kPointNotTested)
                    item->setIcon(ResultIcon(point->Result == kPointPassed));
            } else {
                item->setText(QString::fromStdString(texts[c]));
            }
            // The table takes ownership of the item and deletes the one that was in the cell. The
            // table column advances only here, for columns that are shown.
            sgParam->setItem(r, column++, item);
        }
    }
    // Keeps the old row within the new range. If the last of three rows was deleted, the old row 2
    // becomes row 1; with no earlier selection, -1 becomes row 0.
    sgParam->setCurrentCell(std::clamp(current, 0, rows - 1), 0);
}

// To be called after a list or the fault type has changed. For the check of a point set it makes
// the list of the present fault type current, finds the expected zones and refills the table; in
// either mode it renews the points on the plane. It does not paint, so callers follow it with
// PaintPlane.
void TFormImpendance::UpdatePointList() {
    if (!ImpedanceData || !Model) return;
    TImpendansZona& d = *ImpedanceData;
    if (d.CheckMode == kCheckPointSet) {
        d.CurrentList = d.GetPointList(Model->FaultType);
        if (d.CurrentList && !d.CurrentList->empty()) {
            // The zones are found before the table is filled, because the rows are made from the
            // points and include their expected zone.
            FindExpectedZones(d.Zones, *d.CurrentList, Model->FaultType, Model->LineAngle,
                              GetZoneScale());
            FillPointGrid();
            // A single point is marked as selected at once: the table selects its row with signals
            // blocked, so sgParamSelectCell does not do it.
            if (d.CurrentList->size() == 1) d.Zones.SelectedPoint = 0;
        } else {
            d.Zones.ClearPoints();
            FillPointGrid();
        }
    }
    RefreshPlanePoints(false);
}

// Passes the current list to the function that prepares the plane's points. AddReport asks for the
// printed form and afterwards for the screen form, as both use the same zone set.
void TFormImpendance::RefreshPlanePoints(bool forPrint) {
    if (!ImpedanceData) return;
    ::RefreshPlanePoints(*ImpedanceData, ImpedanceData->CurrentList, forPrint);
}

// Draws the zones and points for the screen or, with forReport, into a report picture. The flags
// and colours are set on each call, because the zone set is shared and another page may have left
// different ones.
void TFormImpendance::DrawPlane(Canvas& canvas, int width, int height, bool forReport) {
    if (!ImpedanceData || !Model) return;
    TZonaData& z = ImpedanceData->Zones;
    z.ShowPoints = true;
    z.ShowTrajectory = false;
    TZonaPaintStyle style = PlaneStyle(forReport);
    style.PointColour = ImpedanceData->ColorTestPoint;
    style.SelectedColour = ImpedanceData->ColorSelected;
    // This page has no trajectory to show, so its colour is made equal to the background.
    style.TrajectoryColour = style.BackgroundColour;
    // With independent vectors the model has no fault type that selects zones, so the one chosen
    // in the combo of this page is used.
    const int32_t faultType =
        Model->FaultType == kFaultIndependent ? cbTypKZ->currentIndex() : Model->FaultType;
    z.Paint(canvas, forReport ? TZonaPaintTarget::Metafile : TZonaPaintTarget::Screen, width,
            height, style, faultType, Model->LineAngle, {Model->ZTest.Re, Model->ZTest.Im},
            GetZoneScale());
    // The readout of currents and voltages is drawn by the vector diagram with this page's display
    // settings. Its own settings are saved and put back, so that the borrowed ones do not stay in
    // the diagram after the paint.
    if (!forReport && VectDiagram) {
        const int32_t mode = VectDiagram->DisplayMode;
        const bool power = VectDiagram->ShowPower;
        VectDiagram->DisplayMode = ImpedanceData->CoordDisplay;
        VectDiagram->ShowPower = ImpedanceData->ShowPower;
        VectDiagram->DrawValues(canvas, width, false, height - 15);
        VectDiagram->DisplayMode = mode;
        VectDiagram->ShowPower = power;
    }
}

void TFormImpendance::PaintPlane() {
    if (!Plane) return;
    // Set before each paint, so that the plane follows when other zone data is bound and holds no
    // pointer when there is none.
    Plane->Zones = ImpedanceData ? &ImpedanceData->Zones : nullptr;
    // The swing page shows the same zone set in bounds of its own: the plane is painted while
    // its page is shown, and when the page is shown again.
    if (pageMain->currentWidget() == pageImpendance) Plane->Paint();
}

void TFormImpendance::ShowPlaneCursor(double r, double x) {
    const TPlaneReadout t = PlaneReadout(r, x);
    edRCr->setText(QString::fromStdString(t.R));
    edXCr->setText(QString::fromStdString(t.X));
    edMZCr->setText(QString::fromStdString(t.Z));
    edAZCr->setText(QString::fromStdString(t.Angle));
    cursorShown_ = true;
}

// The flag spares clearing the fields again when the readout is already empty.
void TFormImpendance::ClearCursor() {
    if (!cursorShown_) return;
    for (QLineEdit* e : {edRCr, edXCr, edMZCr, edAZCr}) e->clear();
    cursorShown_ = false;
}

bool TFormImpendance::eventFilter(QObject* watched, QEvent* event) {
    // Only observes the event; it still goes to the base filter, whose answer decides whether it
    // is passed on.
    if (watched == pboxImpendanceArea && event->type() == QEvent::Leave) ClearCursor();
    return TFormModel::eventFilter(watched, event);
}

// ---- handlers --------------------------------------------------------------------------------

void TFormImpendance::Recalculate() {
    // The vectors are computed first, so that the real current or voltage shown afterwards belongs
    // to the new model. If the diagram is of another type, the fields are still refreshed.
    if (TVectDiagramDyst* d = DystDiagram()) d->CalcVectors();
    ShowFixedParam();
}

void TFormImpendance::pageImpendanceShow() {
    if (!ImpedanceData) return;
    TZonaData& z = ImpedanceData->Zones;
    // Puts this page's scale flag and bounds into the shared zone set, which may still hold those
    // of the swing page. This has to come before the paint at the end.
    z.AutoScale = ImpedanceData->AutoScale;
    z.SetBounds(ImpedanceData->Bounds);
    z.SetBounds(ImpedanceData->Bounds);
    SetPanelColors(pnZona, Settings.StoredConfigGraph.BackgroundColor);
    // The groups of binary inputs and outputs exist once and move to the page that shows them.
    // Changing the parent hides a widget, hence the show() at the end of the loop.
    for (QGroupBox* box : {gbBinarIn, gbBinarOut}) {
        if (box->parentWidget() != pageImpendance) box->setParent(pageImpendance);
        const int top = box == gbBinarIn ? 370 : 477;
        // Brings the layout up to date, so that the size hints read below reflect the present
        // content.
        if (box->layout()) box->layout()->activate();
        const int width = std::min(box->sizeHint().width(), kRightColumnX - 10);
        // The width is held within the left column, but never below the group's minimum, which
        // wins if the two conflict.
        box->setGeometry(5, top, std::max(width, box->minimumSizeHint().width()),
                         box->sizeHint().height());
        box->show();
    }
    pnTimeImp->clear();
    // From here on trip times go to this page's own record, which starts empty; showing it at once
    // clears the times left by another page.
    ActiveTrips = &ImpedanceData->Trips;
    ActiveTrips->ClearTrips();
    ShowInputTripTimes(ActiveTrips, false);
    ShowTestPoint();
    ShowFixedParam();
    ShowFixedParamUnits();
    FillContactCombo();
    PaintPlane();
}

void TFormImpendance::edParamExit(QLineEdit* sender) {
    TFormModel::edParamExit(sender);
    if (!Model) return;
    // The greatest voltage depends on EA, so a new EA can put the set voltage out of range; it is
    // then pulled down to the limit. This precedes the recalculation below, which would otherwise
    // run with the old voltage.
    if (sender == edEAMod) {
        const double limit = VoltageLimit(Model->EA, Model->FaultType);
        if (Model->SetVoltage > limit) Model->SetVoltage = limit;
    }
    if (sender == edFiMax) PaintPlane();
    if (ModelChanged) Recalculate();
}

void TFormImpendance::cbTypFixedChange() {
    if (!Model) return;
    const int index = cbTypFixed->currentIndex();
    // Choosing the same kind again changes nothing and is left without a recalculation.
    if (index < 0 || index == Model->FixedKind) return;
    Model->FixedKind = index;
    ShowFixedParamUnits();
    Recalculate();
}

void TFormImpendance::edModFixedExit() {
    if (!Model) return;
    if (TakeFixedParamEdit(edModFixed, VoltageLimit(Model->EA, Model->FaultType))) Recalculate();
}

// Reads the field for the present kind of fixed parameter into the model and tells whether the
// value changed, so the caller recalculates only when needed. Model must not be null; the caller
// checks that. The voltage limit matters only when the voltage is fixed.
bool TFormImpendance::TakeFixedParamEdit(QLineEdit* edit, double voltageLimit) {
    TParamDyst& m = *Model;
    const bool primary = Config && Config->Primary;
    bool changed = false;
    auto take = [&changed](double& field, double v) {
        changed = v != field;
        field = v;
    };
    switch (m.FixedKind) {
        case kFixedCurrent: {
            double iMax = DeviceRangeTable.IMaxAC;
            // The device limit applies to secondary current, so in primary values it is multiplied
            // by the current transformer ratio: a limit of 30 with KI 0.2 becomes 6. Config is not
            // null here, since primary is true only with a configuration.
            if (primary) iMax *= Config->KI;
            take(m.SetCurrent, ValidateFloatEditRange(edit, 2, "", iMax, 0, m.SetCurrent));
            break;
        }
        case kFixedVoltage:
            take(m.SetVoltage, ValidateFloatEditRange(edit, 2, "", voltageLimit, 0, m.SetVoltage));
            break;
        default:
            take(m.FixedZS, ValidateFloatEdit(edit, 3, m.FixedZS));
            break;
    }
    return changed;
}

void TFormImpendance::cbTypKZChange() {
    if (!Model) return;
    const int index = cbTypKZ->currentIndex();
    if (index < 0 || index == Model->FaultType) return;
    Model->FaultType = index;
    // The limit depends on the fault type as well as on EA, so the set voltage is brought within
    // it before the vectors are computed.
    const double limit = VoltageLimit(Model->EA, index);
    if (Model->SetVoltage > limit) Model->SetVoltage = limit;
    ShowExpectedZone();
    Recalculate();
    // Each fault type has a point list of its own, so the table has to switch to the list of the
    // new type.
    if (ImpedanceData && ImpedanceData->CheckMode == kCheckPointSet) UpdatePointList();
    PaintPlane();
}

// Common end of an edit or a spin step that moved the test point. The vectors come first, as the
// real fixed parameter shown below depends on them.
void TFormImpendance::ApplyTestPointChange() {
    if (TVectDiagramDyst* d = DystDiagram()) d->CalcVectors();
    ShowTestPoint();
    ShowExpectedZone();
    ShowFixedParam();
    PaintPlane();
}

namespace {

/// The polar form of the test point; a zero point lies along the line.
TComplexPolar TestPointPolar(const TComplex& z, double lineAngle) {
    TComplexPolar p = ComplexToPolar(z);
    // Zero has no direction of its own. Taking the line angle makes a later step in magnitude move
    // along the line: from zero, with an angle of 80 degrees, a magnitude of 1 gives R 0.174 and X
    // 0.985.
    if (z.Re == 0 && z.Im == 0) p.Angle = lineAngle;
    return p;
}

}  // namespace

void TFormImpendance::edZExit(QLineEdit* sender) {
    if (TakeTestPointEdit({edR, edX, edMZ, edFZ}, sender)) ApplyTestPointChange();
}

// Takes the one field that was left and returns true if the test point moved. R and X go straight
// into their part; magnitude and angle are changed in polar form, with the other polar value kept,
// and converted back.
bool TFormImpendance::TakeTestPointEdit(const TTestPointEdits& edits, QLineEdit* sender) {
    if (!Model) return false;
    TComplex& z = Model->ZTest;
    const TComplex before = z;
    if (sender == edits.R) {
        z.Re = ValidateFloatEdit(edits.R, 3, z.Re);
    } else if (sender == edits.X) {
        z.Im = ValidateFloatEdit(edits.X, 3, z.Im);
    } else {
        TComplexPolar p = TestPointPolar(z, Model->LineAngle);
        if (sender == edits.MZ) {
            const double m = ValidateFloatEdit(edits.MZ, 3, p.Magnitude);
            // The field shows three decimals while the point is stored in full. Leaving an
            // untouched field must not round the point: with 5.12345 stored, the field reads
            // 5.123, equals the rounded value, and the point stays as it is. The angle below is
            // treated alike.
            if (m == RoundToDigits(p.Magnitude, 3)) return false;
            p.Magnitude = m;
        } else {
            const double a = ValidateFloatEdit(edits.FZ, 3, CalcComplexAngle(z));
            if (a == RoundToDigits(CalcComplexAngle(z), 3)) return false;
            p.Angle = a;
        }
        z = PolarToComplex(p);
    }
    return z != before;
}

void TFormImpendance::sbZClick(int which, bool up) {
    if (StepTestPoint(which, up)) ApplyTestPointChange();
}

// Moves the test point by one step; which is 0 for R, 1 for X, 2 for magnitude and 3 for angle.
// From R 3 and X 4, a step of 1 in R gives 4 and 4, while a step of 1 in magnitude keeps the angle
// and gives 3.6 and 4.8.
bool TFormImpendance::StepTestPoint(int which, bool up) {
    if (!Model) return false;
    TParamDyst& m = *Model;
    TComplex& z = m.ZTest;
    if (which == 0) z.Re += up ? m.StepR : -m.StepR;
    if (which == 1) z.Im += up ? m.StepX : -m.StepX;
    if (which >= 2) {
        TComplexPolar p = TestPointPolar(z, m.LineAngle);
        if (which == 2) p.Magnitude += up ? m.StepZ : -m.StepZ;
        if (which == 3) p.Angle += up ? m.StepAngle : -m.StepAngle;
        z = PolarToComplex(p);
    }
    return true;
}

// Stores the time that was edited, held between zero and its own limit, and leaves the other one
// alone.
void TFormImpendance::edTExit(QLineEdit* sender) {
    if (!ImpedanceData) return;
    if (sender == edTmax)
        ImpedanceData->Tmax = ValidateFloatEditRange(edTmax, 2, "", TImpendansZona::kTmaxLimit, 0,
                                                     ImpedanceData->Tmax);
    if (sender == edTpause)
        ImpedanceData->Tpause = ValidateFloatEditRange(
            edTpause, 2, "", TImpendansZona::kTpauseLimit, 0, ImpedanceData->Tpause);
}

void TFormImpendance::cbTypControlChange() {
    if (!ImpedanceData) return;
    const int index = cbTypControl->currentIndex();
    if (index < 0 || index == ImpedanceData->CheckMode) return;
    ImpedanceData->CheckMode = index;
    const bool set = index == kCheckPointSet;
    // The two groups share one place on the page, so they are switched together.
    gbZonaTrip->setVisible(!set);
    gbParam->setVisible(set);
    edTmax->setEnabled(set);
    edTpause->setEnabled(set);
    if (set) {
        UpdatePointList();
    } else {
        // The check of one point uses a single list for all fault types, so CurrentList has to be
        // turned back to it before the plane's points are renewed.
        ImpedanceData->CurrentList = &ImpedanceData->SinglePoints;
        RefreshPlanePoints(false);
    }
    PaintPlane();
}

void TFormImpendance::cbBinarTripChange() {
    if (!Config) return;
    const QVariant v = cbBinarTrip->currentData();
    Config->TripInput = v.isValid() ? v.toInt() : 0;
    // Refilling also updates the colour of the combo, which tells whether the stored input is
    // valid.
    FillContactCombo();
}

// Gives the selected row as an index into CurrentList, or -1. The blank row of an empty table is
// row 0 of a list of size 0 and so gives -1.
int TFormImpendance::CurrentPointIndex() const {
    if (!ImpedanceData || !ImpedanceData->CurrentList) return -1;
    const int row = sgParam->currentRow();
    return row >= 0 && row < static_cast<int>(ImpedanceData->CurrentList->size()) ? row : -1;
}

void TFormImpendance::btAddClick() {
    if (!ImpedanceData || !Model) return;
    // The list is chosen by fault type, and null means that this type has none, in which case
    // nothing is added.
    TPointKZList* list = ImpedanceData->GetPointList(Model->FaultType);
    if (!list) return;
    auto p = std::make_unique<TPointKZ>();
    p->R = Model->ZTest.Re;
    p->X = Model->ZTest.Im;
    list->push_back(std::move(p));
    UpdatePointList();
    PaintPlane();
}

void TFormImpendance::btEditClick() {
    if (!ImpedanceData || !Model) return;
    TPointKZList* list = ImpedanceData->GetPointList(Model->FaultType);
    // The index refers to CurrentList. It fits the list fetched above because UpdatePointList
    // makes that same list current while a point set is checked.
    const int index = CurrentPointIndex();
    if (!list || list->empty() || index < 0 || !TestPointDialog) return;
    TPointKZ& p = *(*list)[static_cast<size_t>(index)];
    // The dialog works on a copy, so cancelling leaves the point unchanged. After an accepted edit
    // the expected zone has to be found anew, which UpdatePointList does.
    TComplex z{p.R, p.X};
    if (TestPointDialog(z, Model->StepR, Model->StepX, Model->StepZ, Model->StepAngle) != mrOk)
        return;
    p.R = z.Re;
    p.X = z.Im;
    UpdatePointList();
    PaintPlane();
}

void TFormImpendance::btDeleteClick() {
    if (!ImpedanceData || !Model) return;
    TPointKZList* list = ImpedanceData->GetPointList(Model->FaultType);
    const int index = CurrentPointIndex();
    if (!list || list->empty() || index < 0) return;
    list->erase(list->begin() + index);
    UpdatePointList();
    PaintPlane();
}

void TFormImpendance::btDeleteAllClick() {
    if (!ImpedanceData) return;
    if (AskQuestion(kDeleteAllPointsText, mbYesNo) != mrYes) return;
    TImpendansZona::FreePoints(ImpedanceData->CurrentList);
    UpdatePointList();
    PaintPlane();
}

// Replaces the current list with points from elsewhere: source 0 is the list of another fault
// type, and other values mean the points of the single-point check. The source is checked for
// being present and not empty before the user is asked to give up the existing points.
void TFormImpendance::btCopyPointsClick() {
    if (!ImpedanceData || !Model || !CopyPointsDialog) return;
    int32_t source = 0, faultType = 0;
    if (CopyPointsDialog(source, faultType) != mrOk) return;
    const TPointKZList* from = nullptr;
    if (source == 0) {
        if (faultType == Model->FaultType) {
            ShowError("Не верно выбран вид повреждения!");
            return;
        }
        if (faultType < 0 || faultType >= static_cast<int32_t>(TImpendansZona::kFaultTypeLists))
            return;
        from = &ImpedanceData->PointLists[static_cast<size_t>(faultType)];
        if (from->empty()) {
            ShowInfo("В выбранном виде повреждения точек нет!");
            return;
        }
    } else {
        from = &ImpedanceData->SinglePoints;
        if (from->empty()) {
            ShowInfo("В выбранном режиме точек нет!");
            return;
        }
    }
    if (AskQuestion("Предыдущие точки будут удалены. Продолжать?", mbYesNo) != mrYes) return;
    TPointKZList* to = ImpedanceData->CurrentList;
    // Has to be tested before the target is emptied, because clearing a list that is also the
    // source would leave nothing to copy.
    if (!to || to == from) return;
    TImpendansZona::FreePoints(to);
    for (const auto& p : *from) {
        // New points are created, so each list owns its own. Only the coordinates are copied:
        // results belong to the test that produced them, and expected zones are found again for
        // the present fault type.
        auto copy = std::make_unique<TPointKZ>();
        copy->R = p->R;
        copy->X = p->X;
        to->push_back(std::move(copy));
    }
    UpdatePointList();
    PaintPlane();
}

void TFormImpendance::sgParamSelectCell(int row) {
    if (!ImpedanceData || !Model) return;
    TZonaData& z = ImpedanceData->Zones;
    const TPointKZList* list = ImpedanceData->CurrentList;
    // The row is used only if it has a point behind it and the plane has points to mark. The blank
    // row of an empty table ends in the other branch, which removes the selection.
    if (!z.Points.empty() && list && row >= 0 && row < static_cast<int>(list->size())) {
        z.SelectedPoint = row;
        // Selecting a row moves the test point there, so the fields, the expected zone and the
        // vectors all have to follow.
        Model->ZTest = {(*list)[static_cast<size_t>(row)]->R, (*list)[static_cast<size_t>(row)]->X};
        ShowTestPoint();
        ShowExpectedZone();
        Recalculate();
        PaintPlane();
    } else {
        z.SelectedPoint = -1;
    }
}

// Does nothing at this level; TFormDystance overrides it.
void TFormImpendance::btBuildClick() {}

void TFormImpendance::btAutoBuildClick() {
    if (AutoZones && AutoZonesDialog) AutoZonesDialog(*AutoZones);
}

void TFormImpendance::PlanePicked(double r, double x, bool doubleClick) {
    if (!Model || !ImpedanceData) return;
    // The real zone and time belong to the point tested before, so they are emptied when another
    // point is picked.
    edRealZonaTrip->clear();
    edTimeTripReal->clear();
    Model->ZTest = {r, x};
    ShowTestPoint();
    ShowExpectedZone();
    // A double click also adds the point to the list of the present fault type, but only while a
    // point set is being checked; a single click just moves the test point.
    if (doubleClick && ImpedanceData->CheckMode == kCheckPointSet) {
        if (TPointKZList* list = ImpedanceData->GetPointList(Model->FaultType)) {
            auto p = std::make_unique<TPointKZ>();
            p->R = r;
            p->X = x;
            list->push_back(std::move(p));
            UpdatePointList();
        }
    }
    PaintPlane();
}

// Deletes the first point in the list that lies near the click. Distances are measured in screen
// pixels, so the reach is the same at every zoom.
void TFormImpendance::PlaneDeleteAt(int x, int y) {
    if (!ImpedanceData) return;
    TPointKZList* list = ImpedanceData->CurrentList;
    if (!list) return;
    const TZonaData& z = ImpedanceData->Zones;
    const int height = Plane ? Plane->Height() : 0;
    for (size_t k = 0; k < list->size(); ++k) {
        const TPointKZ& p = *(*list)[k];
        // Up to 2 pixels in each direction count as a hit: a point drawn at 100, 50 is found from
        // 102, 49 but not from 103, 50.
        if (std::abs(z.RToScreen(p.R) - x) <= 2 && std::abs(z.XToScreen(height, p.X) - y) <= 2) {
            list->erase(list->begin() + static_cast<long>(k));
            if (ImpedanceData->CheckMode == kCheckPointSet)
                UpdatePointList();
            else
                RefreshPlanePoints(false);
            PaintPlane();
            // One click removes one point. The loop must also end here because the erased point,
            // to which p refers, no longer exists.
            return;
        }
    }
}

void TFormImpendance::SetPlaneMode(TPlaneMouseMode mode) {
    if (Plane) Plane->SetMode(mode);
}

// Brings check marks and enabled states up to date each time the menu opens, since the mode and
// the scale can also change by a double click on the plane.
void TFormImpendance::pmZonaPopup() {
    if (!ImpedanceData) return;
    const bool autoScale = ImpedanceData->Zones.AutoScale;
    miAutoZoom->setChecked(autoScale);
    // Manual zooming and moving make no sense while the scale is automatic, so these entries are
    // disabled until it is switched off.
    for (QAction* a : {miZoomRect, miZoomStep, miZoomRange, miMoveZona, miZoomPred})
        a->setEnabled(!autoScale);
    const TPlaneMouseMode mode = Plane ? Plane->MouseMode : kPlanePick;
    const std::pair<QAction*, TPlaneMouseMode> items[] = {{miPointKZ, kPlanePick},
                                                          {miDelPointKZ, kPlaneDelete},
                                                          {miZoomRect, kPlaneZoomRect},
                                                          {miZoomStep, kPlaneZoomStep},
                                                          {miMoveZona, kPlaneMove}};
    for (const auto& [a, m] : items) a->setChecked(m == mode);
    for (int k = 0; k < 4; ++k) miCoordMode[k]->setChecked(ImpedanceData->CoordDisplay == k);
    miPQS->setChecked(ImpedanceData->ShowPower);
}

void TFormImpendance::miZoomRangeClick() {
    if (!ImpedanceData || !RangeDialog) return;
    TDrawBounds range = ImpedanceData->Zones.Bounds;
    const TRangeDialogTexts texts{"Rmin", "Rmax", "Xmin", "Xmax", "Ом", "Ом"};
    if (RangeDialog(texts, true, range) != mrOk) return;
    ImpedanceData->Zones.SetBounds(range);
    // The stored copy is taken from the zone set and not from the dialog's values, so that it
    // equals the bounds really in use.
    ImpedanceData->Bounds = ImpedanceData->Zones.Bounds;
    PaintPlane();
}

void TFormImpendance::miZoomPredClick() {
    if (!ImpedanceData) return;
    TZonaData& z = ImpedanceData->Zones;
    z.SetBounds(z.PrevBounds);
    ImpedanceData->Bounds = z.Bounds;
    PaintPlane();
}

void TFormImpendance::miDelAllPointKZClick() {
    if (!ImpedanceData) return;
    if (AskQuestion(kDeleteAllPointsText, mbYesNo) != mrYes) return;
    TImpendansZona::FreePoints(ImpedanceData->CurrentList);
    // In single-point mode there is no table to refill, so only the points on the plane are
    // renewed.
    if (ImpedanceData->CheckMode == kCheckPointSet)
        UpdatePointList();
    else
        RefreshPlanePoints(false);
    PaintPlane();
}

void TFormImpendance::miAutoZoomClick() {
    if (!ImpedanceData) return;
    TZonaData& z = ImpedanceData->Zones;
    z.AutoScale = !z.AutoScale;
    // Leaves a zoom or move mode that may still be active, as those modes are not offered under
    // auto scale.
    if (z.AutoScale) SetPlaneMode(kPlanePick);
    PaintPlane();
    ImpedanceData->AutoScale = z.AutoScale;
    // Read after the paint, so that the stored bounds are those the paint has left in the zone
    // set.
    ImpedanceData->Bounds = z.Bounds;
}

void TFormImpendance::SetCoordDisplay(int mode) {
    if (!ImpedanceData) return;
    ImpedanceData->CoordDisplay = mode;
    PaintPlane();
}

void TFormImpendance::PQSClick() {
    if (!ImpedanceData) return;
    ImpedanceData->ShowPower = !ImpedanceData->ShowPower;
    PaintPlane();
}

void TFormImpendance::ToggleGridColumn(int column) {
    if (!ImpedanceData || column < 2 || column >= static_cast<int>(kPointGridColumns)) return;
    bool& shown = ImpedanceData->GridColumns[static_cast<size_t>(column)];
    shown = !shown;
    // The columns are laid out again before the cells are filled, because hiding one shifts all
    // those to its right.
    SetupPointGrid();
    FillPointGrid();
}

// ---- protocol --------------------------------------------------------------------------------

void TFormImpendance::AddReport(TReportComment comment, const std::string& title,
                                TReportPages& reports) {
    // Adds one report page with a picture of the plane and the lines of the current points. The
    // screen and the report draw from the same zone set, so the state changed for printing is put
    // back before the method ends.
    if (!ImpedanceData || !Model || !Config) return;
    TImpendansZona& d = *ImpedanceData;
    auto page = std::make_unique<TFormReportImpendance>();
    page->rlbNameModul->Text = title;
    page->SetComment(comment);
    page->StampDateTime();
    // Sorted before the plane's points and the report lines are made, so that both follow the same
    // order.
    if (d.CheckMode == kCheckSinglePoint) d.SortByFaultType(d.SinglePoints);

    auto picture = std::make_shared<TReportMetafile>();
    // The selection belongs to the screen. It is taken away so that no point stands out in the
    // printed picture, and restored afterwards.
    const int32_t selected = d.Zones.SelectedPoint;
    d.Zones.SelectedPoint = -1;
    RefreshPlanePoints(true);
    {
        // The inner block ends the canvas before the picture is handed to the page.
        TMetafileCanvas canvas(*picture, kImpedancePictureSize, kImpedancePictureSize);
        DrawPlane(canvas, kImpedancePictureSize, kImpedancePictureSize, true);
    }
    RefreshPlanePoints(false);
    d.Zones.SelectedPoint = selected;
    page->rimZona->Picture = picture;
    if (d.CurrentList) page->rmPoints->Lines = PointReportLines(*d.CurrentList);
    page->rlbNameControl->Text = FitToWidth(Config->NameControl, 50);
    reports.push_back(std::move(page));
    // The zone set was last drawn at the report's size and style, so the screen is painted again
    // from the restored state.
    PaintPlane();
}
