/*
 * Adds the page for ramping the outputs from start to end coordinates, with a third set for the
 * coordinates reached. Each set has its own edits, but the three diagrams of RegimGeneratorAC
 * share one picture, slider and group of step, position and maximum fields. ActiveRampDiagram says
 * which set is being edited: 1 start, 2 end. Entering an edit makes its set active and rebinds the
 * shared controls to that set's diagram. The opener must set the regime before BindRampDiagrams
 * and ShowRampRegime have any effect.
 */
#include "testsys/testwin/ui/FormGenAC.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "graphlib/drawing/ui/ScrollTimeWidget.h"
#include "platform/MessageService.h"
#include "platform/qt/QtText.h"
#include "testsys/regimes/RegimGeneratorAC.h"
#include "testsys/regimes/ui/VectControlsQt.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/PageRules.h"
#include "testsys/testwin/ui/PageWidgets.h"
#include "testsys/testwin/ui/SpinButton.h"

namespace {

constexpr int kColumnWidth = 205;
constexpr int kEdit = 58;
// Close to the largest double, about 1.797e308, so in practice only the lower limit kMinRampSpeed
// restricts a speed.
constexpr double kMaxSpeed = 1.7e308;
/// Disabled edits of the reached coordinates: grey with white text.
const char* const kCurrentEditStyle = "QLineEdit { background-color: #808080; color: white; }";

// Compares pointers, not contents; edUIGEnter uses it to find out which set an edit belongs to.
template <size_t N>
bool Contains(const std::array<TVectLineEdit*, N>& edits, const TVectLineEdit* e) {
    return std::find(edits.begin(), edits.end(), e) != edits.end();
}

}  // namespace

TFormGenAC::TFormGenAC(QWidget* parent) : TFormDigram(parent) {
    BuildPage();
}

// The diagrams were given pointers to this window's controls, so they are unbound before the
// widgets are destroyed. RegimGeneratorAC must therefore be null or still alive at this point.
TFormGenAC::~TFormGenAC() {
    if (!RegimGeneratorAC) return;
    UnbindVectDiagram(RegimGeneratorAC->StartDiagram.get());
    UnbindVectDiagram(RegimGeneratorAC->EndDiagram.get());
    UnbindVectDiagram(RegimGeneratorAC->CurrentDiagram.get());
}

// ---- the page --------------------------------------------------------------------------------

void TFormGenAC::BuildSet(TCoordinateSet& set, int column, const QString& heading) {
    // The page must already exist, which is why BuildPage creates it before the first call. Column
    // 1, the end set, starts at x = 5 + 205 = 210.
    QWidget* p = pageGenAC;
    const int x = 5 + column * kColumnWidth;
    // The third column only displays the coordinates reached: its edits are disabled and get no
    // handlers.
    const bool current = column == 2;
    set.Heading = PlaceLabel(p, heading, x, 3);
    set.gbU = PlaceGroup(p, "Напряжение", x, 20, kColumnWidth - 5, 100);
    set.gbI = PlaceGroup(p, "Ток", x, 123, kColumnWidth - 5, 100);
    set.gbF = PlaceGroup(p, "Частота, Гц", x, 226, kColumnWidth - 5, 52);
    for (int k = 0; k < 6; ++k) {
        QGroupBox* g = k < 3 ? set.gbU : set.gbI;
        // For k = 4 the row is 4 % 3 = 1, so the controls sit in the current group at y = 18 + 26
        // = 44.
        const int y = 18 + (k % 3) * 26;
        set.Name[k] = PlaceLabel(g, kOutputNames[k], 6, y + 2, 20);
        set.Value[k] = Place(new TVectLineEdit, g, 26, y, kEdit, 22);
        set.Unit[k] = Place(new TVectQLabel, g, 87, y + 2, 20, 18);
        set.Unit[k]->setText(k < 3 ? "В" : "A");
        set.Fi[k] = PlaceLabel(g, "φ", 108, y + 1, 10);
        set.Phase[k] = PlaceLabel(g, kPhaseLetters[k % 3], 117, y + 7, 8, 14);
        set.Angle[k] = Place(new TVectLineEdit, g, 126, y, kEdit, 22);
        set.Degree[k] = Place(new TVectQLabel, g, 186, y + 2, 10, 18);
        set.Degree[k]->setText("°");
        for (TVectLineEdit* e : {set.Value[k], set.Angle[k]}) {
            e->setAlignment(Qt::AlignRight);
            if (current) {
                e->setEnabled(false);
                e->setStyleSheet(kCurrentEditStyle);
            } else {
                connect(e, &TVectLineEdit::entered, this, [this, e] { edUIGEnter(e); });
            }
        }
    }
    set.Frequency = Place(new TVectLineEdit, set.gbF, 8, 20, 88, 22);
    set.Frequency->setAlignment(Qt::AlignRight);
    if (current) {
        set.Frequency->setEnabled(false);
        set.Frequency->setStyleSheet(kCurrentEditStyle);
        // The current set ends here without a spin button, so code that loops over all three sets
        // must not rely on Spin.
        return;
    }
    set.Spin = Place(new TSpinButton, set.gbF, 98, 18, 20, 26);
    // The handlers count the sets from 1, as ActiveRampDiagram does: column 0 becomes 1 for start,
    // column 1 becomes 2 for end.
    const int which = column + 1;
    connect(set.Frequency, &QLineEdit::editingFinished, this, [this, which] { edFGExit(which); });
    connect(set.Spin, &TSpinButton::downClick, this, [this, which] { sbFGDownClick(which); });
    connect(set.Spin, &TSpinButton::upClick, this, [this, which] { sbFGUpClick(which); });
}

