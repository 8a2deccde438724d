/*
 * Lays out the AC page at fixed coordinates and joins it to the diagram object that holds the
 * output values. The constructor builds the page and then its slider; once the opener has set
 * VectDiagram, BindVectDiagram passes the widgets over to the diagram. The page itself handles
 * only entry into the output edits, the frequency and the range change, and passes each on to the
 * diagram. The destructor detaches the diagram before the widgets go.
 */
#include "testsys/testwin/ui/FormVectorsAC.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "graphlib/core/TextUtils.h"
#include "graphlib/drawing/ui/ScrollTimeWidget.h"
#include "platform/MessageService.h"
#include "testsys/regimes/VectDiagram.h"
#include "testsys/regimes/ui/VectControlsQt.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/PageRules.h"
#include "testsys/testwin/ui/PageWidgets.h"
#include "testsys/testwin/ui/SpinButton.h"

namespace {

// Rows start at y = 20, 47 and 74; with edits 22 high the gap is 5 and the last row ends at 96,
// inside the group height of 104.
constexpr int kRowTop = 20;
constexpr int kRowStep = 27;
constexpr int kEditWidth = 72;
constexpr int kEditHeight = 22;

void ShowMessages(const std::vector<std::string>& messages) {
    for (const std::string& m : messages) ShowError(m);
}

}  // namespace

TFormVectorsAC::TFormVectorsAC(QWidget* parent) : TFormCfgDevice(parent) {
    // BuildPage is private and not virtual, so this builds the AC page alone. It comes first
    // because it creates gbVectDiagram, the slider's parent.
    BuildPage();
    sbVectDiagram = new TScrollTimeWidget(gbVectDiagram);
    sbVectDiagram->Bar().SetProportional(false);
    sbVectDiagram->Bar().SetBounds(8, 54, 380);
    VectSlider.Bar = &sbVectDiagram->Bar();
}

TFormVectorsAC::~TFormVectorsAC() {
    // The controls go after this: the focus leaving an edit as they go must not reach the
    // handlers of a window that is no longer whole.
    for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
    // The edits and VectSlider are destroyed only after this body, so the diagram must drop its
    // pointers to them now. A null diagram is accepted.
    UnbindVectDiagram(VectDiagram);
}

void UnbindVectDiagram(TVectDiagram* diagram) {
    if (!diagram) return;
    diagram->BindControls({});
    // The selected edit and the drag are cleared as well, so that neither carries over to the next
    // window that shows the diagram.
    diagram->CurrentEdit = nullptr;
    diagram->Dragged = nullptr;
}

// ---- the page --------------------------------------------------------------------------------

void TFormVectorsAC::BuildOutputGroup(QGroupBox* g, int first) {
    // r is the row in the group and k the output's index in all arrays: first = 3 and r = 1 give k
    // = 4, which is "Ib" with the phase letter "b".
    for (int r = 0; r < 3; ++r) {
        const int k = first + r;
        const int y = kRowTop + r * kRowStep;
        lbName[k] = PlaceLabel(g, kOutputNames[k], 8, y + 2, 24);
        edValue[k] = Place(new TVectLineEdit, g, 34, y, kEditWidth, kEditHeight);
        lbUnit[k] = Place(new TVectQLabel, g, 110, y + 2, 26, 18);
        lbUnit[k]->setText(k < 3 ? "В" : "A");
        lbFi[k] = PlaceLabel(g, "φ", 142, y + 1, 12);
        lbPhase[k] = PlaceLabel(g, kPhaseLetters[r], 152, y + 7, 10, 14);
        edAngle[k] = Place(new TVectLineEdit, g, 166, y, kEditWidth, kEditHeight);
        lbDegree[k] = Place(new TVectQLabel, g, 242, y + 2, 12, 18);
        lbDegree[k]->setText("°");
        for (TVectLineEdit* e : {edValue[k], edAngle[k]}) {
            e->setAlignment(Qt::AlignRight);
            // With this as the context object the lambda counts as a connection to the window,
            // which is what lets disconnect(this) in the destructor remove it.
            connect(e, &TVectLineEdit::entered, this, [this, e] { edUIEnter(e); });
        }
    }
}

