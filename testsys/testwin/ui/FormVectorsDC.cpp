/*
 * Builds the DC page and links it to a TDiagramDirect. The edits here are plain Qt line edits, so
 * they are wrapped in adapters owned by the window, and BindDirectDiagram hands over the adapters.
 * User input takes three paths: focus in a value edit arrives through the event filter, sign boxes
 * call back with themselves as sender, and the mode combos write the diagram's mode and then apply
 * the coupling. The slider is not made with the page but by a separate call to CreateDirectSlider.
 */
#include "testsys/testwin/ui/FormVectorsDC.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "graphlib/drawing/ui/ScrollTimeWidget.h"
#include "testsys/regimes/DiagramDirect.h"
#include "testsys/regimes/ui/DiagramDirectControlsQt.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/PageRules.h"
#include "testsys/testwin/ui/PageWidgets.h"
#include "testsys/testwin/ui/SignBox.h"

namespace {

constexpr int kRowTop = 20;
constexpr int kRowStep = 27;

// The item index is used elsewhere as the mode value itself, so the items must stay in the order
// of the constants, with cmdcIndependent equal to 0.
QComboBox* ModeCombo(QWidget* parent, int x, int y) {
    auto* c = Place(new QComboBox, parent, x, y, 130, 22);
    // The items are the texts the protocol prints for the modes.
    for (int32_t mode = cmdcIndependent; mode <= cmdcBC; ++mode)
        c->addItem(QString::fromStdString(CouplingModeDCText(mode)));
    return c;
}

}  // namespace

TFormVectorsDC::TFormVectorsDC(QWidget* parent) : TFormVectorsAC(parent) {
    BuildPage();
}

// The adapters and DirectSlider are members, destroyed right after this body and before the base
// destructor runs, so the diagram has to let go of them here.
TFormVectorsDC::~TFormVectorsDC() {
    // The controls go with the window; the diagram stays with its test object.
    if (DiagramDirect) DiagramDirect->BindControls({});
}

// ---- the page --------------------------------------------------------------------------------

void TFormVectorsDC::BuildDCGroup(QGroupBox* g, int first) {
    for (int r = 0; r < 3; ++r) {
        const int i = first + r;
        const int y = kRowTop + r * kRowStep;
        lbNameD[i] = PlaceLabel(g, kOutputNames[i], 8, y + 2, 24);
        pnSign[i] = Place(new QFrame, g, 36, y + 1, 21, 21);
        pnSign[i]->setFrameShape(QFrame::Panel);
        pnSign[i]->setFrameShadow(QFrame::Sunken);
        SetPanelColors(pnSign[i], clWhite);
        pbSign[i] = Place(new TSignBox, pnSign[i], 2, 2, 17, 17);
        TSignBox* box = pbSign[i];
        box->OnPaint = [this, box](Canvas& c) { pbSignPaint(box, c); };
        box->OnDblClick = [this, box] { pbSignDblClick(box); };
        edValueD[i] = Place(new QLineEdit, g, 62, y, 80, 22);
        edValueD[i]->setAlignment(Qt::AlignRight);
        // QLineEdit has no signal for gaining focus, so the window watches for it as an event
        // filter.
        edValueD[i]->installEventFilter(this);
        lbUnitD[i] = PlaceLabel(g, i < 3 ? "В" : "A", 146, y + 2, 24);
    }
}