void TFormGenAC::BuildPage() {
    pageGenAC = new QWidget;
    QWidget* p = pageGenAC;
    BuildSet(StartSet, 0, " Начальные координаты ");
    BuildSet(EndSet, 1, " Конечные координаты ");
    BuildSet(CurrentSet, 2, " Текущие координаты ");

    gbSpeedGen = PlaceGroup(p, "Скорость", 5, 283, 360, 80);
    // The index in these arrays identifies the speed in ShowRampRegime and edSpeedExit too, so all
    // of them must keep the order dU, dφu, dI, dφi, df.
    const char* const speedNames[5] = {"dU/dt:", "dφu/dt:", "dI/dt:", "dφi/dt:", "df/dt:"};
    const int speedX[5] = {8, 124, 8, 124, 240};
    const int speedY[5] = {20, 20, 48, 48, 20};
    for (int i = 0; i < 5; ++i) {
        PlaceLabel(gbSpeedGen, speedNames[i], speedX[i], speedY[i] + 2, 48);
        edSpeed[i] = Place(new QLineEdit, gbSpeedGen, speedX[i] + 50, speedY[i], 60, 22);
        edSpeed[i]->setAlignment(Qt::AlignRight);
        connect(edSpeed[i], &QLineEdit::editingFinished, this, [this, i] { edSpeedExit(i); });
    }
    gbRegimAC = PlaceGroup(p, "Режим", 370, 283, 140, 50);
    cbRegim = Place(new QComboBox, gbRegimAC, 8, 20, 124, 22);
    for (const char* item : kRampModeItems) cbRegim->addItem(item);
    // Qt emits `activated` only for a choice by the user, so ShowRampRegime can set the index
    // without running cbRegimChange.
    connect(cbRegim, &QComboBox::activated, this, [this](int) { cbRegimChange(); });
    btNull = PlaceButton(p, "U, I = 0", 370, 337);
    btStartGenAC = PlaceButton(p, "Старт", 460, 337, 75);
    QFont bold = btStartGenAC->font();
    bold.setBold(true);
    btStartGenAC->setFont(bold);
    pnTimeGenAC = PlaceTimePanel(p, 540, 337, 80, 27);
    connect(btNull, &QPushButton::clicked, this, [this] { btNullClick(); });
    connect(btStartGenAC, &QPushButton::clicked, this, [this] { btStartGenClick(); });

    gbVectDiagram1 = PlaceGroup(p, "Векторная диаграмма", kRightColumnX, 5, 342, 418);
    QWidget* g = gbVectDiagram1;
    lbStep1 = PlaceLabel(g, "Шаг", 10, 16);
    edStep1 = Place(new TVectLineEdit, g, 9, 30, 72, 22);
    lbPositionFi1 = Place(new TVectQLabel, g, 92, 14, 12, 18);
    lbPositionFi1->setText("φ");
    lbPosition1 = Place(new TVectQLabel, g, 104, 16, 60, 18);
    edPosition1 = Place(new TVectLineEdit, g, 92, 30, 72, 22);
    edPosition1->setEnabled(false);
    lbMax1 = PlaceLabel(g, "Максимум", 178, 16);
    edMax1 = Place(new TVectLineEdit, g, 176, 30, 72, 22);
    edMax1->setEnabled(false);
    for (TVectLineEdit* e : {edStep1, edPosition1, edMax1}) e->setAlignment(Qt::AlignRight);
    pnVectDiagram1 = PlacePicturePanel(g, 9, 80, 325, 325);
    pbVectDiagram1 = Place(new TVectDiagramBox, pnVectDiagram1, 2, 2, 321, 321);

    pageMain->addTab(pageGenAC, "Изменение координат");
}

