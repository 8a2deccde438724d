// The MRZS window's page "Проверка": the current action, the Start button and the time panel,
// the test-plan grids on the sub-pages of the step kinds, and the run's view.

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "platform/qt/QtText.h"
#include "testsys/modules/mrzs/MrzsExchange.h"
#include "testsys/modules/mrzs/ui/FormMRZC.h"
#include "testsys/modules/mrzs/ui/MrzsGridWidget.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/GraphPreview.h"

namespace {

// Pixels per plan row. ShowPlanGrids uses it again to compute the grid's fixed height, so the
// header setting and that sum have to share this constant.
constexpr int kPlanRowHeight = 18;

// Takes a widget out of its parent's layout, searching nested layouts too, so that it can be
// placed elsewhere. The widget itself survives and keeps its parent; the callers reparent it next.
// Nothing happens if it has no parent, the parent has no layout, or the layout does not hold it.
void TakeFromLayout(QWidget* w) {
    if (!w->parentWidget() || !w->parentWidget()->layout()) return;
    // A std::function, because the lambda has to call itself for nested layouts and captures its
    // own name by reference.
    std::function<bool(QLayout*)> take = [&](QLayout* layout) {
        for (int k = 0; k < layout->count(); ++k) {
            QLayoutItem* item = layout->itemAt(k);
            if (item->widget() == w) {
                // takeAt hands the layout item over to the caller, who must delete it. That frees
                // the wrapper, not the widget. The search ends at once, as the remaining indexes
                // have shifted.
                delete layout->takeAt(k);
                return true;
            }
            if (item->layout() && take(item->layout())) return true;
        }
        return false;
    };
    take(w->parentWidget()->layout());
}

}  // namespace

// Builds one plan grid inside its own group box, with a check box above it if the grid has a plan
// flag. The grid gets no rows or columns here; ShowPlanGrids shapes and fills it from Grids. The
// box is left in gbPlan for the caller to put into a layout.
TMrzsGridWidget* TFormMRZC::BuildPlanGrid(TMrzsGrid grid, QWidget* parent) {
    auto* g = new TMrzsGridWidget(parent);
    const size_t k = size_t(grid);
    g->setObjectName(MrzsGridLayout(grid, variant_, false).Name);
    g->verticalHeader()->setDefaultSectionSize(kPlanRowHeight);
    g->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // Without scroll bars every row has to fit, which is why ShowPlanGrids gives the grid a fixed
    // height computed from its row count.
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    planGrids[k] = g;
    g->Look = [this, grid](int row, int column) {
        TMrzsCellLook look;
        if (!mrzs_) return look;
        const TMrzsGridLayout& layout = Grids.Grid(grid);
        // The widget counts data cells only, while the layout also counts its heading row and, if
        // there is one, the fixed first column. With a fixed column, widget cell (0, 0) is layout
        // cell (1, 1); without one it is (1, 0).
        const int c = column + (layout.FixedColumn ? 1 : 0);
        if (c < 0 || size_t(c) >= layout.Columns.size()) return look;
        const TMrzsCellKind kind = layout.Columns[size_t(c)].Kind;
        // Text columns keep the default drawing and show what ShowPlanGrids put in; the other
        // kinds are drawn from the device data.
        if (kind == TMrzsCellKind::Text) return look;
        look.Custom = true;
        switch (MrzsCellIcon(*mrzs_, grid, row + 1, c)) {
            case TMrzsIcon::Passed:
                look.Picture = TMrzsPicture::Passed;
                break;
            case TMrzsIcon::Failed:
                look.Picture = TMrzsPicture::Failed;
                break;
            case TMrzsIcon::Marker:
                look.Picture = TMrzsPicture::Marker;
                break;
            case TMrzsIcon::None:
                break;
        }
        return look;
    };
    g->OnCellPressed = [this, grid](int row, int column) { PlanCell(grid, row, column); };

    auto* box = new QGroupBox(parent);
    gbPlan[k] = box;
    auto* v = new QVBoxLayout(box);
    // Grids without a flag get no check box and leave their cbPlan entry unset here, so users of
    // cbPlan must test it.
    if (MrzsGridPlanFlag(grid) >= 0) {
        auto* check = new QCheckBox(Q(MrzsGridCheckText(grid, variant_)), box);
        cbPlan[k] = check;
        v->addWidget(check);
        // The clicked signal answers the user and not setChecked, so refreshing the boxes in
        // ShowPlanGrids does not write back to the plan.
        connect(check, &QCheckBox::clicked, this, [this, grid] { PlanCheckClicked(grid); });
    }
    g->setParent(box);
    v->addWidget(g);
    return g;
}