void TFormVectorsDC::BuildPage() {
    pageVectorsDC = new QWidget;
    QWidget* p = pageVectorsDC;
    gbUDC = PlaceGroup(p, "Напряжение", 5, 5, 370, 128);
    gbIDC = PlaceGroup(p, "Ток", 5, 136, 370, 128);
    BuildDCGroup(gbUDC, 0);
    BuildDCGroup(gbIDC, 3);
    lbRegimUD = PlaceLabel(gbUDC, "Режим изменения:", 8, 102);
    cbRegimUD = ModeCombo(gbUDC, 150, 100);
    lbRegimID = PlaceLabel(gbIDC, "Режим изменения:", 8, 102);
    cbRegimID = ModeCombo(gbIDC, 150, 100);
    // activated fires only for a choice by the user, also when the same item is picked again;
    // ModeChanged filters that case out.
    connect(cbRegimUD, &QComboBox::activated, this, [this](int) { cbRegimUDChange(); });
    connect(cbRegimID, &QComboBox::activated, this, [this](int) { cbRegimIDChange(); });

    pnTimeDC = PlaceTimePanel(p, 5, 280, 90, 27);
    btStartDC = PlaceButton(p, "Старт", 101, 280);
    QFont bold = btStartDC->font();
    bold.setBold(true);
    btStartDC->setFont(bold);
    connect(btStartDC, &QPushButton::clicked, this, [this] { btStartDCClick(); });

    gbDirectDiagram = PlaceGroup(p, "Диаграмма", kRightColumnX, 5, 448, 478);
    QWidget* g = gbDirectDiagram;
    lbStepDC = PlaceLabel(g, "Шаг", 10, 16);
    edStepD = Place(new QLineEdit, g, 8, 30, 76, 22);
    lbPositionD = PlaceLabel(g, "", 92, 16, 70);
    edPositionD = Place(new QLineEdit, g, 92, 30, 76, 22);
    edPositionD->setEnabled(false);
    lbMaxDC = PlaceLabel(g, "Максимум", 178, 16);
    edMaxD = Place(new QLineEdit, g, 176, 30, 76, 22);
    edMaxD->setEnabled(false);
    for (QLineEdit* e : {edStepD, edPositionD, edMaxD}) e->setAlignment(Qt::AlignRight);
    pnDirect = PlacePicturePanel(g, 9, 78, 430, 338);
    pbDirect = Place(new TDirectPaintBoxQt, pnDirect, 2, 2, 426, 334);
    for (int i = 0; i < 6; ++i) {
        // Three columns and two rows: i = 4 gives x = 156 and y = 448, the place of "Ia + Ic".
        const int x = 10 + (i % 3) * 146, y = 422 + (i / 3) * 26;
        PlaceLabel(g, kPairNames[i], x, y + 2, 56);
        edPair[i] = Place(new QLineEdit, g, x + 58, y, 76, 22);
        edPair[i]->setAlignment(Qt::AlignRight);
        edPair[i]->setEnabled(false);
    }

    for (int i = 0; i < 6; ++i) {
        valueAdapters_[i] = std::make_unique<TDirectEditQt>(edValueD[i]);
        pairAdapters_[i] = std::make_unique<TDirectEditQt>(edPair[i]);
    }
    stepAdapter_ = std::make_unique<TDirectEditQt>(edStepD);
    positionAdapter_ = std::make_unique<TDirectEditQt>(edPositionD);
    maxAdapter_ = std::make_unique<TDirectEditQt>(edMaxD);
    positionLabelAdapter_ = std::make_unique<TDirectLabelQt>(lbPositionD);

    pageMain->addTab(pageVectorsDC, "Векторная диаграмма");
}

void TFormVectorsDC::CreateDirectSlider(int left, int top, int width) {
    // A second call keeps the first slider and ignores the new bounds.
    if (sbDirect) return;
    sbDirect = new TScrollTimeWidget(gbDirectDiagram);
    sbDirect->Bar().SetProportional(false);
    sbDirect->Bar().SetBounds(left, top, width);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    sbDirect->show();
    DirectSlider.Bar = &sbDirect->Bar();
}

TDirectEdit* TFormVectorsDC::ValueEditOf(int i) const {
    // i must be 0..5, as the index is not checked.
    return valueAdapters_[static_cast<size_t>(i)].get();
}

// ---- operations ------------------------------------------------------------------------------

void TFormVectorsDC::BindDirectDiagram() {
    if (!DiagramDirect) return;
    TDiagramDirectControls c;
    c.PaintBox = pbDirect;
    c.Slider = &DirectSlider;
    for (size_t i = 0; i < 6; ++i) {
        c.SignBoxes[i] = pbSign[i];
        c.ValueEdits[i] = valueAdapters_[i].get();
        c.Pairs[i] = pairAdapters_[i].get();
    }
    c.MaxEdit = maxAdapter_.get();
    c.StepEdit = stepAdapter_.get();
    // ValueEdit is the position field by the slider, not one of the six in ValueEdits.
    c.ValueEdit = positionAdapter_.get();
    c.NameLabel = positionLabelAdapter_.get();
    DiagramDirect->BindControls(c);
}

