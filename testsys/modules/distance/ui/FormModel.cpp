/*
 * Builds the page on which the fault model is edited and keeps its controls in step with the
 * TParamDyst behind Model. The Show methods copy stored values into the controls; in the other
 * direction edParamExit recognises the edit that was left by its pointer and validates its text
 * into the matching value. ZS, kS and kL share one set of helpers addressed by value and part,
 * because each is shown both as Re and Im and as magnitude and angle. The page is built before
 * Model is set, so the handlers test Model first and pageModelShow fills the controls later. The
 * CT direction lives in the model and is copied to DataModuleCom on showing, on a choice and
 * before a run.
 */
#include "testsys/modules/distance/ui/FormModel.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>

#include <cmath>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "platform/qt/QtCanvas.h"
#include "testsys/modules/distance/ModelScheme.h"
#include "testsys/modules/distance/ParamDyst.h"
#include "testsys/modules/distance/VectDiagramDyst.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/ui/PageWidgets.h"

namespace {

constexpr int kEditH = 22;

QString Fixed(double x, int digits) {
    return QString::fromStdString(FormatFixed(x, digits));
}

}  // namespace

TFormModel::TFormModel(QWidget* parent) : TFormResult(parent) {
    BuildModelPage();
    // The distance window's chain does not show these pages.
    for (QWidget* page : {pageVectorsDC, pageGenAC, pageGenDC})
        pageMain->setTabVisible(pageMain->indexOf(page), false);
}

TFormModel::~TFormModel() = default;

// The edit passes itself to the slot, so one virtual handler serves the whole page and an override
// in a derived window is reached too. Qt emits editingFinished on Enter and on loss of focus, so
// the handler can also run for text that did not change.
QLineEdit* TFormModel::ParamEdit(QWidget* parent, int x, int y, int w) {
    auto* e = Place(new QLineEdit, parent, x, y, w, kEditH);
    e->setAlignment(Qt::AlignRight);
    connect(e, &QLineEdit::editingFinished, this, [this, e] { edParamExit(e); });
    return e;
}