QWidget* TFormMRZC::BuildTestSubPage(std::initializer_list<TMrzsGrid> grids, QWidget* extra) {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    for (TMrzsGrid grid : grids) {
        BuildPlanGrid(grid, page);
        v->addWidget(gbPlan[size_t(grid)]);
        // A first setting, made before the firmware is looked at. ShowPlanGrids sets it again with
        // the real firmware flag.
        gbPlan[size_t(grid)]->setVisible(MrzsGridShown(grid, variant_, true));
    }
    if (extra) v->addWidget(extra);
    v->addStretch(1);
    return page;
}

QWidget* TFormMRZC::BuildTestPage() {
    // Besides its own widgets the page takes over btStart, pnTime, gbParam, gbPreview, edITest and
    // gbITest. They are used without null tests, so they must exist before this method runs.
    const bool l = variant_ == kMrzsVariant05L;
    auto* page = new QWidget;
    page->setObjectName("pageTestNew");
    auto* v = new QVBoxLayout(page);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(Colon("Текущее действие"), page));
    edHaracter = new QLineEdit(page);
    edHaracter->setObjectName("edHaracter");
    edHaracter->setReadOnly(true);
    edHaracter->setMinimumWidth(l ? 210 : 300);
    top->addWidget(edHaracter);
    top->addWidget(new QLabel(Colon("№ объекта"), page));
    edNumObj = new QLineEdit(page);
    edNumObj->setObjectName("edNumObj");
    edNumObj->setReadOnly(true);
    edNumObj->setFixedWidth(40);
    top->addWidget(edNumObj);
    lbVar = new QLabel(page);
    edViewValue = new QLineEdit(page);
    edViewValue->setObjectName("edViewValue");
    edViewValue->setReadOnly(true);
    edViewValue->setFixedWidth(80);
    lbUnitVar = new QLabel(page);
    top->addWidget(lbVar);
    top->addWidget(edViewValue);
    top->addWidget(lbUnitVar);
    // Stays hidden until ShowStepValue asks for it.
    edViewValue->hide();
    // The overcurrent window's Start button and time panel.
    TakeFromLayout(btStart);
    TakeFromLayout(pnTime);
    btStart->setParent(page);
    pnTime->setParent(page);
    top->addWidget(btStart);
    top->addWidget(pnTime);
    top->addStretch(1);
    v->addLayout(top);
    // Drops whatever this window had connected to the button before. Otherwise one click would run
    // the earlier handler as well as btStartClick.
    disconnect(btStart, &QPushButton::clicked, this, nullptr);
    connect(btStart, &QPushButton::clicked, this, [this] { btStartClick(); });

    pageTestNewSub = new QTabWidget(page);
    pageTestNewSub->setObjectName("pageTestNewSub");
    pageTestNewSub->tabBar()->installEventFilter(this);
    pageTestNewSub->installEventFilter(this);
    v->addWidget(pageTestNewSub, 1);

    // "МТЗ": the pick-up and return grid, the time characteristic with the overcurrent
    // window's point grid and preview.
    auto* chars = new QWidget;
    auto* ch = new QVBoxLayout(chars);
    ch->setContentsMargins(0, 0, 0, 0);
    cbTimeHaracter = new QCheckBox("Временная характеристика", chars);
    cbTimeHaracter->setObjectName("cbTimeHaracter");
    ch->addWidget(cbTimeHaracter);
    auto* pair = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{gbParam, gbPreview}) {
        TakeFromLayout(w);
        w->setParent(chars);
    }
    // The single test current into the point group.
    TakeFromLayout(edITest);
    gbParam->setTitle("");
    // The current field goes into row 4, across four columns. The cast fails if the group has
    // another kind of layout, and the field is then not added to it.
    if (auto* grid = qobject_cast<QGridLayout*>(gbParam->layout())) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel("I:", gbParam));
        edITest->setParent(gbParam);
        row->addWidget(edITest);
        row->addWidget(new QLabel("A", gbParam));
        row->addStretch(1);
        grid->addLayout(row, 4, 0, 1, 4);
    }
    gbITest->hide();
    gbParam->setMinimumWidth(420);
    pair->addWidget(gbParam);
    pair->addWidget(gbPreview, 1);
    ch->addLayout(pair, 1);
    connect(cbTimeHaracter, &QCheckBox::clicked, this, [this](bool on) {
        // Index 3 of the plan is the time characteristic's flag; ShowPlanGrids reads the same
        // index to set this box.
        if (!filling_ && mrzs_) mrzs_->TestPlan[3] = on;
    });
    auto* mtz = new QWidget;
    auto* mv = new QVBoxLayout(mtz);
    BuildPlanGrid(TMrzsGrid::TripReturn, mtz);
    mv->addWidget(gbPlan[size_t(TMrzsGrid::TripReturn)]);
    mv->addWidget(chars, 1);
    // The six tabs are added in a fixed order, and ShowStepKindPage addresses them by number from
    // 0 to 5. A tab inserted between them needs new numbers there.
    pageTestNewSub->addTab(mtz, "МТЗ");

    pageTestNewSub->addTab(BuildTestSubPage({TMrzsGrid::AccelerationKZ, TMrzsGrid::Acceleration,
                                             TMrzsGrid::BlockMSZ, TMrzsGrid::BlockAcceleration}),
                           "Ускорение / блокировка МТЗ");
    // The direction organ's sweep: its angle step and time per step.
    auto* sweep = new QWidget;
    auto* sh = new QHBoxLayout(sweep);
    sh->setContentsMargins(0, 0, 0, 0);
    sh->addWidget(new QLabel("dPhi:", sweep));
    sh->addWidget(MrzsEdit(medPhi, sweep));
    sh->addWidget(new QLabel("°", sweep));
    sh->addWidget(new QLabel("T:", sweep));
    sh->addWidget(MrzsEdit(meTPausePOrgan, sweep));
    sh->addWidget(new QLabel("сек", sweep));
    sh->addStretch(1);
    QWidget* zz = BuildTestSubPage({TMrzsGrid::IOrgan, TMrzsGrid::UOrgan, TMrzsGrid::POrgan,
                                    TMrzsGrid::TimeNZZ, TMrzsGrid::BlockNZZ});
    // Possible only after the sub-page is built, because that call creates the group box. The
    // sweep fields then stand below the grid, and the box becomes their parent.
    if (auto* box = gbPlan[size_t(TMrzsGrid::POrgan)]) box->layout()->addWidget(sweep);
    pageTestNewSub->addTab(zz, "ЗЗ");
    QWidget* zop = BuildTestSubPage({TMrzsGrid::POZOP, TMrzsGrid::TimeZOP, TMrzsGrid::BlockZOP});
    pageTestNewSub->addTab(zop, "ЗОП");
    pageTestNewSub->addTab(BuildTestSubPage({TMrzsGrid::TestAPV, TMrzsGrid::BlockAPV}), "АПВ");
    QWidget* prvv =
        BuildTestSubPage({TMrzsGrid::POPRVV, TMrzsGrid::TimePRVV1, TMrzsGrid::TimePRVV2});
    pageTestNewSub->addTab(prvv, "УРОВ");
    // These tabs are hidden on other variants, not left out, so the later tabs keep their numbers:
    // АПВ stays 4 even when ЗОП, number 3, is not shown.
    pageTestNewSub->setTabVisible(pageTestNewSub->indexOf(zop), l);
    pageTestNewSub->setTabVisible(pageTestNewSub->indexOf(prvv), l);
    return page;
}

