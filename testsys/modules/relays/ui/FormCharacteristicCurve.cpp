/*
 * Builds the modal dialogs that edit one relay time-current curve, and the dialog that picks a
 * curve's kind. Each editor copies the caller's curve into an object of the class it works on, and
 * its edits write straight into the fields of that copy. A changed number rebuilds the preview
 * from the copy, and only an accepted dialog assigns the copy back. A subclass constructor adds
 * its controls from top to bottom and ends with the buttons, which also draw the first preview.
 * The entry points build a form on the stack and run it, and one dispatcher picks the entry point
 * from the curve's kind.
 */
#include "testsys/modules/relays/ui/FormCharacteristicCurve.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "platform/MessageService.h"
#include "testsys/modules/relays/ui/FormCharacteristicPreview.h"
#include "testsys/modules/relays/ui/FormCharacteristicTable.h"
#include "testsys/shell/service/ui/DialogButtons.h"
#include "testsys/testwin/DataGraph.h"

namespace {

// Used both for the text first shown in an edit and for reading it back, so display and input keep
// the same number of decimals.
constexpr int kParamDigits = 5;
// Just below the largest finite double, so the slope has in practice no upper limit.
constexpr double kMaxSlope = 1.7e308;

QString U(const char* text) {
    return QString::fromUtf8(text);
}

QString Fixed(double v, int digits) {
    return QString::fromStdString(FormatFixed(v, digits));
}

/// The dialog's copy of the caller's curve, of the class the editor works on.
template <class T>
std::unique_ptr<TDataParentHIT> CopyAs(const TDataParentHIT& curve) {
    // The class comes from T and not from the curve passed in: an IEC preset, for example, is
    // edited as a plain TDataHIT.
    auto copy = std::make_unique<T>();
    copy->Assign(curve);
    return copy;
}

// Until the dialog is accepted the caller's curve is not written, so a cancel needs no undo. The
// form must still exist when this returns from exec, because the result is read from its Copy.
int Run(TFormHITCurve& form, TDataParentHIT& curve) {
    if (form.exec() != QDialog::Accepted) return mrCancel;
    curve.Assign(*form.Copy);
    return mrOk;
}

}  // namespace

// ---- common editor ------------------------------------------------------------------------------

TFormHITCurve::TFormHITCurve(std::unique_ptr<TDataParentHIT> copy, const char* caption,
                             bool preview, int axisKind, TColor color, QWidget* parent)
    : QDialog(parent), Copy(std::move(copy)) {
    setWindowTitle(U(caption));
    auto* outer = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    outer->addLayout(columns);
    // The body column holds the name, parameters and formula. The preview, if there is one, stands
    // to its right, and the buttons go below both in the outer layout.
    body_ = new QVBoxLayout;
    columns->addLayout(body_);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(U("Наименование") + ":", this));
    edName = new QLineEdit(QString::fromStdString(Copy->Name), this);
    edName->setObjectName("edName");
    nameRow->addWidget(edName, 1);
    body_->addLayout(nameRow);
    // editingFinished comes on Enter or when the edit loses focus, so the copy's name is not
    // updated at each keystroke.
    connect(edName, &QLineEdit::editingFinished, this, &TFormHITCurve::edNameExit);

    // Without a preview pnPreview stays null, which RefreshPreview takes as nothing to draw.
    if (preview) {
        auto* group = new QGroupBox(U("Образец"), this);
        auto* l = new QVBoxLayout(group);
        pnPreview = new TCharacteristicPreview(axisKind, color, group);
        l->addWidget(pnPreview);
        columns->addWidget(group, 1);
    }
}

TFormHITCurve::~TFormHITCurve() = default;

// Edit k belongs to params_[k], and ParamExit relies on that pairing. Call this at most once per
// form: a second call would replace params_ while ParamEdits keeps growing, and the indexes would
// no longer match.
void TFormHITCurve::AddParameters(const char* group, std::vector<TParam> params, bool enabled) {
    auto* box = new QGroupBox(group ? U(group) : QString(), this);
    auto* grid = new QGridLayout(box);
    params_ = std::move(params);
    for (size_t k = 0; k < params_.size(); ++k) {
        const TParam& p = params_[k];
        auto* edit = new QLineEdit(Fixed(*p.Value, kParamDigits), box);
        // The colon of the label is dropped from the object name: "K1:" gives "edK1".
        edit->setObjectName(QString("ed") + QString::fromUtf8(p.Label).remove(':'));
        // Two separate locks: a parameter that is not editable is read-only by itself, while
        // enabled = false greys out the whole group. ParamExit checks both.
        edit->setReadOnly(!p.Editable);
        edit->setEnabled(enabled);
        // Fills three rows, then moves on by two grid columns, one for the label and one for the
        // edit. For k = 4 the row is 1 and col is 2, so the label is in column 2 and the edit in
        // column 3.
        const int row = static_cast<int>(k % 3), col = static_cast<int>(k / 3) * 2;
        grid->addWidget(new QLabel(U(p.Label), box), row, col);
        grid->addWidget(edit, row, col + 1);
        ParamEdits.push_back(edit);
        // The index is captured by value, since the loop variable is gone when the signal arrives.
        connect(edit, &QLineEdit::editingFinished, this, [this, k] { ParamExit(k); });
    }
    body_->addWidget(box);
}