void TFormModel::BuildModelPage() {
    pageModel = new QWidget;
    QWidget* p = pageModel;

    gbRozrShema = PlaceGroup(p, "Рассчетная схема", 5, 5, 395, 310);
    // The frame is two pixels larger than the drawing each way: with the image at (1, 1), a
    // one-pixel border stays visible around it.
    pnSchema =
        Place(new QFrame, gbRozrShema, 12, 22, kModelSchemeWidth + 2, kModelSchemeHeight + 2);
    pnSchema->setFrameShape(QFrame::Box);
    SetPanelColors(pnSchema, clWhite);
    imSchemaWhite = Place(new QLabel, pnSchema, 1, 1, kModelSchemeWidth, kModelSchemeHeight);
    QPixmap scheme(kModelSchemeWidth, kModelSchemeHeight);
    // A new pixmap has undefined contents, so it is filled before the scheme is drawn on it.
    scheme.fill(Qt::white);
    {
        // The inner block ends the painter before the pixmap goes to the label; a pixmap should
        // not be copied while a painter is still active on it.
        QPainter painter(&scheme);
        QtCanvas canvas(painter);
        DrawModelScheme(canvas);
    }
    imSchemaWhite->setPixmap(scheme);

    // A complex factor's group: its real and imaginary parts, magnitude and angle.
    auto factor = [this](QWidget* g, int y, const QString& k, QLineEdit*& re, QLineEdit*& im,
                         QLineEdit*& mod, QLineEdit*& fi) {
        QGroupBox* box = PlaceGroup(g, "Коэффициент", 8, y, 414, 48);
        PlaceLabel(box, "Re(" + k + "):", 6, 21, 48);
        // The edits arrive as references to the member pointers, so each assignment here fills a
        // member such as edKSRe or edKLRe.
        re = ParamEdit(box, 54, 19, 60);
        PlaceLabel(box, "Im(" + k + "):", 118, 21, 48);
        im = ParamEdit(box, 166, 19, 60);
        PlaceLabel(box, k + ":", 232, 21, 22);
        mod = ParamEdit(box, 254, 19, 60);
        PlaceLabel(box, "φ:", 320, 21, 16);
        fi = ParamEdit(box, 336, 19, 60);
        PlaceLabel(box, "°", 398, 21, 10);
        return box;
    };
    gbSystem = PlaceGroup(p, "Система", 410, 5, 430, 160);
    // A row of two edits with their labels and units (the second an angle unless named).
    auto row = [this](QWidget* g, int y, const char* l1, QLineEdit*& e1, const char* l2,
                      QLineEdit*& e2, const char* unit, const char* unit2 = "°", int unit2W = 12) {
        PlaceLabel(g, l1, 8, y + 2, 50);
        e1 = ParamEdit(g, 60, y);
        QLabel* u = PlaceLabel(g, unit, 135, y + 2, 24);
        PlaceLabel(g, l2, 170, y + 2, 40);
        e2 = ParamEdit(g, 212, y);
        PlaceLabel(g, unit2, 287, y + 2, unit2W);
        // The first unit's label is returned for a caller that has to change its text later, as
        // ShowModelParams does with lbUEA.
        return u;
    };
    row(gbSystem, 22, "RS:", edRS, "XS:", edXS, "Ом", "Ом", 24);
    row(gbSystem, 50, "ZS:", edZSMod, "φ ZS:", edZSFi, "Ом");
    pnCoefSystem = factor(gbSystem, 76, "kS", edKSRe, edKSIm, edKSMod, edKSFi);
    lbUEA = row(gbSystem, 130, "EA:", edEAMod, "φ EA:", edEAFi, "В");

    gbLine = PlaceGroup(p, "Линия", 410, 170, 430, 150);
    lbTypModel = PlaceLabel(gbLine, "Тип модели:", 8, 24, 80);
    cbModelNet = Place(new QComboBox, gbLine, 92, 22, 130, kEditH);
    // The order of the items matters: cbModelNetChange stores the chosen index itself as
    // EarthModel, and ShowEarthModel selects index 1 for kEarthModelRERL.
    cbModelNet->addItem("Модель kL");
    cbModelNet->addItem("Модель RE/RL");
    // QComboBox::activated comes from a choice by the user, not from setCurrentIndex, so showing
    // the model does not run the handler.
    connect(cbModelNet, &QComboBox::activated, this, [this](int) { cbModelNetChange(); });
    lbAngleLine = PlaceLabel(gbLine, "Угол линии:", 236, 24, 80);
    edFiMax = ParamEdit(gbLine, 318, 22, 72);
    PlaceLabel(gbLine, "°", 393, 24, 12);
    pnCoefLine = factor(gbLine, 50, "kL", edKLRe, edKLIm, edKLMod, edKLFi);
    pnSV = PlaceGroup(gbLine, "Соотношение", 8, 100, 414, 44);
    PlaceLabel(pnSV, "RE/RL:", 6, 19, 48);
    edRERL = ParamEdit(pnSV, 54, 17, 72);
    PlaceLabel(pnSV, "XE/XL:", 150, 19, 48);
    edXEXL = ParamEdit(pnSV, 198, 17, 72);

    gbDirect = PlaceGroup(p, "Направление", 5, 320, 395, 56);
    lbTA = PlaceLabel(gbDirect, "Трансформаторов тока:", 10, 24, 150);
    cbDirectTA = Place(new QComboBox, gbDirect, 165, 22, 130, kEditH);
    cbDirectTA->clear();
    // Here too the index is the stored value: cbDirectTAChange writes it to CTDirection, and index
    // 1 stands for kCTToBusbars.
    cbDirectTA->addItem("В линию");
    cbDirectTA->addItem("К шинам");
    connect(cbDirectTA, &QComboBox::activated, this, [this](int) { cbDirectTAChange(); });

    gbStepZ = PlaceGroup(p, "Шаг изменения Z", 410, 325, 430, 56);
    PlaceLabel(gbStepZ, "dR:", 8, 24, 24);
    eddR = ParamEdit(gbStepZ, 32, 22, 60);
    PlaceLabel(gbStepZ, "dX:", 104, 24, 24);
    eddX = ParamEdit(gbStepZ, 128, 22, 60);
    PlaceLabel(gbStepZ, "d|Z|:", 200, 24, 32);
    eddMZ = ParamEdit(gbStepZ, 232, 22, 60);
    PlaceLabel(gbStepZ, "dφ:", 304, 24, 24);
    eddAZ = ParamEdit(gbStepZ, 328, 22, 60);

    pageMain->addTab(pageModel, "Модель");
}

// ---- showing ---------------------------------------------------------------------------------

void TFormModel::ShowModelParams() {
    if (!Model) return;
    // Without a configuration the values are labelled as secondary ones.
    const bool primary = Config && Config->Primary;
    edEAMod->setText(Fixed(Model->EA, 2));
    lbUEA->setText(primary ? "кВ" : "В");
    edEAFi->setText(Fixed(Model->EAAngle, 2));
    ShowSourceImpedance();
    ShowSourceFactor();
    ShowEarthModel();
    ShowLineFactor();
    edRERL->setText(Fixed(Model->RERL, 3));
    edXEXL->setText(Fixed(Model->XEXL, 3));
    edFiMax->setText(Fixed(Model->LineAngle, 2));
    cbDirectTA->setCurrentIndex(Model->CTDirection == kCTToBusbars ? 1 : 0);
    // The colour is taken from the combo's current index, so this call has to follow
    // setCurrentIndex.
    ShowDirectionColour();
    if (DataModuleCom) DataModuleCom->CTDirection = Model->CTDirection;
    ShowSteps();
}