// ---- the grids
// -----------------------------------------------------------------------------------

void TFormMRZC::FillPlanGrids() {
    if (!mrzs_) return;
    // The layout is rebuilt only if variant or firmware differs from the one Grids was made for.
    // It has to come first, as the steps below write into its cells.
    if (Grids.Variant() != variant_ || Grids.Firmware51() != Firmware51())
        Grids.Layout(variant_, Firmware51());
    // The expected values go in before the results are evaluated on the same grids, and the
    // widgets are refreshed last so that they show both.
    FillExpectedValues(Grids, *mrzs_, DeviceRangeTable.UMaxAC);
    EvaluateMrzsResults(Grids, *mrzs_, DeviceRangeTable.UMaxAC);
    ShowPlanGrids();
}

// Copies Grids and the plan flags into the widgets without computing anything. FillPlanGrids and
// ShowResults both end up here, so values must already be up to date in Grids.
void TFormMRZC::ShowPlanGrids() {
    if (!mrzs_) return;
    const bool fw51 = Firmware51();
    // Cleared, not restored, at the end, so a caller that is itself filling must set the flag
    // again afterwards.
    filling_ = true;
    for (int k = 0; k < kMrzsGridCount; ++k) {
        const auto grid = static_cast<TMrzsGrid>(k);
        TMrzsGridWidget* w = planGrids[size_t(k)];
        if (!w) continue;
        const TMrzsGridLayout& layout = Grids.Grid(grid);
        const int first = layout.FixedColumn ? 1 : 0;
        // Row 0 of Grids holds the headings and is not a widget row. A grid of 5 rows and 6
        // columns with a fixed column becomes a widget of 4 rows and 5 columns.
        const int rows = Grids.RowCount(grid) - 1;
        const int columns = Grids.ColumnCount(grid) - first;
        // Shaping is repeated only when the size has changed; otherwise just the texts are
        // renewed.
        if (w->rowCount() != rows || w->columnCount() != columns) {
            QStringList heads, titles;
            std::vector<int> widths;
            for (size_t c = size_t(first); c < layout.Columns.size(); ++c) {
                heads << Q(layout.Columns[c].Heading);
                widths.push_back(layout.Columns[c].Width);
            }
            if (layout.FixedColumn)
                for (const std::string& t : layout.Rows) titles << Q(t);
            w->Shape(heads, rows, titles, layout.FixedColumn ? layout.Columns[0].Width : 0, widths);
            // Header height plus the rows plus 4 pixels: four rows give the header and 76 pixels.
            w->setFixedHeight(w->horizontalHeader()->height() + rows * kPlanRowHeight + 4);
        }
        for (int r = 1; r <= rows; ++r)
            for (int c = first; c < Grids.ColumnCount(grid); ++c)
                w->SetText(r - 1, c - first, Q(Grids.Cell(grid, r, c)));
        // At least the designed widths, wider where the texts need it.
        w->resizeColumnsToContents();
        // Content width plus 6 pixels, but not less than the designed width. With a design of 70,
        // a content of 50 gives 70 and a content of 80 gives 86. The fitting above must run first,
        // since its result is read here.
        for (int c = first; c < Grids.ColumnCount(grid); ++c)
            w->setColumnWidth(c - first, std::max(w->columnWidth(c - first) + 6,
                                                  layout.Columns[size_t(c)].Width));
        gbPlan[size_t(k)]->setVisible(MrzsGridShown(grid, variant_, fw51));
        const int flag = MrzsGridPlanFlag(grid);
        if (flag >= 0 && cbPlan[size_t(k)]) {
            cbPlan[size_t(k)]->setChecked(mrzs_->TestPlan[size_t(flag)]);
            // Only grids that MrzsGridEnabledByFlag names are greyed with their flag; the others
            // stay usable when unticked.
            if (MrzsGridEnabledByFlag(grid)) w->setEnabled(mrzs_->TestPlan[size_t(flag)]);
        }
        w->Redraw();
    }
    cbTimeHaracter->setChecked(mrzs_->TestPlan[3]);
    filling_ = false;
}

