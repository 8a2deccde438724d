/*
 * Runs two modal dialogs that edit a visible time range in seconds; the second adds a point count
 * and a visibility flag. Each Execute function builds a form from the caller's values, runs it and
 * copies the results back only after acceptance, so a cancel leaves the caller's variables
 * untouched. Typed text reaches Start and End through TakeEdits, both when an edit is finished and
 * again in done, while ShowRange goes the other way, from fields to text. The derived dialog takes
 * its own count first and then hands over to the base done for the range.
 */
#include "graphlib/markers/ui/FormRangeGraph.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/DialogKit.h"
#include "platform/MessageService.h"

using namespace DialogKit;

namespace {

// The same number of decimals is used to show a time and to take it back from its edit.
constexpr int kDigits = 6;

QString Seconds(double v) {
    return Q(FormatFixed(v, kDigits));
}

// Makes a new label at each call, because one widget can occupy only one cell of the grid.
QLabel* Unit() {
    return new QLabel(QString::fromUtf8("сек"));
}

}  // namespace

TFormRangeGraph::TFormRangeGraph(double start, double end, double min, double max, QWidget* parent)
    : QDialog(parent), Start(start), End(end), min_(min), max_(max) {
    ApplyDialogFont(this);
    setWindowTitle(QString::fromUtf8("Диапазон отображения"));
    lbFull = Named(new QLabel(Colon("Полный диапазон") + " " + Seconds(min) + " - " + Seconds(max)),
                   "lbFull");
    edRange1 = Named(new QLineEdit, "edRange1");
    edRange2 = Named(new QLineEdit, "edRange2");
    edLength = Named(new QLineEdit, "edLength");
    // The length is derived as End - Start: 0.1 and 0.35 show 0.250000, and a start above the end
    // shows a negative length.
    edLength->setReadOnly(true);
    btFull = Named(new QPushButton(QString::fromUtf8("Полный диапазон")), "btFull");
    // Without this the button would become the default while it has the focus, and Enter would
    // press it instead of Ok.
    btFull->setAutoDefault(false);

    auto* group = Named(new QGroupBox(QString::fromUtf8("Диапазон")), "gbRange");
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(Colon("Начальное время")), 0, 0);
    grid->addWidget(edRange1, 0, 1);
    grid->addWidget(Unit(), 0, 2);
    grid->addWidget(new QLabel(Colon("Конечное время")), 1, 0);
    grid->addWidget(edRange2, 1, 1);
    grid->addWidget(Unit(), 1, 2);
    grid->addWidget(new QLabel(Colon("Диапазон")), 2, 0);
    grid->addWidget(edLength, 2, 1);
    grid->addWidget(Unit(), 2, 2);
    grid->addWidget(btFull, 3, 1);

    auto* ok = Named(new QPushButton("Ok"), "btOk");
    ok->setDefault(true);
    auto* cancel = Named(new QPushButton(QString::fromUtf8("Отменить")), "btCancel");
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbFull);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // The dialog follows its layout's size hint, so it also fits itself to the rows that the
    // derived constructor hides and the group it adds.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btFull, &QPushButton::clicked, this, &TFormRangeGraph::btFullClick);
    connect(edRange1, &QLineEdit::editingFinished, this, &TFormRangeGraph::edRange12Exit);
    connect(edRange2, &QLineEdit::editingFinished, this, &TFormRangeGraph::edRange12Exit);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Setting the text from code does not emit editingFinished, so filling the edits does not run
    // TakeEdits.
    ShowRange();
}

void TFormRangeGraph::ShowRange() {
    edRange1->setText(Seconds(Start));
    edRange2->setText(Seconds(End));
    edLength->setText(Seconds(End - Start));
}

// Returns true only when both edits are taken without objection. The && stops at the first
// refusal, so the end edit is not read in that pass.
bool TFormRangeGraph::TakeEdits() {
    const double start = Start, end = End;
    const bool quiet = TakeFloat(edRange1, kDigits, max_, min_, Start) &&
                       TakeFloat(edRange2, kDigits, max_, min_, End);
    // The length is rewritten only if a bound really moved from the copy made on entry; leaving an
    // edit unchanged does not touch it.
    if (Start != start || End != end) edLength->setText(Seconds(End - Start));
    return quiet;
}

