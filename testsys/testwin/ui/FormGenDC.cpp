/*
 * Builds the DC ramp page and keeps its controls in step with the start, end and current diagrams
 * of the DC ramp. Each set has its own sign boxes and value edits, while the picture, the slider
 * and the step, value, maximum and pair edits are bound to all three diagrams. Focus entering a
 * start or end edit makes that set active, and the active diagram then takes the shared controls
 * over. Speeds, mode and signs are written straight into the ramp, which the form does not own.
 * The ramp pointer has to be set before the diagrams are bound; without it the handlers return
 * early.
 */
#include "testsys/testwin/ui/FormGenDC.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "graphlib/drawing/ui/ScrollTimeWidget.h"
#include "platform/qt/QtText.h"
#include "testsys/regimes/RegimGeneratorDC.h"
#include "testsys/regimes/ui/DiagramDirectControlsQt.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/PageRules.h"
#include "testsys/testwin/ui/PageWidgets.h"
#include "testsys/testwin/ui/SignBox.h"

namespace {

constexpr int kColumnWidth = 175;
// Just below the largest double (about 1.797e308), so a speed has in practice no upper limit, only
// the lower one.
constexpr double kMaxSpeed = 1.7e308;
const char* const kCurrentEditStyle = "QLineEdit { background-color: #808080; color: white; }";

// An empty control set replaces the bound one, so the diagram lets go of the form's widgets and
// adapters. A null diagram is skipped.
void UnbindDirect(TDiagramDirect* d) {
    if (d) d->BindControls({});
}

}  // namespace

TFormGenDC::TFormGenDC(QWidget* parent) : TFormGenAC(parent) {
    BuildPage();
}

TFormGenDC::~TFormGenDC() {
    // The diagrams belong to the ramp, while the adapters they were bound to are members of this
    // form and are destroyed after this body. Unbinding has to happen here, while both still
    // exist.
    if (!RegimGeneratorDC) return;
    UnbindDirect(RegimGeneratorDC->StartDiagram.get());
    UnbindDirect(RegimGeneratorDC->EndDiagram.get());
    UnbindDirect(RegimGeneratorDC->CurrentDiagram.get());
}

// ---- the page --------------------------------------------------------------------------------

void TFormGenDC::BuildSet(TDirectSet& set, int column, const QString& heading) {
    QWidget* p = pageGenDC;
    const int x = 5 + column * kColumnWidth;
    // The column order on the page differs from the set numbers used by the handlers: columns 0,
    // 1, 2 become which = 1 (start), 2 (end), 0 (current).
    const int which = column == 2 ? 0 : column + 1;
    set.Heading = PlaceLabel(p, heading, x, 3);
    set.gbU = PlaceGroup(p, "Напряжение", x, 20, kColumnWidth - 5, 100);
    set.gbI = PlaceGroup(p, "Ток", x, 123, kColumnWidth - 5, 100);
    for (int i = 0; i < 6; ++i) {
        // Indices 0..2 are the voltages and 3..5 the currents, three rows in each group. For i = 4
        // the group is gbI and the row is 1, so y = 18 + 26 = 44.
        QGroupBox* g = i < 3 ? set.gbU : set.gbI;
        const int y = 18 + (i % 3) * 26;
        set.Name[i] = PlaceLabel(g, kOutputNames[i], 6, y + 2, 20);
        set.SignPanel[i] = Place(new QFrame, g, 28, y + 1, 21, 21);
        set.SignPanel[i]->setFrameShape(QFrame::Panel);
        set.SignPanel[i]->setFrameShadow(QFrame::Sunken);
        SetPanelColors(set.SignPanel[i], which == 0 ? RGB(128, 128, 128) : clWhite);
        set.Sign[i] = Place(new TSignBox, set.SignPanel[i], 2, 2, 17, 17);
        // The box stores no sign of its own: the handler looks it up in the diagram at each paint,
        // so a changed sign needs only a repaint.
        set.Sign[i]->OnPaint = [this, which, i](Canvas& c) { pbSignDPaint(which, i, c); };
        set.Value[i] = Place(new QLineEdit, g, 54, y, 84, 22);
        set.Value[i]->setAlignment(Qt::AlignRight);
        // The diagram works through this adapter and not with the QLineEdit itself. The set owns
        // it, and BindSet and SelectEdit pass on its raw pointer, so it must outlive the binding.
        set.Adapter[i] = std::make_unique<TDirectEditQt>(set.Value[i]);
        // The current set is output only. Its edits are disabled and get neither the event filter
        // nor a double-click handler, so set 0 cannot become the active one.
        if (which == 0) {
            set.Value[i]->setEnabled(false);
            set.Value[i]->setStyleSheet(kCurrentEditStyle);
        } else {
            set.Sign[i]->OnDblClick = [this, which, i] { pbSignDblClickD(which, i); };
            // QLineEdit has no signal for receiving the focus, so the form watches the edit's
            // events and turns FocusIn into edUIGDEnter.
            set.Value[i]->installEventFilter(this);
        }
    }
}