// Returns a reference into the model, so writing through it edits the model directly. The caller
// must have checked Model; a which other than 0 or 1 gives KL.
TComplex& TFormModel::ComplexOf(int which) {
    return which == 0 ? Model->ZS : which == 1 ? Model->KS : Model->KL;
}

QLineEdit* TFormModel::ComplexEdit(int which, int part) const {
    // The rows follow ComplexOf and the columns the parts Re, Im, magnitude, angle. Neither index
    // is checked, so which must be 0..2 and part 0..3.
    QLineEdit* const edits[3][4] = {{edRS, edXS, edZSMod, edZSFi},
                                    {edKSRe, edKSIm, edKSMod, edKSFi},
                                    {edKLRe, edKLIm, edKLMod, edKLFi}};
    return edits[which][part];
}

int TFormModel::ComplexEditIndex(const QLineEdit* edit) const {
    // For edKSMod the match comes at k = 6: 6 / 4 = 1 is kS and 6 % 4 = 2 is its magnitude. The -1
    // lets edParamExit go on to the plain edits.
    for (int k = 0; k < 12; ++k)
        if (edit == ComplexEdit(k / 4, k % 4)) return k;
    return -1;
}

void TFormModel::ShowComplex(int which) {
    if (!Model) return;
    const TComplex& c = ComplexOf(which);
    // Zero has no direction, so its angle edit shows the remembered angle instead of a computed
    // one. A zero ZS shows 75.000 until another angle is typed.
    const bool zero = c.Re == 0 && c.Im == 0;
    ComplexEdit(which, 0)->setText(Fixed(c.Re, 3));
    ComplexEdit(which, 1)->setText(Fixed(c.Im, 3));
    ComplexEdit(which, 2)->setText(Fixed(CalcComplexMagnitude(c), 3));
    ComplexEdit(which, 3)->setText(
        Fixed(zero ? zeroAngle_[static_cast<size_t>(which)] : CalcComplexAngle(c), 3));
}

void TFormModel::ShowSourceImpedance() {
    ShowComplex(0);
}
void TFormModel::ShowSourceFactor() {
    ShowComplex(1);
}
void TFormModel::ShowLineFactor() {
    ShowComplex(2);
}

void TFormModel::ShowEarthModel() {
    if (!Model) return;
    cbModelNet->setCurrentIndex(Model->EarthModel == kEarthModelRERL ? 1 : 0);
    // A value other than kEarthModelRERL counts as the kL model, so exactly one of the two groups
    // of edits is enabled.
    const bool kl = Model->EarthModel != kEarthModelRERL;
    for (QLineEdit* e : {edKLRe, edKLIm, edKLMod, edKLFi}) e->setEnabled(kl);
    for (QLineEdit* e : {edRERL, edXEXL}) e->setEnabled(!kl);
}

void TFormModel::ShowSteps() {
    if (!Model) return;
    eddR->setText(Fixed(Model->StepR, 3));
    eddX->setText(Fixed(Model->StepX, 3));
    eddMZ->setText(Fixed(Model->StepZ, 3));
    eddAZ->setText(Fixed(Model->StepAngle, 3));
}

void TFormModel::ShowDirectionColour() {
    QPalette pal = cbDirectTA->palette();
    pal.setColor(QPalette::Base, cbDirectTA->currentIndex() == 1 ? QColor(Qt::yellow)
                                                                 : palette().color(QPalette::Base));
    // Some styles paint a combo that is not editable with the Button role, so both roles get the
    // same colour.
    pal.setColor(QPalette::Button, pal.color(QPalette::Base));
    cbDirectTA->setPalette(pal);
    cbDirectTA->setAutoFillBackground(true);
}

// ---- editing ---------------------------------------------------------------------------------