void TFormVectorsAC::BuildPage() {
    pageVectorsAC = new QWidget;
    QWidget* p = pageVectorsAC;
    gbU = PlaceGroup(p, "Напряжение", 5, 5, 370, 104);
    gbI = PlaceGroup(p, "Ток", 5, 112, 370, 104);
    BuildOutputGroup(gbU, 0);
    BuildOutputGroup(gbI, 3);

    gbFVD = PlaceGroup(p, "Частота, Гц", 5, 219, 130, 52);
    edFVD = Place(new QLineEdit, gbFVD, 8, 21, 88, kEditHeight);
    edFVD->setAlignment(Qt::AlignRight);
    sbFVD = Place(new TSpinButton, gbFVD, 98, 19, 20, 26);
    connect(edFVD, &QLineEdit::editingFinished, this, [this] { edFVDExit(); });
    connect(sbFVD, &TSpinButton::downClick, this, [this] { sbFVDDownClick(); });
    connect(sbFVD, &TSpinButton::upClick, this, [this] { sbFVDUpClick(); });

    pnTimeVD = PlaceTimePanel(p, 5, 280, 90, 27);
    btStartVD = PlaceButton(p, "Старт", 101, 280);
    QFont bold = btStartVD->font();
    bold.setBold(true);
    btStartVD->setFont(bold);
    btStopVD = PlaceButton(p, "Отменить", 191, 280);
    btStopVD->setEnabled(false);
    btRegimsVD = PlaceButton(p, "Режим", 281, 280);
    // The lambdas call virtual handlers at click time, so the override of a higher level runs
    // although the connection is made in this base constructor.
    connect(btStartVD, &QPushButton::clicked, this, [this] { btStartVDClick(); });
    connect(btStopVD, &QPushButton::clicked, this, [this] { btStopVDClick(); });
    connect(btRegimsVD, &QPushButton::clicked, this, [this] { btRegimsVDClick(); });

    gbVectDiagram = PlaceGroup(p, "Векторная диаграмма", kRightColumnX, 5, 398, 468);
    QWidget* g = gbVectDiagram;
    lbStep = PlaceLabel(g, "Шаг", 10, 16);
    edStep = Place(new TVectLineEdit, g, 8, 30, kEditWidth, kEditHeight);
    lbPositionFi = Place(new TVectQLabel, g, 92, 14, 12, 18);
    lbPositionFi->setText("φ");
    lbPositionFi->setVisible(false);
    lbPosition = Place(new TVectQLabel, g, 104, 16, 60, 18);
    edPosition = Place(new TVectLineEdit, g, 92, 30, kEditWidth, kEditHeight);
    edPosition->setEnabled(false);
    lbMax = PlaceLabel(g, "Максимум", 178, 16);
    edMax = Place(new TVectLineEdit, g, 176, 30, kEditWidth, kEditHeight);
    edMax->setEnabled(false);
    for (TVectLineEdit* e : {edStep, edPosition, edMax}) e->setAlignment(Qt::AlignRight);
    pnVectDiagram = PlacePicturePanel(g, 9, 78, 380, 380);
    pbVectDiagram = Place(new TVectDiagramBox, pnVectDiagram, 2, 2, 376, 376);

    pageMain->addTab(pageVectorsAC, "Векторная диаграмма");
}

// ---- operations ------------------------------------------------------------------------------

void TFormVectorsAC::BindVectDiagram() {
    // Index k means the same output in the diagram's arrays as on the page. Only the current
    // diagram is touched: one that is being replaced must be released separately with
    // UnbindVectDiagram.
    if (!VectDiagram) return;
    TVectDiagramControls c;
    c.PaintBox = pbVectDiagram;
    c.Slider = &VectSlider;
    c.PopupEnabled = true;
    for (size_t k = 0; k < 6; ++k) {
        c.ValueEdits[k] = edValue[k];
        c.AngleEdits[k] = edAngle[k];
        c.UnitLabels[k] = lbUnit[k];
        c.AngleUnitLabels[k] = lbDegree[k];
    }
    c.PositionAngleLabel = lbPositionFi;
    c.PositionLabel = lbPosition;
    c.PositionEdit = edPosition;
    c.StepEdit = edStep;
    c.MaxEdit = edMax;
    VectDiagram->BindControls(c);
}

void TFormVectorsAC::ShowFrequency() {
    if (VectDiagram) edFVD->setText(QString::fromStdString(FormatFixed(VectDiagram->Frequency, 2)));
}

void TFormVectorsAC::ApplyLabelColors() {
    for (size_t k = 0; k < 6; ++k) {
        const TColor c = Settings.DisplayColors[k];
        SetLabelColor(lbName[k], c);
        SetLabelColor(lbFi[k], c);
        SetLabelColor(lbPhase[k], c);
    }
}

// ---- handlers --------------------------------------------------------------------------------

void TFormVectorsAC::edUIEnter(TVectLineEdit* edit) {
    if (VectDiagram) VectDiagram->SelectEdit(edit);
}

void TFormVectorsAC::ApplyFrequency(double f) {
    // Callers have checked VectDiagram. The frequency is stored first so that the outputs go out
    // with the new value.
    VectDiagram->Frequency = f;
    VectDiagram->SendOutputs(true);
}

void TFormVectorsAC::edFVDExit() {
    if (!VectDiagram) return;
    const TFrequencyEdit r =
        EditFrequency(edFVD->text().toStdString(), VectDiagram->Frequency, DeviceRangeTable.FreqMin,
                      DeviceRangeTable.FreqMax, RussianFrequencyTexts());
    // setText does not emit editingFinished, so correcting the text does not call this handler
    // again. A correction of the text without Changed sends nothing.
    if (r.Text) edFVD->setText(QString::fromStdString(*r.Text));
    ShowMessages(r.Messages);
    if (r.Changed) ApplyFrequency(r.Value);
}

void TFormVectorsAC::sbFVDDownClick() {
    if (!VectDiagram || !Config) return;
    // Works on a copy: when StepFrequency refuses the step, the diagram and the edit keep their
    // old value. Config is needed for the step size, FreqDeviation.
    double f = VectDiagram->Frequency;
    if (!StepFrequency(f, Config->FreqDeviation, false, DeviceRangeTable.FreqMin,
                       DeviceRangeTable.FreqMax))
        return;
    ApplyFrequency(f);
    ShowFrequency();
}

void TFormVectorsAC::sbFVDUpClick() {
    if (!VectDiagram || !Config) return;
    double f = VectDiagram->Frequency;
    if (!StepFrequency(f, Config->FreqDeviation, true, DeviceRangeTable.FreqMin,
                       DeviceRangeTable.FreqMax))
        return;
    ApplyFrequency(f);
    ShowFrequency();
}

void TFormVectorsAC::edCfgRangeExit(int tag) {
    // The base goes first, since ACRangeChanged is read as the outcome of its handling.
    TFormCfgDevice::edCfgRangeExit(tag);
    if (VectDiagram && ACRangeChanged) VectDiagram->SetRangeFromConfig(true);
}