void TFormHITCurve::AddFormula(const QString& formula) {
    lbFormula = new QLabel(formula, this);
    lbFormula->setObjectName("lbFormula");
    lbFormula->setFrameShape(QFrame::Panel);
    lbFormula->setFrameShadow(QFrame::Sunken);
    lbFormula->setAlignment(Qt::AlignCenter);
    lbFormula->setMargin(6);
    body_->addWidget(lbFormula);
}

// The stretch pushes the body's controls to the top, so anything added to the body later would
// land below the gap. The cast holds because the base constructor installed a QVBoxLayout as the
// dialog's own layout. The refresh draws the curve for the first time, when the copy and the
// preview are both ready.
void TFormHITCurve::AddButtons() {
    body_->addStretch(1);
    AddDialogButtons(this, static_cast<QVBoxLayout*>(layout()));
    RefreshPreview();
}

void TFormHITCurve::RefreshPreview() {
    if (!pnPreview) return;
    Copy->BuildGraph(pnPreview->Series());
    pnPreview->Repaint();
}

void TFormHITCurve::edNameExit() {
    Copy->Name = edName->text().toStdString();
}

// Writes through p.Value into the copy, which is what BuildGraph reads next. The signal also comes
// when the user merely leaves the field, so an unchanged value returns early and saves a rebuild.
void TFormHITCurve::ParamExit(size_t index) {
    const TParam& p = params_[index];
    QLineEdit* edit = ParamEdits[index];
    if (!p.Editable || !edit->isEnabled()) return;
    const double old = *p.Value;
    const double v = p.Take ? p.Take(edit, old) : ValidateFloatEdit(edit, kParamDigits, old);
    if (v == old) return;
    *p.Value = v;
    RefreshPreview();
}

// ---- the editors --------------------------------------------------------------------------------

TFormHIEEE::TFormHIEEE(const TDataParentHIT& curve, int axisKind, TColor color, bool editable,
                       QWidget* parent)
    : TFormHITCurve(CopyAs<TDataHIT>(curve), "Обратная характеристика", true, axisKind, color,
                    parent) {
    setObjectName("FormHIEEE");
    // The cast is valid because the initializer above made the copy as a TDataHIT. The parameters
    // keep pointers to its fields, so Copy must not be replaced while the form lives.
    auto& c = static_cast<TDataHIT&>(*Copy);
    AddParameters(
        "Коэффициенты характеристики",
        {{"A:", &c.A}, {"B:", &c.B}, {"P:", &c.P}, {"Q:", &c.Q}, {"K1:", &c.K1}, {"K2:", &c.K2}},
        editable);
    // Only a text: the drawn curve comes from the copy's BuildGraph, so a change of the
    // calculation needs a change here too. By this text A = 80, P = 2, Q = 1, k = 1 and the other
    // coefficients 0 give 80 / (9 − 1) = 10 s at three times the setting.
    AddFormula(U("t = (A·k + K1) / ((I / Iуст)^P − Q) + B·k + K2"));
    AddButtons();
}

TFormHI2T::TFormHI2T(const TDataParentHIT& curve, int axisKind, TColor color, QWidget* parent)
    : TFormHITCurve(CopyAs<TDataHI2T>(curve), "Характеристика I2T", true, axisKind, color, parent) {
    setObjectName("FormHI2T");
    auto& c = static_cast<TDataHI2T&>(*Copy);
    AddParameters("Коэффициенты характеристики", {{"A:", &c.A}, {"P:", &c.P}, {"Q:", &c.Q}});
    // The logarithm needs (I / Iуст)^P above Q. With A = 10, k = 1, P = 2, Q = 1 and twice the
    // setting it is 10·ln(4 / 3), about 2.88 s.
    AddFormula(U("t = A·k·ln((I / Iуст)^P / ((I / Iуст)^P − Q))"));
    AddButtons();
}