void TFormVectorsDC::ShowCouplingModes() {
    if (!DiagramDirect) return;
    // Setting the index from the diagram must not look like a choice by the user, so the combos
    // stay silent until the end of the method.
    const QSignalBlocker bu(cbRegimUD), bi(cbRegimID);
    cbRegimUD->setCurrentIndex(DiagramDirect->UMode);
    cbRegimID->setCurrentIndex(DiagramDirect->IMode);
    DiagramDirect->ShowPairValues();
}

void TFormVectorsDC::ApplyLabelColors() {
    // Hides the AC method of the same name instead of overriding it, so each level's labels need
    // their own call.
    for (size_t i = 0; i < 6; ++i) SetLabelColor(lbNameD[i], Settings.DisplayColors[i]);
}

// ---- handlers --------------------------------------------------------------------------------

bool TFormVectorsDC::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        for (int i = 0; i < 6; ++i)
            if (watched == edValueD[static_cast<size_t>(i)]) edUIDEnter(i);
    // The event is passed on, not consumed; returning true would keep the edit from handling its
    // own focus.
    return TFormVectorsAC::eventFilter(watched, event);
}

void TFormVectorsDC::edUIDEnter(int i) {
    if (DiagramDirect) DiagramDirect->SelectEdit(ValueEditOf(i));
}

void TFormVectorsDC::pbSignPaint(const TDirectPaintBox* sender, Canvas& canvas) {
    if (!DiagramDirect) return;
    const auto vectors = DiagramDirect->Vectors();
    for (size_t i = 0; i < 6; ++i)
        if (sender == pbSign[i]) DrawSignMark(vectors[i]->Sign, canvas);
}

void TFormVectorsDC::pbSignDblClick(const TDirectPaintBox* sender) {
    if (!DiagramDirect) return;
    const auto vectors = DiagramDirect->Vectors();
    TVectorDirect* q = nullptr;
    for (size_t i = 0; i < 6; ++i)
        if (sender == pbSign[i]) q = vectors[i];
    if (!q) return;
    DiagramDirect->Updating = true;
    // The sign is turned first so that the coupling starts from q's new state, and the outputs are
    // sent after both. A sign of 0 would stay 0.
    q->SetSign(-q->Sign);
    DiagramDirect->ApplyCoupling(q);
    DiagramDirect->SendOutputs(true);
    DiagramDirect->Updating = false;
    DiagramDirect->Paint();
    DiagramDirect->ShowPairValues();
}

void TFormVectorsDC::ModeChanged(QComboBox* combo, bool voltages) {
    if (!DiagramDirect) return;
    // A reference, so the assignment below changes the diagram's own mode. An index of -1 means
    // that the combo has no selection.
    int32_t& mode = voltages ? DiagramDirect->UMode : DiagramDirect->IMode;
    const int chosen = combo->currentIndex();
    if (chosen < 0 || chosen == mode) return;
    mode = chosen;
    if (voltages)
        DiagramDirect->ApplyUCoupling();
    else
        DiagramDirect->ApplyICoupling();
    // Switching to independent is the one change of mode that sends nothing from here.
    if (mode != cmdcIndependent) DiagramDirect->SendOutputs(true);
}

void TFormVectorsDC::cbRegimUDChange() {
    ModeChanged(cbRegimUD, true);
}

void TFormVectorsDC::cbRegimIDChange() {
    ModeChanged(cbRegimID, false);
}

void TFormVectorsDC::edCfgRangeExit(int tag) {
    // This runs the chain down to TFormCfgDevice before DCRangeChanged is read, so the AC diagram
    // has taken any new range of its own before the DC one does.
    TFormVectorsAC::edCfgRangeExit(tag);
    if (DCRangeChanged && DiagramDirect && Config)
        DiagramDirect->SetRangeFromConfig(Config->RangeDC, true);
}
