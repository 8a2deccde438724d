/*
 * Holds two modal dialogs, each with a function that runs it and passes the result to the caller
 * on OK. TFormZ keeps the impedance as one complex copy; an edit or a spin button changes that
 * copy, and ShowZ then rewrites the four edits from it, so the rectangular and polar views agree.
 * TFormTypKZ does no work of its own beyond enabling its combo, and ExecuteCopyPointsDialog reads
 * its controls after it closes.
 */
#include "testsys/modules/distance/ui/ImpedanceDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "platform/MessageService.h"
#include "testsys/modules/distance/ui/FormImpendance.h"
#include "testsys/testwin/ui/SpinButton.h"

// ---- the test point ----

TFormZ::TFormZ(const TComplex& z, double stepR, double stepX, double stepZ, double stepAngle,
               QWidget* parent)
    : QDialog(parent), Z(z), steps_{stepR, stepX, stepZ, stepAngle} {
    setWindowTitle("Сопротивление повреждения");
    setFixedSize(300, 150);
    const char* const labels[4] = {"R:", "X:", "|Z|:", "φ:"};
    const char* const units[4] = {"Ом", "Ом", "Ом", "°"};
    for (int k = 0; k < 4; ++k) {
        // Two columns and two rows: k = 0 and 1 are R and X at y = 14, k = 2 and 3 are |Z| and the
        // angle at y = 48.
        const int x = k % 2 == 0 ? 8 : 152, y = 14 + (k / 2) * 34;
        auto* label = new QLabel(labels[k], this);
        label->setGeometry(x, y + 2, 30, 18);
        edZ[k] = new QLineEdit(this);
        edZ[k]->setGeometry(x + 30, y, 72, 22);
        edZ[k]->setAlignment(Qt::AlignRight);
        sbZ[k] = new TSpinButton(this);
        sbZ[k]->setGeometry(x + 103, y - 1, 16, 24);
        auto* unit = new QLabel(units[k], this);
        unit->setGeometry(x + 121, y + 2, 22, 18);
        // k is captured by value and is the same number that EditExit, Step and steps_ use for the
        // part.
        connect(edZ[k], &QLineEdit::editingFinished, this, [this, k] { EditExit(k); });
        connect(sbZ[k], &TSpinButton::upClick, this, [this, k] { Step(k, true); });
        connect(sbZ[k], &TSpinButton::downClick, this, [this, k] { Step(k, false); });
    }
    btOk = new QPushButton("Ok", this);
    btOk->setGeometry(120, 112, 80, 25);
    btCancel = new QPushButton("Отменить", this);
    btCancel->setGeometry(208, 112, 80, 25);
    connect(btOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Has to come after the loop, because ShowZ writes to the four edits.
    ShowZ();
}

void TFormZ::ShowZ() {
    // The four numbers come from Z alone: 3 + j4 is shown as 3.000, 4.000, 5.000 and 53.130.
    // Rounding affects the texts, not Z.
    const double values[4] = {Z.Re, Z.Im, CalcComplexMagnitude(Z), CalcComplexAngle(Z)};
    for (int k = 0; k < 4; ++k) edZ[k]->setText(QString::fromStdString(FormatFixed(values[k], 3)));
}

void TFormZ::EditExit(int which) {
    if (which == 0) Z.Re = ValidateFloatEdit(edZ[0], 3, Z.Re);
    if (which == 1) Z.Im = ValidateFloatEdit(edZ[1], 3, Z.Im);
    if (which >= 2) {
        // The part that is not being edited comes from the current Z: typing 10 as |Z| for 3 + j4
        // keeps the angle and gives 6 + j8.
        TComplexPolar p = ComplexToPolar(Z);
        if (which == 2)
            p.Magnitude = ValidateFloatEdit(edZ[2], 3, p.Magnitude);
        else
            p.Angle = ValidateFloatEdit(edZ[3], 3, CalcComplexAngle(Z));
        Z = PolarToComplex(p);
    }
    // Needed after each edit, as a change of one part moves others: a new R also changes |Z| and
    // usually the angle.
    ShowZ();
}

void TFormZ::Step(int which, bool up) {
    // The step belongs to the part whose button was pressed, with its sign set by the direction.
    const double d = up ? steps_[which] : -steps_[which];
    if (which == 0) Z.Re += d;
    if (which == 1) Z.Im += d;
    if (which >= 2) {
        // Stepping a polar part moves Z along its ray or around the origin. With a |Z| step of 1,
        // going up from 3 + j4 raises 5 to 6 and gives 3.6 + j4.8.
        TComplexPolar p = ComplexToPolar(Z);
        (which == 2 ? p.Magnitude : p.Angle) += d;
        Z = PolarToComplex(p);
    }
    ShowZ();
}

int ExecuteTestPointDialog(TComplex& z, double stepR, double stepX, double stepZ, double stepAngle,
                           QWidget* parent) {
    // Without a parent the active window is used, so the dialog is still modal over a window of
    // the program.
    TFormZ form(z, stepR, stepX, stepZ, stepAngle, parent ? parent : QApplication::activeWindow());
    const int result = form.exec();
    // The caller's value is written just on OK; until then the changes stay in the form's copy.
    if (result == mrOk) z = form.Z;
    return result == mrOk ? mrOk : mrCancel;
}

// ---- the source of a copy ----

TFormTypKZ::TFormTypKZ(int32_t source, int32_t faultType, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Источник точек тестирования");
    setFixedSize(420, 130);
    auto* box = new QGroupBox("Режим проверки", this);
    box->setGeometry(8, 4, 404, 82);
    rbSet = new QRadioButton("Множества точек - ", box);
    rbSet->setGeometry(10, 22, 150, 22);
    auto* label = new QLabel("вид повреждения:", box);
    label->setGeometry(160, 24, 110, 18);
    cbTypKZ = new QComboBox(box);
    cbTypKZ->setGeometry(272, 22, 120, 22);
    // The position of an item is the fault type that ExecuteCopyPointsDialog returns, so the order
    // of the list carries meaning.
    for (const char* item : kImpedanceFaultItems) cbTypKZ->addItem(item);
    // A fault type outside 0..6 is moved to the nearest end, so -1 selects the first item and 9
    // selects item 6.
    cbTypKZ->setCurrentIndex(std::clamp(faultType, 0, 6));
    rbSingle = new QRadioButton("Одной точки", box);
    rbSingle->setGeometry(10, 52, 150, 22);
    (source == 0 ? rbSet : rbSingle)->setChecked(true);
    // Set by hand, because the radio button was checked before the connection below existed and
    // its signal did not reach the combo.
    cbTypKZ->setEnabled(source == 0);
    connect(rbSet, &QRadioButton::toggled, cbTypKZ, &QComboBox::setEnabled);
    btOk = new QPushButton("Ok", this);
    btOk->setGeometry(244, 96, 80, 25);
    btCancel = new QPushButton("Отменить", this);
    btCancel->setGeometry(332, 96, 80, 25);
    connect(btOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

int ExecuteCopyPointsDialog(int32_t& source, int32_t& faultType, QWidget* parent) {
    TFormTypKZ form(source, faultType, parent ? parent : QApplication::activeWindow());
    // Leaves before either reference is written, so cancelling keeps the caller's earlier choice.
    if (form.exec() != mrOk) return mrCancel;
    source = form.rbSet->isChecked() ? 0 : 1;
    // A disabled combo keeps its index, so the fault type is returned for the single-point source
    // as well.
    faultType = form.cbTypKZ->currentIndex();
    return mrOk;
}