void TFormMRZC::PlanCell(TMrzsGrid grid, int row, int column) {
    // Markers are frozen while a run is going on, so the steps chosen for it cannot change under
    // it.
    if (!mrzs_ || (run_ && run_->Running)) return;
    const int c = column + (Grids.Grid(grid).FixedColumn ? 1 : 0);
    // Converts to layout coordinates as Look does, but redraws with the widget's own. A refused
    // toggle redraws nothing.
    if (MrzsToggleMarker(*mrzs_, grid, row + 1, c, Firmware51()))
        planGrids[size_t(grid)]->RedrawCell(row, column);
}

void TFormMRZC::PlanCheckClicked(TMrzsGrid grid) {
    if (filling_ || !mrzs_) return;
    const int flag = MrzsGridPlanFlag(grid);
    if (flag < 0) return;
    const bool on = cbPlan[size_t(grid)]->isChecked();
    mrzs_->TestPlan[size_t(flag)] = on;
    // Applies the same rule as ShowPlanGrids at once, so a click needs no full refresh.
    if (MrzsGridEnabledByFlag(grid)) planGrids[size_t(grid)]->setEnabled(on);
}

// Brings up the tab that belongs to a step kind. The ranges do not overlap, so the order of the
// tests is free. Kinds 37 and 38 lie outside their neighbours' ranges and are added by hand: 37
// opens tab 1 and 38 opens tab 4. A kind that matches nothing, such as 11, leaves the current tab.
void TFormMRZC::ShowStepKindPage(TMRZCStepKind k) {
    int page = -1;
    if (k >= 0 && k <= 6) page = 0;
    if ((k >= 7 && k <= 10) || k == 37) page = 1;
    if (k >= 12 && k <= 20) page = 2;
    if (k >= 25 && k <= 27) page = 3;
    if ((k >= 21 && k <= 24) || k == 38) page = 4;
    if (k >= 28 && k <= 36) page = 5;
    if (page >= 0 && pageTestNewSub->currentIndex() != page) pageTestNewSub->setCurrentIndex(page);
}

