/*
 * Edits two numbers, First and Second, that describe either a point or a line of a differential
 * characteristic. The caller sets both and then calls Prepare, which picks the captions and fills
 * the edits. Each edit writes its validated value back when it is left, and on a line the slope
 * and the angle rewrite each other. ExecuteCoordDiffH takes in pending text after "Ok" and only
 * then changes the caller's values.
 */
#include "testsys/modules/relays/ui/FormCoordDiffH.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "platform/MessageService.h"
#include "platform/qt/QtText.h"
#include "testsys/modules/relays/LibDiffHaracter.h"
#include "testsys/shell/service/ui/DialogButtons.h"

namespace {

// This is close to the largest finite double, so a range with this upper end in effect checks only
// the lower one.
constexpr double kNoLimit = 1.7e308;

QLineEdit* Edit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(90);
    return e;
}

}  // namespace

TFormCoordDiffH::TFormCoordDiffH(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Координата точки характеристики");
    auto* layout = new QVBoxLayout(this);
    gbCoord = new QGroupBox("Координата точки", this);
    auto* g = new QGridLayout(gbCoord);
    lbIBias = new QLabel(gbCoord);
    edIBias = Edit(gbCoord, "edIBias");
    lbUIBias = new QLabel(gbCoord);
    lbIDiff = new QLabel(gbCoord);
    edIDiff = Edit(gbCoord, "edIDiff");
    lbUIDiff = new QLabel("о.е", gbCoord);
    lbPhi = new QLabel("Phi т:", gbCoord);
    edPhi = Edit(gbCoord, "edPhi");
    lbDeg = new QLabel("°", gbCoord);
    g->addWidget(lbIBias, 0, 0);
    g->addWidget(edIBias, 0, 1);
    g->addWidget(lbUIBias, 0, 2);
    g->addWidget(lbIDiff, 1, 0);
    g->addWidget(edIDiff, 1, 1);
    g->addWidget(lbUIDiff, 1, 2);
    g->addWidget(lbPhi, 2, 0);
    g->addWidget(edPhi, 2, 1);
    g->addWidget(lbDeg, 2, 2);
    layout->addWidget(gbCoord);
    AddDialogButtons(this, layout, "Ok", "Отменить");
    connect(edIDiff, &QLineEdit::editingFinished, this, [this] { edIDiffExit(); });
    connect(edPhi, &QLineEdit::editingFinished, this, [this] { edPhiExit(); });
    connect(edIBias, &QLineEdit::editingFinished, this, [this] { edIBiasExit(); });
}

// First and Second must be set before this call, since the edits and the angle are filled from
// them.
void TFormCoordDiffH::Prepare(int kind, int mode) {
    Mode = mode;
    const bool line = kind == 1 && mode == 1;
    if (kind == 1) {
        lbIBias->setText(line ? "Iб:" : "Iт:");
        lbIDiff->setText(line ? "Kт:" : "Iдиф:");
        lbUIBias->setText("о.е");
    } else {
        lbIBias->setText("Inf / Iдиф:");
        lbIDiff->setText("Iдиф:");
        lbUIBias->setText("%");
    }
    for (QWidget* w : std::initializer_list<QWidget*>{lbPhi, lbDeg, edPhi}) w->setVisible(line);
    edIDiff->setText(Q(FormatFixed(First, 3)));
    edIBias->setText(Q(FormatFixed(Second, 3)));
    if (line) ShowAngle();
    adjustSize();
}

void TFormCoordDiffH::ShowAngle() {
    edPhi->setText(Q(FormatFixed(DiffSlopeAngle(First), 3)));
}

void TFormCoordDiffH::edIDiffExit() {
    // Clearing the flag marks the text as taken in, so that CommitEdits does not process it again.
    edIDiff->setModified(false);
    First = ValidateFloatEditRange(edIDiff, 3, "", kNoLimit, 0, First);
    if (Mode == 1) ShowAngle();
}

void TFormCoordDiffH::edPhiExit() {
    edPhi->setModified(false);
    // For a point, First is a current and not a slope, so an angle must not overwrite it.
    if (Mode != 1) return;
    const double angle = ValidateFloatEditRange(edPhi, 3, "", 90, 0, DiffSlopeAngle(First));
    // The slope is the tangent of the angle, so 45 gives 1. At 90 the tangent has no finite value,
    // and a fixed slope stands for the vertical line.
    First = angle >= 90 ? kDiffVerticalSlope : std::tan(angle * std::numbers::pi / 180);
    edIDiff->setText(Q(FormatFixed(First, 3)));
}

void TFormCoordDiffH::edIBiasExit() {
    // A line's base current is validated without limits and may be negative, while a point's bias
    // current or share starts at 0.
    edIBias->setModified(false);
    Second = Mode == 1 ? ValidateFloatEdit(edIBias, 3, Second)
                       : ValidateFloatEditRange(edIBias, 3, "", kNoLimit, 0, Second);
}

void TFormCoordDiffH::CommitEdits() {
    // The order matters on a line: edIDiffExit rewrites the angle with setText(), which clears the
    // modified flag of edPhi, so a typed slope wins over a typed angle.
    if (edIDiff->isModified()) edIDiffExit();
    if (edPhi->isModified()) edPhiExit();
    if (edIBias->isModified()) edIBiasExit();
}

int ExecuteCoordDiffH(int kind, int mode, double& first, double& second, QWidget* parent) {
    TFormCoordDiffH form(parent ? parent : QApplication::activeWindow());
    form.First = first;
    form.Second = second;
    // The exit handlers look only at Mode, not at the kind, so other kinds are forced to 0 here
    // and cannot be treated as lines.
    form.Prepare(kind, kind == 1 ? mode : 0);
    if (form.exec() != QDialog::Accepted) return mrCancel;
    form.CommitEdits();
    first = form.First;
    second = form.Second;
    return mrOk;
}