namespace {

// Any variant other than 2 gives the first class, as the caption chosen in the constructor below
// also does.
std::unique_ptr<TDataParentHIT> MRZS12Copy(const TDataParentHIT& curve, int variant) {
    return variant == 2 ? CopyAs<TDataHMRZS2>(curve) : CopyAs<TDataHMRZS1>(curve);
}

}  // namespace

TFormHMRZS12::TFormHMRZS12(const TDataParentHIT& curve, int axisKind, TColor color, int variant,
                           QWidget* parent)
    : TFormHITCurve(MRZS12Copy(curve, variant),
                    variant == 2 ? "Характеристика МРЗС (II)" : "Характеристика МРЗС (I)", true,
                    axisKind, color, parent) {
    setObjectName("FormHMRZS12");
    // One cast serves both variants, which relies on TDataHMRZS2 being derived from TDataHMRZS1.
    auto& c = static_cast<TDataHMRZS1&>(*Copy);
    // Passing false makes both edits read-only and ParamExit ignores them, so the name is all the
    // user can change here.
    AddParameters(nullptr, {{"A:", &c.A, false}, {"n:", &c.N, false}});
    AddFormula(U("t = A·k / (n·(I / Iуст − 1))"));
    AddButtons();
}

TFormHMRZS3::TFormHMRZS3(const TDataParentHIT& curve, int axisKind, TColor color, QWidget* parent)
    : TFormHITCurve(CopyAs<TDataHMRZS3>(curve), "Характеристика МРЗС (III)", true, axisKind, color,
                    parent) {
    setObjectName("FormHMRZS3");
    auto& c = static_cast<TDataHMRZS3&>(*Copy);
    // Replaces the default number check in ParamExit, because the slope also has a lower bound of
    // 0. The upper bound is passed before the lower one.
    const auto takeSlope = [](QLineEdit* edit, double old) {
        return ValidateFloatEditRange(edit, kParamDigits, "", kMaxSlope, 0, old);
    };
    AddParameters(nullptr, {{"a:", &c.Slope, true, takeSlope}});
    // With Tуст = 5 and a = 2 the time is 3 s at twice the setting; at four times it would be −1,
    // which the limit turns into 0.
    AddFormula(U("t = Tуст − (I / Iуст − 1)·a,  t ≥ 0"));
    AddButtons();
}

// The axis kind and colour are passed as 0 because they are used only to build a preview, and this
// form has none.
TFormDEFT::TFormDEFT(const TDataParentHIT& curve, QWidget* parent)
    : TFormHITCurve(CopyAs<TDataHDeftime>(curve), "Независимая характеристика", false, 0, 0,
                    parent) {
    setObjectName("FormDEFT");
    AddFormula(U("t = Tуст"));
    AddButtons();
}

TFormHMRZS05M::TFormHMRZS05M(const TDataParentHIT& curve, int axisKind, TColor color,
                             QWidget* parent)
    : TFormHITCurve(CopyAs<TDataHMRZS05M>(curve), "Характеристика РТ-80 (МРЗС-05М)", true, axisKind,
                    color, parent) {
    setObjectName("FormHMRZS05M");
    // For k = 1 at twice the setting: 4.5 / 3.5 + 1, about 2.29 s.
    AddFormula(U("t = (3·k + 1.5) / ((I / Iуст)² − 0.5) + k"));
    AddButtons();
}

// ---- kind chooser ------------------------------------------------------------------------------