// ---- the run ------------------------------------------------------------------------------------

void TFormMRZC::btStartClick() {
    if (!run_) return;
    // The same button starts and stops: while a run is active, a click only asks it to stop and
    // leaves the page as it is.
    if (run_->Running) {
        run_->StopByUser();
        return;
    }
    // The test page is brought to the front before the start, so the tabs and values that the run
    // changes are in view.
    pageMain->setCurrentWidget(pageTestNew);
    run_->Start();
}

// Locks or frees the window around a run. The Start button is not among the controls, because
// btStartClick also needs it for stopping. The group boxes are used without a null test, so
// BuildTestPage must have run before.
void TFormMRZC::EnableRunControls(bool enabled) {
    // The host's callback is optional and is skipped when unset.
    if (ModuleHost.EnableMainForm) ModuleHost.EnableMainForm(enabled);
    PageChangeAllowed = enabled;
    for (QAction* a : {miClose, miWriteUst, miReadUst}) a->setEnabled(enabled);
    for (TMrzsGrid g : {TMrzsGrid::TripReturn, TMrzsGrid::IOrgan, TMrzsGrid::UOrgan,
                        TMrzsGrid::POrgan, TMrzsGrid::TimeNZZ, TMrzsGrid::BlockNZZ})
        gbPlan[size_t(g)]->setEnabled(enabled);
    gbParam->setEnabled(enabled);
    // Freeing the controls does not always enable this button: with an empty ObjectList it stays
    // off.
    if (btStartScenario) btStartScenario->setEnabled(enabled && !ObjectList.empty());
}

void TFormMRZC::ShowStartCaption(const std::string& caption, bool red) {
    // Passes false as the leading argument that the inherited method takes. The class name in
    // front selects that method.
    TFormOvercurrent::ShowStartCaption(false, caption, red);
}

void TFormMRZC::ShowElapsed(const std::string& text) {
    // The qualified name is essential here: without it the method would call itself without end.
    TFormOvercurrent::ShowElapsed(text);
}

void TFormMRZC::ShowStepValue(const std::string& prefix, const std::string& value,
                              const std::string& unit, bool visible) {
    // The two labels are not hidden with the field, so a caller that hides the value should pass
    // empty texts to blank them.
    lbVar->setText(Q(prefix));
    edViewValue->setText(Q(value));
    lbUnitVar->setText(Q(unit));
    edViewValue->setVisible(visible);
}

void TFormMRZC::ShowObjectNumber(const std::string& text) {
    edNumObj->setText(Q(text));
}

void TFormMRZC::ShowPointStarted(int index) {
    TFormOvercurrent::ShowPointStarted(index);
}

void TFormMRZC::HidePointMarker() {
    ShowRunEnded();
}

void TFormMRZC::ShowResults() {
    // Shows the grids as they stand, with no new evaluation; recomputing is the work of
    // FillPlanGrids.
    ShowPlanGrids();
    // The test points' results too: a run clears those it is about to measure.
    FillMeasuredColumn();
    // The graph is rebuilt after the measured column is filled and before the repaint, so the
    // preview is drawn from the new one.
    BuildResultGraph(false);
    RepaintPreview();
}