// The result is ignored here, since leaving an edit closes nothing; done is where it decides.
void TFormRangeGraph::edRange12Exit() {
    TakeEdits();
}

// The texts must be refreshed with the fields, because done reads the edits again and would
// otherwise put the old range back.
void TFormRangeGraph::btFullClick() {
    Start = min_;
    End = max_;
    ShowRange();
}

void TFormRangeGraph::done(int result) {
    // Every edit is taken before the dialog closes; one that had to be corrected keeps it
    // open, showing what would be taken.
    if (result == QDialog::Accepted && !TakeEdits()) return;
    // Reached at once on a cancel, so a bad text cannot hold the dialog open then.
    QDialog::done(result);
}

// The base constructor has already built and filled the layout; this one only hides the length row
// and inserts its own group.
TFormRangeGodograph::TFormRangeGodograph(double start, double end, int32_t count, bool showPoints,
                                         double min, double max, QWidget* parent)
    : TFormRangeGraph(start, end, min, max, parent), Count(count), ShowPoints(showPoints) {
    // No length here.
    edLength->hide();
    // Row 2 of the base grid holds the length's label, edit and unit. This depends on the base's
    // row number and on the name "gbRange", so a change there must be repeated here.
    if (auto* grid = findChild<QGroupBox*>("gbRange")->findChild<QGridLayout*>())
        for (int c = 0; c < 3; ++c)
            if (QLayoutItem* item = grid->itemAtPosition(2, c))
                if (item->widget()) item->widget()->hide();

    auto* group = Named(new QGroupBox(QString::fromUtf8("Третья координата")), "gbThird");
    edCount = Named(new QLineEdit(QString::number(count)), "edCount");
    cbVisible3 = Named(new QCheckBox(QString::fromUtf8("Отображение точек времени")), "cbVisible3");
    cbVisible3->setChecked(showPoints);
    edCount->setEnabled(showPoints);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(Colon("Количество точек времени")), 0, 0);
    grid->addWidget(edCount, 0, 1);
    grid->addWidget(cbVisible3, 1, 0, 1, 2);
    // Index 2 puts the group after the full-range label (0) and the range group (1), above the
    // buttons. The cast holds because the base constructor installs a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(2, group);

    connect(cbVisible3, &QCheckBox::clicked, this, &TFormRangeGodograph::cbVisible3Click);
    connect(edCount, &QLineEdit::editingFinished, this, &TFormRangeGodograph::edParamExit);
}

void TFormRangeGodograph::cbVisible3Click() {
    ShowPoints = cbVisible3->isChecked();
    edCount->setEnabled(ShowPoints);
}

void TFormRangeGodograph::edParamExit() {
    TakeInt(edCount, 0, std::numeric_limits<int32_t>::max(), Count);
}

// The count is checked even while the points are hidden and its edit is disabled. Only when it
// passes does the base take the range, so either check can keep the dialog open.
void TFormRangeGodograph::done(int result) {
    if (result == QDialog::Accepted &&
        !TakeInt(edCount, 0, std::numeric_limits<int32_t>::max(), Count))
        return;
    TFormRangeGraph::done(result);
}

int ExecuteTimeRangeDialog(double& TStart, double& TEnd, double Min, double Max, QWidget* parent) {
    TFormRangeGraph form(TStart, TEnd, Min, Max, parent ? parent : QApplication::activeWindow());
    CentreDialog(&form, true);
    if (form.exec() != QDialog::Accepted) return mrCancel;
    TStart = form.Start;
    TEnd = form.End;
    return mrOk;
}

// All four values are written back together or not at all.
int ExecuteHodographRangeDialog(double& TStart, double& TEnd, int32_t& Count, bool& ShowPoints,
                                double Min, double Max, QWidget* parent) {
    TFormRangeGodograph form(TStart, TEnd, Count, ShowPoints, Min, Max,
                             parent ? parent : QApplication::activeWindow());
    CentreDialog(&form, true);
    if (form.exec() != QDialog::Accepted) return mrCancel;
    TStart = form.Start;
    TEnd = form.End;
    Count = form.Count;
    ShowPoints = form.ShowPoints;
    return mrOk;
}