void TFormGenDC::BuildPage() {
    // Created without a parent; addTab at the end of this method hands the page to the tab widget,
    // which then owns it and its children.
    pageGenDC = new QWidget;
    QWidget* p = pageGenDC;
    BuildSet(StartSetDC, 0, " Начальные координаты ");
    BuildSet(EndSetDC, 1, " Конечные координаты ");
    BuildSet(CurrentSetDC, 2, " Текущие координаты ");

    gbSpeed_d = PlaceGroup(p, "Скорость", 5, 230, 250, 52);
    PlaceLabel(gbSpeed_d, "dU/dt:", 8, 22, 44);
    eddUdt_d = Place(new QLineEdit, gbSpeed_d, 54, 20, 64, 22);
    PlaceLabel(gbSpeed_d, "dI/dt:", 128, 22, 44);
    eddIdt_d = Place(new QLineEdit, gbSpeed_d, 174, 20, 64, 22);
    for (int i = 0; i < 2; ++i) {
        QLineEdit* e = i == 0 ? eddUdt_d : eddIdt_d;
        e->setAlignment(Qt::AlignRight);
        // editingFinished covers both Enter and leaving the edit, so one handler serves the two
        // cases.
        connect(e, &QLineEdit::editingFinished, this, [this, i] { edSpeedDExit(i); });
    }
    gbRegim_d = PlaceGroup(p, "Режим", 260, 230, 140, 52);
    cbRegim_d = Place(new QComboBox, gbRegim_d, 8, 20, 124, 22);
    for (const char* item : kRampModeItems) cbRegim_d->addItem(item);
    // activated is emitted for a choice by the user only, so setting the index from code does not
    // run the handler.
    connect(cbRegim_d, &QComboBox::activated, this, [this](int) { cbRegim_dChange(); });

    btNull_d = PlaceButton(p, "U, I = 0", 5, 290);
    btStartGenDC = PlaceButton(p, "Старт", 95, 290);
    QFont bold = btStartGenDC->font();
    bold.setBold(true);
    btStartGenDC->setFont(bold);
    pnTimeGenDC = PlaceTimePanel(p, 185, 290, 90, 27);
    connect(btNull_d, &QPushButton::clicked, this, [this] { btNull_dClick(); });
    connect(btStartGenDC, &QPushButton::clicked, this, [this] { btStartG_dClick(); });

    gbDirectDiagram1 = PlaceGroup(p, "Диаграмма", kRightColumnX, 5, 454, 478);
    QWidget* g = gbDirectDiagram1;
    lbStepGenDC = PlaceLabel(g, "Шаг", 10, 16);
    edStep_d = Place(new QLineEdit, g, 8, 30, 76, 22);
    lbValue_d = PlaceLabel(g, "", 92, 16, 70);
    edValue_d = Place(new QLineEdit, g, 92, 30, 76, 22);
    edValue_d->setEnabled(false);
    lbMaxGenDC = PlaceLabel(g, "Максимум", 178, 16);
    edMax_d = Place(new QLineEdit, g, 176, 30, 76, 22);
    edMax_d->setEnabled(false);
    for (QLineEdit* e : {edStep_d, edValue_d, edMax_d}) e->setAlignment(Qt::AlignRight);
    pnDiagram_d = PlacePicturePanel(g, 9, 78, 435, 338);
    pbDiagram_d = Place(new TDirectPaintBoxQt, pnDiagram_d, 2, 2, 431, 334);
    for (int i = 0; i < 6; ++i) {
        // Two rows of three pairs. For i = 4 the column is 1 and the row is 1, giving x = 10 + 146
        // = 156 and y = 422 + 26 = 448.
        const int x = 10 + (i % 3) * 146, y = 422 + (i / 3) * 26;
        PlaceLabel(g, kPairNames[i], x, y + 2, 56);
        edPair_d[i] = Place(new QLineEdit, g, x + 58, y, 76, 22);
        edPair_d[i]->setAlignment(Qt::AlignRight);
        edPair_d[i]->setEnabled(false);
        pairAdapters_[i] = std::make_unique<TDirectEditQt>(edPair_d[i]);
    }
    // There is one adapter for each shared control, and BindSet gives the same ones to the three
    // diagrams.
    stepAdapter_ = std::make_unique<TDirectEditQt>(edStep_d);
    valueAdapter_ = std::make_unique<TDirectEditQt>(edValue_d);
    maxAdapter_ = std::make_unique<TDirectEditQt>(edMax_d);
    nameAdapter_ = std::make_unique<TDirectLabelQt>(lbValue_d);

    pageMain->addTab(pageGenDC, "Изменение координат");
}