void TFormGenAC::CreateRampSlider(int left, int top, int width) {
    // A second call changes nothing, so the first one fixes the slider's position and width.
    // BuildPage must have run, because the slider is placed in gbVectDiagram1.
    if (sbGenAC) return;
    sbGenAC = new TScrollTimeWidget(gbVectDiagram1);
    sbGenAC->Bar().SetProportional(false);
    sbGenAC->Bar().SetBounds(left, top, width);
    sbGenAC->show();
    // Points into the widget, while the diagrams are given the address of RampSliderAC itself.
    RampSliderAC.Bar = &sbGenAC->Bar();
}

// ---- operations ------------------------------------------------------------------------------

void TFormGenAC::BindSet(TVectDiagram& diagram, const TCoordinateSet& set) {
    // The edits and unit labels come from `set`; everything else is the same for each of the three
    // diagrams. That is why edUIGEnter has to rebind when the active set changes.
    TVectDiagramControls c;
    c.PaintBox = pbVectDiagram1;
    c.Slider = &RampSliderAC;
    c.PopupEnabled = false;
    for (size_t k = 0; k < 6; ++k) {
        c.ValueEdits[k] = set.Value[k];
        c.AngleEdits[k] = set.Angle[k];
        c.UnitLabels[k] = set.Unit[k];
        c.AngleUnitLabels[k] = set.Degree[k];
    }
    c.PositionAngleLabel = lbPositionFi1;
    c.PositionLabel = lbPosition1;
    c.PositionEdit = edPosition1;
    c.StepEdit = edStep1;
    c.MaxEdit = edMax1;
    diagram.BindControls(c);
}

void TFormGenAC::BindRampDiagrams() {
    if (!RegimGeneratorAC) return;
    BindSet(*RegimGeneratorAC->StartDiagram, StartSet);
    BindSet(*RegimGeneratorAC->EndDiagram, EndSet);
    BindSet(*RegimGeneratorAC->CurrentDiagram, CurrentSet);
}

void TFormGenAC::ShowRampRegime() {
    if (!RegimGeneratorAC) return;
    const TRegimGeneratorAC& r = *RegimGeneratorAC;
    StartSet.Frequency->setText(Q(FormatFixed(r.StartDiagram->Frequency, 2)));
    EndSet.Frequency->setText(Q(FormatFixed(r.EndDiagram->Frequency, 2)));
    {
        // Keeps the box's other signals, such as currentIndexChanged, silent while the stored mode
        // is shown.
        const QSignalBlocker block(cbRegim);
        cbRegim->setCurrentIndex(r.StartDiagram->RampMode);
    }
    const double speeds[5] = {r.dUdt, r.dPhiUdt, r.dIdt, r.dPhiIdt, r.dFdt};
    for (size_t i = 0; i < 5; ++i) edSpeed[i]->setText(Q(FormatFixed(speeds[i], 2)));
    // Without a configuration the units are those of secondary values, V and A instead of kV and
    // kA.
    const bool primary = Config && Config->Primary;
    for (TCoordinateSet* set : {&StartSet, &EndSet, &CurrentSet})
        for (size_t k = 0; k < 6; ++k)
            set->Unit[k]->setText(k < 3 ? (primary ? "кВ" : "В") : (primary ? "кА" : "А"));
}