TFormTypHIT::TFormTypHIT(THITKind kind, QWidget* parent) : QDialog(parent) {
    setObjectName("FormTypHIT");
    setWindowTitle(U("Характеристика токового реле"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(U("Типовые характеристики"), this);
    auto* grid = new QGridLayout(group);
    const std::vector<std::pair<THITKind, const char*>> standard = {
        {hkIT, "Обратная"},
        {hkI2T, "I2T"},
        {hkTable, "Табличная"},
        {hkDefTime, "Независимая"},
        {hkNormalInverse, "IEC Normal Inverse"},
        {hkVeryInverse, "IEC Very Inverse"},
        {hkExtraInverse, "IEC Extremely Inverse"}};
    const std::vector<std::pair<THITKind, const char*>> special = {{hkMRZS1, "МРЗС (I)"},
                                                                   {hkMRZS2, "МРЗС (II)"},
                                                                   {hkMRZS3, "МРЗС (III)"},
                                                                   {hkMRZS05M, "РТ-80 (МРЗС-05М)"}};
    // Each button is also stored with its kind code in buttons_, the one list that Kind and Button
    // search. A new kind needs only an entry in one of the two lists above.
    const auto add = [&](const auto& list, int column, int firstRow) {
        int row = firstRow;
        for (const auto& [code, caption] : list) {
            auto* b = new QRadioButton(U(caption), group);
            b->setObjectName(QString("rbKind%1").arg(code));
            grid->addWidget(b, row++, column);
            buttons_.emplace_back(code, b);
        }
    };
    add(standard, 0, 0);
    grid->addWidget(new QLabel(U("Особенные характеристики"), group), 0, 1);
    // Starts at row 1 because the heading of this column takes row 0.
    add(special, 1, 1);
    layout->addWidget(group);
    // A kind without a button falls back to hkIT, which is in the standard list, so a button is
    // checked in either case.
    QRadioButton* checked = Button(kind);
    (checked ? checked : Button(hkIT))->setChecked(true);
    AddDialogButtons(this, layout);
}

// Radio buttons with the same parent exclude each other, so the first checked one found is the
// only one.
THITKind TFormTypHIT::Kind() const {
    for (const auto& [code, b] : buttons_)
        if (b->isChecked()) return code;
    return hkIT;
}

QRadioButton* TFormTypHIT::Button(THITKind kind) const {
    for (const auto& [code, b] : buttons_)
        if (code == kind) return b;
    return nullptr;
}

// ---- entry points ------------------------------------------------------------------------------

int ExecuteHITKindChooser(THITKind& kind, QWidget* parent) {
    TFormTypHIT form(kind, parent);
    if (form.exec() != QDialog::Accepted) return mrCancel;
    kind = form.Kind();
    return mrOk;
}

int ExecuteInverseHITDialog(TDataParentHIT& curve, int axisKind, TColor color, bool editable,
                            QWidget* parent) {
    TFormHIEEE form(curve, axisKind, color, editable, parent);
    return Run(form, curve);
}

int ExecuteI2THITDialog(TDataParentHIT& curve, int axisKind, TColor color, QWidget* parent) {
    TFormHI2T form(curve, axisKind, color, parent);
    return Run(form, curve);
}

int ExecuteMRZS12HITDialog(TDataParentHIT& curve, int axisKind, TColor color, int variant,
                           QWidget* parent) {
    TFormHMRZS12 form(curve, axisKind, color, variant, parent);
    return Run(form, curve);
}

int ExecuteMRZS3HITDialog(TDataParentHIT& curve, int axisKind, TColor color, QWidget* parent) {
    TFormHMRZS3 form(curve, axisKind, color, parent);
    return Run(form, curve);
}

int ExecuteDefTimeHITDialog(TDataParentHIT& curve, QWidget* parent) {
    TFormDEFT form(curve, parent);
    return Run(form, curve);
}

int ExecuteMRZS05MHITDialog(TDataParentHIT& curve, int axisKind, TColor color, QWidget* parent) {
    TFormHMRZS05M form(curve, axisKind, color, parent);
    return Run(form, curve);
}

// The class of the form follows from GetKind, while the result is assigned into the caller's own
// object.
int ExecuteHITCurveEditor(TDataParentHIT& curve, int axisKind, TColor color, QWidget* parent) {
    switch (curve.GetKind()) {
        case hkIT:
            return ExecuteInverseHITDialog(curve, axisKind, color, true, parent);
        case hkI2T:
            return ExecuteI2THITDialog(curve, axisKind, color, parent);
        case hkTable:
            return ExecuteTableHITDialog(curve, axisKind, color, parent);
        case hkDefTime:
            return ExecuteDefTimeHITDialog(curve, parent);
        // The three IEC presets share the general inverse editor with its coefficients disabled;
        // their name can still be changed.
        case hkNormalInverse:
        case hkVeryInverse:
        case hkExtraInverse:
            return ExecuteInverseHITDialog(curve, axisKind, color, false, parent);
        case hkMRZS1:
            return ExecuteMRZS12HITDialog(curve, axisKind, color, 1, parent);
        case hkMRZS2:
            return ExecuteMRZS12HITDialog(curve, axisKind, color, 2, parent);
        case hkMRZS3:
            return ExecuteMRZS3HITDialog(curve, axisKind, color, parent);
        case hkMRZS05M:
            return ExecuteMRZS05MHITDialog(curve, axisKind, color, parent);
        default:
            return mrCancel;
    }
}