void TFormGenDC::CreateRampSliderDC(int left, int top, int width) {
    // A second call leaves the existing slider and its place unchanged.
    if (sbGenDC) return;
    sbGenDC = new TScrollTimeWidget(gbDirectDiagram1);
    sbGenDC->Bar().SetProportional(false);
    sbGenDC->Bar().SetBounds(left, top, width);
    sbGenDC->show();
    // BindSet gives the diagrams the address of RampSliderDC, and this pointer connects it with
    // the actual bar. The bar lives inside sbGenDC.
    RampSliderDC.Bar = &sbGenDC->Bar();
}

// ---- operations ------------------------------------------------------------------------------

void TFormGenDC::BindSet(TDiagramDirect& diagram, const TDirectSet& set) {
    // Only the sign boxes and value edits come from the set; everything else put into c is the
    // same for each diagram.
    TDiagramDirectControls c;
    c.PaintBox = pbDiagram_d;
    c.Slider = &RampSliderDC;
    for (size_t i = 0; i < 6; ++i) {
        c.SignBoxes[i] = set.Sign[i];
        c.ValueEdits[i] = set.Adapter[i].get();
        c.Pairs[i] = pairAdapters_[i].get();
    }
    c.MaxEdit = maxAdapter_.get();
    c.StepEdit = stepAdapter_.get();
    c.ValueEdit = valueAdapter_.get();
    c.NameLabel = nameAdapter_.get();
    diagram.BindControls(c);
}

void TFormGenDC::BindRampDiagrams() {
    // Binding before the opener has set the ramp does nothing, so the call has to come after that
    // assignment.
    if (!RegimGeneratorDC) return;
    BindSet(*RegimGeneratorDC->StartDiagram, StartSetDC);
    BindSet(*RegimGeneratorDC->EndDiagram, EndSetDC);
    BindSet(*RegimGeneratorDC->CurrentDiagram, CurrentSetDC);
}

void TFormGenDC::ShowRampRegime() {
    if (!RegimGeneratorDC) return;
    {
        // The combo takes the mode silently; the inner block ends the blocking before the speeds
        // are shown. The start diagram's mode stands for both, since cbRegim_dChange writes the
        // same value to start and end.
        const QSignalBlocker block(cbRegim_d);
        cbRegim_d->setCurrentIndex(RegimGeneratorDC->StartDiagram->RampMode);
    }
    eddUdt_d->setText(Q(FormatFixed(RegimGeneratorDC->dUdt, 2)));
    eddIdt_d->setText(Q(FormatFixed(RegimGeneratorDC->dIdt, 2)));
}