void TFormGenAC::ApplyLabelColors() {
    for (TCoordinateSet* set : {&StartSet, &EndSet, &CurrentSet})
        for (size_t k = 0; k < 6; ++k) {
            const TColor c = Settings.DisplayColors[k];
            SetLabelColor(set->Name[k], c);
            SetLabelColor(set->Fi[k], c);
            SetLabelColor(set->Phase[k], c);
        }
}

void TFormGenAC::DisableRampEditing() {
    // The enabled state of this box also serves as a flag: edUIGEnter tests it to see whether
    // editing was switched off. The coordinate edits are left alone here, so entering one of them
    // can switch the controls on again.
    pbVectDiagram1->setEnabled(false);
    btNull->setEnabled(false);
    // The slider is missing until CreateRampSlider has run.
    if (sbGenAC) sbGenAC->Bar().SetEnabled(false);
    edStep1->setEnabled(false);
    lbPosition1->setVisible(false);
    lbPositionFi1->setVisible(false);
}

void TFormGenAC::EnableDiagramBox() {
    // Reverses DisableRampEditing item by item; a control added to one of the two belongs in the
    // other as well.
    pbVectDiagram1->setEnabled(true);
    btNull->setEnabled(true);
    if (sbGenAC) sbGenAC->Bar().SetEnabled(true);
    edStep1->setEnabled(true);
    lbPosition1->setVisible(true);
    lbPositionFi1->setVisible(true);
}

TVectDiagram* TFormGenAC::ActiveDiagram() const {
    // Gives null without a regime and also while neither set is active, so callers must have made
    // sure of both.
    if (!RegimGeneratorAC) return nullptr;
    if (ActiveRampDiagram == 1) return RegimGeneratorAC->StartDiagram.get();
    if (ActiveRampDiagram == 2) return RegimGeneratorAC->EndDiagram.get();
    return nullptr;
}

// ---- handlers --------------------------------------------------------------------------------

void TFormGenAC::edUIGEnter(TVectLineEdit* edit) {
    if (!RegimGeneratorAC) return;
    const bool start = Contains(StartSet.Value, edit) || Contains(StartSet.Angle, edit);
    const bool end = Contains(EndSet.Value, edit) || Contains(EndSet.Angle, edit);
    // An edit outside the start and end sets changes nothing.
    if (!start && !end) return;
    TVectDiagram& s = *RegimGeneratorAC->StartDiagram;
    TVectDiagram& e = *RegimGeneratorAC->EndDiagram;
    if (end && ActiveRampDiagram != 2) {
        // The edit highlighted in the set being left gets its normal background back; CurrentEdit
        // may be null if none was selected there.
        if (ActiveRampDiagram == 1 && s.CurrentEdit) s.CurrentEdit->SetColor(clWindow);
        ActiveRampDiagram = 2;
        EnableDiagramBox();
        // The shared controls still belong to the other set's diagram, so they are rebound before
        // this one is painted.
        e.RebindControls();
        e.Paint();
    } else if (start && ActiveRampDiagram != 1) {
        if (ActiveRampDiagram == 2 && e.CurrentEdit) e.CurrentEdit->SetColor(clWindow);
        ActiveRampDiagram = 1;
        EnableDiagramBox();
        s.RebindControls();
        s.Paint();
    } else if (start && !pbVectDiagram1->isEnabled()) {
        // The start set was already active but its controls had been switched off by
        // DisableRampEditing. Returning to it clears the time shown and resets the coordinates
        // reached.
        EnableDiagramBox();
        pnTimeGenAC->clear();
        RegimGeneratorAC->CurrentDiagram->ResetVectors(true);
    }
    // Not null here: the regime was checked above, and a start or end edit leaves
    // ActiveRampDiagram at 1 or 2 even if it was neither before.
    ActiveDiagram()->SelectEdit(edit);
}

void TFormGenAC::edFGExit(int which) {
    if (!RegimGeneratorAC || (which != 1 && which != 2)) return;
    TVectDiagram& d = which == 1 ? *RegimGeneratorAC->StartDiagram : *RegimGeneratorAC->EndDiagram;
    TVectLineEdit* edit = which == 1 ? StartSet.Frequency : EndSet.Frequency;
    // The limits come from the device table. The outcome is only stored in the diagram of the
    // chosen set; nothing is sent from here.
    const TFrequencyEdit r =
        EditFrequency(edit->text().toStdString(), d.Frequency, DeviceRangeTable.FreqMin,
                      DeviceRangeTable.FreqMax, RampFrequencyTexts());
    if (r.Text) edit->setText(Q(*r.Text));
    for (const std::string& m : r.Messages) ShowError(m);
    if (r.Changed) d.Frequency = r.Value;
}

