/*
 * Builds the dialog for a frequency-over-time analysis and runs it modally. The form works on its
 * own copy of the arguments: the handlers update that copy as the user edits, and accepting takes
 * all the text fields once more. The caller's values are overwritten only after an accepted run.
 */
#include "graphlib/markers/ui/FormFreqTime.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/DialogKit.h"
#include "platform/MessageService.h"

using namespace DialogKit;

namespace {

QLabel* Text(const char* s) {
    return new QLabel(QString::fromUtf8(s));
}

}  // namespace

// The minimum time is edited in milliseconds but passed in seconds, so a TMin of 0.005 is shown as
// 5. tMinMs_ holds the edited value until done() converts it back.
TFormFreqTime::TFormFreqTime(const TFrequencyTimeArgs& args, QWidget* parent)
    : QDialog(parent), Args(args), tMinMs_(args.TMin * 1000) {
    ApplyDialogFont(this);
    setWindowTitle(QString::fromUtf8("Изменение частоты во времени"));
    cbSygnals = Named(new QComboBox, "cbSygnals");
    for (const std::string& s : args.Signals) cbSygnals->addItem(Q(s));
    cbSygnals->setCurrentIndex(args.SignalIndex);
    edStart = Named(new QLineEdit(Q(FormatFixed(args.TStart, 6))), "edStart");
    edEnd = Named(new QLineEdit(Q(FormatFixed(args.TEnd, 6))), "edEnd");
    edTMin = Named(new QLineEdit(Q(FormatFixed(tMinMs_, 0))), "edTMin");
    auto* grid = new QGridLayout;
    grid->addWidget(Text("Сигнал:"), 0, 0);
    grid->addWidget(cbSygnals, 0, 1, 1, 2);
    grid->addWidget(new QLabel(Colon("На диапазоне")), 1, 0);
    grid->addWidget(edStart, 1, 1);
    grid->addWidget(edEnd, 1, 2);
    grid->addWidget(Text("сек"), 1, 3);
    grid->addWidget(Text("Tmin:"), 2, 0);
    grid->addWidget(edTMin, 2, 1);
    grid->addWidget(Text("мсек"), 2, 2);

    auto* group =
        Named(new QGroupBox(QString::fromUtf8("Апроксимация кубическим сплайном")), "gbSpline");
    cbSpline = Named(new QCheckBox(QString::fromUtf8("Использование")), "cbSpline");
    cbSpline->setChecked(args.Spline);
    edStep = Named(new QLineEdit(QString::number(args.SplineStep)), "edStep");
    auto* g = new QGridLayout(group);
    g->addWidget(cbSpline, 0, 0, 1, 2);
    g->addWidget(new QLabel(Colon("Дискретность деления")), 1, 0);
    g->addWidget(edStep, 1, 1);

    // Installing the layout on the dialog gives the widgets created above their parent, so Qt
    // deletes them with the form.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(group);
    layout->addLayout(ContinueButtons(this));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Connected after the initial values are set, so selecting the starting signal above does not
    // run the handler.
    connect(cbSygnals, &QComboBox::currentIndexChanged, this, &TFormFreqTime::cbSygnalsChange);
    connect(cbSpline, &QCheckBox::clicked, this, &TFormFreqTime::cbSplineClick);
    for (QLineEdit* e : {edStart, edEnd, edTMin, edStep})
        connect(e, &QLineEdit::editingFinished, this, &TFormFreqTime::edParamExit);
}

void TFormFreqTime::cbSygnalsChange() {
    Args.SignalIndex = cbSygnals->currentIndex();
}

void TFormFreqTime::cbSplineClick() {
    Args.Spline = cbSpline->isChecked();
}

// Passes one field to its parser with that field's limits and target. A null or unknown edit
// counts as success.
bool TFormFreqTime::Take(QLineEdit* edit) {
    if (edit == edStart) return TakeFloat(edStart, 6, Args.TStart);
    if (edit == edEnd) return TakeFloat(edEnd, 6, Args.TEnd);
    if (edit == edTMin) return TakeFloat(edTMin, 0, 15, 1, tMinMs_);
    if (edit == edStep) return TakeInt(edStep, 1, 100, Args.SplineStep);
    return true;
}

void TFormFreqTime::edParamExit() {
    // One slot serves the four edits; sender() tells which one finished editing.
    Take(qobject_cast<QLineEdit*>(sender()));
}

void TFormFreqTime::done(int result) {
    if (result == QDialog::Accepted) {
        bool quiet = true;
        // Take(e) stands before quiet so that it runs for every field, even after an earlier one
        // has failed.
        for (QLineEdit* e : {edStart, edEnd, edTMin, edStep}) quiet = Take(e) && quiet;
        // Returning without QDialog::done keeps the dialog open for correction.
        if (!quiet) return;
        Args.TMin = tMinMs_ / 1000;
    }
    QDialog::done(result);
}

int ExecuteFrequencyTimeDialog(TFrequencyTimeArgs& Args, QWidget* parent) {
    TFormFreqTime form(Args, parent ? parent : QApplication::activeWindow());
    CentreDialog(&form, false);
    // Any other way of closing leaves the caller's arguments as they were.
    if (form.exec() != QDialog::Accepted) return mrNo;
    Args.TStart = form.Args.TStart;
    Args.TEnd = form.Args.TEnd;
    Args.TMin = form.Args.TMin;
    Args.SignalIndex = form.Args.SignalIndex;
    Args.Spline = form.Args.Spline;
    Args.SplineStep = form.Args.SplineStep;
    return mrYes;
}