void TFormGenDC::ApplyLabelColors() {
    // The colour depends on the index alone, so the same output has the same colour in the three
    // sets.
    for (TDirectSet* set : {&StartSetDC, &EndSetDC, &CurrentSetDC})
        for (size_t i = 0; i < 6; ++i) SetLabelColor(set->Name[i], Settings.DisplayColors[i]);
}

void TFormGenDC::DisableRampEditingDC() {
    // The enabled state of the picture doubles as the mark that editing is off: edUIGDEnter tests
    // it to decide whether the page has to be brought back.
    pbDiagram_d->setEnabled(false);
    btNull_d->setEnabled(false);
    if (sbGenDC) sbGenDC->Bar().SetEnabled(false);
    edStep_d->setEnabled(false);
    lbValue_d->setVisible(false);
}

void TFormGenDC::EnableDiagramBoxDC() {
    // Reverses each step of DisableRampEditingDC; a control added to one of the two belongs in the
    // other as well.
    pbDiagram_d->setEnabled(true);
    btNull_d->setEnabled(true);
    if (sbGenDC) sbGenDC->Bar().SetEnabled(true);
    edStep_d->setEnabled(true);
    lbValue_d->setVisible(true);
}

TDiagramDirect* TFormGenDC::ActiveDiagramDC() const {
    // Null means that there is no ramp or that no set has been entered yet, so callers have to
    // test the result unless they have just set the active number.
    if (!RegimGeneratorDC) return nullptr;
    if (ActiveRampDiagramDC == 1) return RegimGeneratorDC->StartDiagram.get();
    if (ActiveRampDiagramDC == 2) return RegimGeneratorDC->EndDiagram.get();
    return nullptr;
}

// ---- handlers --------------------------------------------------------------------------------

bool TFormGenDC::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        for (int i = 0; i < 6; ++i) {
            // An edit belongs to one set and one index, so at most one of these calls runs for an
            // event. The event is not consumed: it goes on to the parent's filter and then to the
            // edit.
            if (watched == StartSetDC.Value[static_cast<size_t>(i)]) edUIGDEnter(1, i);
            if (watched == EndSetDC.Value[static_cast<size_t>(i)]) edUIGDEnter(2, i);
        }
    return TFormGenAC::eventFilter(watched, event);
}

void TFormGenDC::edUIGDEnter(int which, int i) {
    if (!RegimGeneratorDC || (which != 1 && which != 2) || i < 0 || i > 5) return;
    TDiagramDirect& s = *RegimGeneratorDC->StartDiagram;
    TDiagramDirect& e = *RegimGeneratorDC->EndDiagram;
    if (which == 2 && ActiveRampDiagramDC != 2) {
        // Both sets stay visible, so the edit selected in the set being left gets its normal
        // background back; otherwise two edits would look selected.
        if (ActiveRampDiagramDC == 1 && s.CurrentEdit) s.CurrentEdit->SetColor(clWindow);
        ActiveRampDiagramDC = 2;
        EnableDiagramBoxDC();
        // Start and end are bound to the same shared controls, so the newly active diagram has to
        // claim them before it paints.
        e.RebindControls();
        e.Paint();
    } else if (which == 1 && ActiveRampDiagramDC != 1) {
        if (ActiveRampDiagramDC == 2 && e.CurrentEdit) e.CurrentEdit->SetColor(clWindow);
        ActiveRampDiagramDC = 1;
        EnableDiagramBoxDC();
        s.RebindControls();
        s.Paint();
    } else if (which == 1 && !pbDiagram_d->isEnabled()) {
        // Reached only when the start set is already active and the picture is disabled. Going
        // back to editing clears the run time and the reached values.
        EnableDiagramBoxDC();
        pnTimeGenDC->clear();
        RegimGeneratorDC->CurrentDiagram->ResetVectors();
    }
    if (which == 1) s.ShowPairValues();
    const TDirectSet& set = which == 1 ? StartSetDC : EndSetDC;
    // ActiveDiagramDC cannot be null here: the ramp was tested at the top, and the branches above
    // leave the active number equal to which.
    ActiveDiagramDC()->SelectEdit(set.Adapter[static_cast<size_t>(i)].get());
}