void TFormGenAC::StepRampFrequency(int which, bool up) {
    if (!RegimGeneratorAC || !Config || (which != 1 && which != 2)) return;
    TVectDiagram& d = which == 1 ? *RegimGeneratorAC->StartDiagram : *RegimGeneratorAC->EndDiagram;
    // Steps the diagram's own frequency in place, and the edit is rewritten only when
    // StepFrequency reports a change.
    if (StepFrequency(d.Frequency, Config->FreqDeviation, up, DeviceRangeTable.FreqMin,
                      DeviceRangeTable.FreqMax))
        (which == 1 ? StartSet : EndSet).Frequency->setText(Q(FormatFixed(d.Frequency, 2)));
}

void TFormGenAC::sbFGDownClick(int which) {
    StepRampFrequency(which, false);
}

void TFormGenAC::sbFGUpClick(int which) {
    StepRampFrequency(which, true);
}

void TFormGenAC::edSpeedExit(int which) {
    if (!RegimGeneratorAC || which < 0 || which > 4) return;
    TRegimGeneratorAC& r = *RegimGeneratorAC;
    // Pointers, so that the edited speed is written straight into the regime; the order must match
    // the edits built in BuildPage.
    double* speeds[5] = {&r.dUdt, &r.dPhiUdt, &r.dIdt, &r.dPhiIdt, &r.dFdt};
    double& v = *speeds[which];
    // The speed held so far is passed in as the last argument, and the result replaces it.
    v = ValidateFloatEditRange(edSpeed[static_cast<size_t>(which)], 2, "", kMaxSpeed, kMinRampSpeed,
                               v);
}

void TFormGenAC::cbRegimChange() {
    if (!RegimGeneratorAC) return;
    const int mode = cbRegim->currentIndex();
    // Qt gives -1 when no item is selected, and that must not be stored as a mode.
    if (mode < 0) return;
    // All three diagrams carry the same mode. ShowRampRegime reads it from the start diagram
    // alone, so the others must not differ.
    RegimGeneratorAC->StartDiagram->RampMode = mode;
    RegimGeneratorAC->EndDiagram->RampMode = mode;
    RegimGeneratorAC->CurrentDiagram->RampMode = mode;
    // ActiveRampDiagram passes on which set was being edited when the mode was chosen.
    if (mode == rmSymmetric) RegimGeneratorAC->MakeSymmetric(ActiveRampDiagram);
}

void TFormGenAC::btNullClick() {
    if (!RegimGeneratorAC) return;
    // Only the set being edited is reset; while neither is active, the button resets the
    // coordinates reached instead.
    if (ActiveRampDiagram == 1 || ActiveRampDiagram == 2) {
        TVectDiagramGenerator& d = ActiveRampDiagram == 1 ? *RegimGeneratorAC->StartDiagram
                                                          : *RegimGeneratorAC->EndDiagram;
        // The flag is true in the independent mode only, whereas the current diagram below is
        // reset with true in every mode.
        d.ResetVectors(d.RampMode == rmIndependent);
    } else {
        RegimGeneratorAC->CurrentDiagram->ResetVectors(true);
    }
    pbVectDiagram1->update();
}

void TFormGenAC::edCfgRangeExit(int tag) {
    // The base handler goes first, so that ACRangeChanged is read after it has dealt with the
    // edit.
    TFormDigram::edCfgRangeExit(tag);
    if (!RegimGeneratorAC || !ACRangeChanged) return;
    // The start and end diagrams take the new range from the configuration, and the current
    // diagram gets its limits through SetMaxRange.
    RegimGeneratorAC->StartDiagram->SetRangeFromConfig(true);
    RegimGeneratorAC->EndDiagram->SetRangeFromConfig(true);
    RegimGeneratorAC->CurrentDiagram->SetMaxRange();
}