bool TFormModel::EditComplex(int which, int part, QLineEdit* edit) {
    TComplex& value = ComplexOf(which);
    double& zeroAngle = zeroAngle_[static_cast<size_t>(which)];
    // Kept for the comparison at the end, which reports whether validation really altered the
    // stored value.
    const TComplex before = value;
    const bool zero = value.Re == 0 && value.Im == 0;
    if (part == 0) value.Re = ValidateFloatEdit(edit, 3, value.Re);
    if (part == 1) value.Im = ValidateFloatEdit(edit, 3, value.Im);
    if (part >= 2) {
        // A polar edit replaces one part and keeps the other. With 3 + j4 the magnitude is 5;
        // typing 10 keeps the angle of about 53.13 degrees and gives 6 + j8.
        TComplexPolar polar = ComplexToPolar(value);
        // A zero value has no angle of its own: the one typed for it is kept for its magnitude.
        if (zero) polar.Angle = zeroAngle;
        const double shownAngle = zero ? zeroAngle : CalcComplexAngle(value);
        if (part == 2) {
            const double m = ValidateFloatEdit(edit, 3, polar.Magnitude);
            // Leaving early on an equal magnitude spares Re and Im a conversion to polar form and
            // back, which could shift their last digits.
            if (m == polar.Magnitude) return false;
            polar.Magnitude = m;
        } else {
            const double a = ValidateAngleEdit(edit, 3, shownAngle);
            // The comparison uses the three decimals on show: a stored angle of 53.1301 appears as
            // 53.130, and getting 53.13 back is not an edit.
            if (a == RoundToDigits(shownAngle, 3)) return false;
            // At magnitude zero the angle would vanish in the conversion, so it is remembered and
            // the model counts as unchanged. If 60 is typed for a zero ZS and then magnitude 2,
            // the result is about 1 + j1.732.
            if (zero) {
                zeroAngle = a;
                return false;
            }
            polar.Angle = a;
        }
        value = PolarToComplex(polar);
    }
    return !(value == before);
}

void TFormModel::edParamExit(QLineEdit* e) {
    // Cleared before the early return, so a caller never reads the result of an earlier edit.
    ModelChanged = false;
    if (!Model || !e) return;
    TParamDyst& m = *Model;
    // Writes a field and raises ModelChanged just when the validated number differs, so passing
    // through an edit without changing it does not count as a change.
    auto changed = [this](double& field, double v) {
        if (v == field) return;
        field = v;
        ModelChanged = true;
    };
    if (e == edEAMod) {
        double uMax = DeviceRangeTable.UMaxAC;
        // The limit has to be in the same terms as the EMF: with primary values the device's AC
        // range is multiplied by the ratio KU. The range call takes the upper limit before the
        // lower one.
        if (Config && Config->Primary) uMax *= Config->KU;
        changed(m.EA, ValidateFloatEditRange(e, 2, "", uMax, 0, m.EA));
    } else if (e == edEAFi) {
        changed(m.EAAngle, ValidateAngleEdit(e, 2, m.EAAngle));
    } else if (const int at = ComplexEditIndex(e); at >= 0) {
        if (EditComplex(at / 4, at % 4, e)) ModelChanged = true;
        // Runs even without a change: one typed part alters the others, and an angle typed for a
        // zero value also has to be shown from zeroAngle_.
        ShowComplex(at / 4);
    } else if (e == edRERL) {
        changed(m.RERL, ValidateFloatEdit(e, 3, m.RERL));
    } else if (e == edXEXL) {
        changed(m.XEXL, ValidateFloatEdit(e, 3, m.XEXL));
    } else if (e == edFiMax) {
        // The line angle and the four steps below are stored without raising ModelChanged, so
        // editing them does not report a model change to the derived level.
        m.LineAngle = ValidateAngleEdit(e, 2, m.LineAngle);
    } else if (e == eddR) {
        m.StepR = ValidateFloatEdit(e, 3, m.StepR);
    } else if (e == eddX) {
        m.StepX = ValidateFloatEdit(e, 3, m.StepX);
    } else if (e == eddMZ) {
        m.StepZ = ValidateFloatEdit(e, 3, m.StepZ);
    } else if (e == eddAZ) {
        m.StepAngle = ValidateFloatEdit(e, 3, m.StepAngle);
    }
}

void TFormModel::cbModelNetChange() {
    if (!Model) return;
    const int index = cbModelNet->currentIndex();
    // activated is also emitted when the current item is chosen again; that case ends here without
    // recalculating the vectors.
    if (index < 0 || index == Model->EarthModel) return;
    Model->EarthModel = index;
    ShowEarthModel();
    // The cast gives null for a missing diagram or one of another type, and the new earth model is
    // then stored without a recalculation.
    if (auto* d = dynamic_cast<TVectDiagramDyst*>(VectDiagram)) d->CalcVectors();
}

void TFormModel::cbDirectTAChange() {
    if (!Model) return;
    const int index = cbDirectTA->currentIndex();
    if (index < 0 || index == Model->CTDirection) return;
    Model->CTDirection = index;
    ShowDirectionColour();
    // Without a link the direction stays in the model, and StartRun hands it over if a link exists
    // by then.
    if (DataModuleCom) DataModuleCom->CTDirection = index;
}

void TFormModel::StartRun(int32_t kind) {
    // This must precede the base call, which starts the run.
    if (DataModuleCom && Model) DataModuleCom->CTDirection = Model->CTDirection;
    TFormResult::StartRun(kind);
}

void TFormModel::pageModelShow() {
    // Binary-input events are not recorded while the model is edited.
    ActiveTrips = nullptr;
    ShowModelParams();
}