void TFormGenDC::pbSignDblClickD(int which, int i) {
    if (!RegimGeneratorDC || (which != 1 && which != 2) || i < 0 || i > 5) return;
    QLineEdit* edit = (which == 1 ? StartSetDC : EndSetDC).Value[static_cast<size_t>(i)];
    // Taking the focus runs edUIGDEnter through the event filter, so the set is active and the
    // edit selected before the sign changes.
    edit->setFocus();
    // Without the focus (the window is not active) the enter handler is run here.
    if (QApplication::focusWidget() != edit) edUIGDEnter(which, i);
    TDiagramDirect& d =
        which == 1 ? *RegimGeneratorDC->StartDiagram : *RegimGeneratorDC->EndDiagram;
    TVectorDirect* q = d.Vectors()[static_cast<size_t>(i)];
    // Updating stays raised over the sign change and the coupling. The sign goes first so that
    // ApplyCoupling works from the new one, and the picture and pair values are refreshed once,
    // after both.
    d.Updating = true;
    q->SetSign(-q->Sign);
    d.ApplyCoupling(q);
    d.Updating = false;
    d.Paint();
    d.ShowPairValues();
}

void TFormGenDC::pbSignDPaint(int which, int i, Canvas& canvas) {
    if (!RegimGeneratorDC || i < 0 || i > 5) return;
    const TDiagramDirect* d = RegimGeneratorDC->CurrentDiagram.get();
    if (which == 1) d = RegimGeneratorDC->StartDiagram.get();
    if (which == 2) d = RegimGeneratorDC->EndDiagram.get();
    // The mark is white for the current set, whose panels are grey, and black on the white panels
    // of the other two.
    DrawSignMark(d->Vectors()[static_cast<size_t>(i)]->Sign, canvas,
                 which == 0 ? clWhite : clBlack);
}

void TFormGenDC::edSpeedDExit(int which) {
    if (!RegimGeneratorDC || (which != 0 && which != 1)) return;
    // v refers to the ramp's own field: its present value goes in as the last argument and the
    // validated result goes back to the same place.
    double& v = which == 0 ? RegimGeneratorDC->dUdt : RegimGeneratorDC->dIdt;
    v = ValidateFloatEditRange(which == 0 ? eddUdt_d : eddIdt_d, 2, "", kMaxSpeed, kMinRampSpeed,
                               v);
}

void TFormGenDC::cbRegim_dChange() {
    if (!RegimGeneratorDC) return;
    const int mode = cbRegim_d->currentIndex();
    if (mode < 0) return;
    // The item index is stored as the mode, so the order of kRampModeItems must match the mode
    // constants. Both edges have to carry the same mode.
    RegimGeneratorDC->StartDiagram->RampMode = mode;
    RegimGeneratorDC->EndDiagram->RampMode = mode;
    // The active set's number goes along, 0 when none was entered. Choosing the independent mode
    // leaves the values as they are.
    if (mode == rmdcSymmetric) RegimGeneratorDC->MakeSymmetric(ActiveRampDiagramDC);
    if (TDiagramDirect* d = ActiveDiagramDC()) d->ShowPairValues();
}

void TFormGenDC::btNull_dClick() {
    if (!RegimGeneratorDC) return;
    if (TDiagramDirect* d = ActiveDiagramDC()) {
        d->ResetVectors();
        d->ShowPairValues();
    }
    // The reached values are cleared even when no set is active.
    RegimGeneratorDC->CurrentDiagram->ResetVectors();
    pbDiagram_d->update();
}

void TFormGenDC::edCfgRangeExit(int tag) {
    // The parent goes first because DCRangeChanged is read only after its handling.
    TFormGenAC::edCfgRangeExit(tag);
    if (!RegimGeneratorDC || !DCRangeChanged || !Config) return;
    RegimGeneratorDC->StartDiagram->SetRangeFromConfig(Config->RangeDC, true);
    RegimGeneratorDC->EndDiagram->SetRangeFromConfig(Config->RangeDC, true);
    RegimGeneratorDC->CurrentDiagram->SetMaxRange();
}
