/*
 * Shows a modal form with six read-only signal names and four editable numbers, and reports
 * whether the user chose to go on. The form edits its own copy of the arguments: done parses the
 * four edits and fills the copy only if all of them parse. ExecuteSymmetricalTimeDialog then hands
 * just those four numbers to the caller; the caption, text and names are for display and do not
 * travel back.
 */
#include "graphlib/markers/ui/FormSymetrT.h"

#include <QApplication>
#include <QGridLayout>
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

TFormSymetrT::TFormSymetrT(const TSymmetricalTimeArgs& args, QWidget* parent)
    : QDialog(parent), Args(args) {
    ApplyDialogFont(this);
    setWindowTitle(Q(args.Caption));
    lbText = Named(new QLabel(Q(args.Text)), "lbText");

    static const char* const kPhases[6] = {"Ua:", "Ub:", "Uc:", "Ia:", "Ib:", "Ic:"};
    auto* names = new QGridLayout;
    for (int i = 0; i < 6; ++i) {
        edNames[i] = new QLineEdit(Q(args.Names[i]));
        edNames[i]->setObjectName(QString("edName%1").arg(i));
        edNames[i]->setReadOnly(true);
        // Indexes 0 to 2 fill the left pair of columns and 3 to 5 the right pair. For i = 4 the
        // label goes to row 1, column 2 and the edit to row 1, column 3.
        names->addWidget(Text(kPhases[i]), i % 3, (i / 3) * 2);
        names->addWidget(edNames[i], i % 3, (i / 3) * 2 + 1);
    }

    // The accepted values are read from these texts, so the decimals shown are also the precision
    // that returns: a start of 1.23456789 is shown as 1.234568.
    edStart = Named(new QLineEdit(Q(FormatFixed(args.TStart, 6))), "edStart");
    edEnd = Named(new QLineEdit(Q(FormatFixed(args.TEnd, 6))), "edEnd");
    edFrequency = Named(new QLineEdit(Q(FormatFixed(args.Frequency, 2))), "edFrequency");
    edTolerance = Named(new QLineEdit(Q(FormatFixed(args.Tolerance, 4))), "edTolerance");
    auto* values = new QGridLayout;
    values->addWidget(new QLabel(Colon("На диапазоне")), 0, 0);
    values->addWidget(edStart, 0, 1);
    values->addWidget(edEnd, 0, 2);
    values->addWidget(Text("сек"), 0, 3);
    values->addWidget(Text("Частота:"), 1, 0);
    values->addWidget(edFrequency, 1, 1);
    values->addWidget(Text("Гц"), 1, 2);
    auto* toleranceLabel = Named(new QLabel(Colon("Погрешность по току")), "lbTolerance");
    auto* toleranceUnit = Named(Text("% Imax"), "lbToleranceUnit");
    values->addWidget(toleranceLabel, 2, 0);
    values->addWidget(edTolerance, 2, 1);
    values->addWidget(toleranceUnit, 2, 2);
    // The row is hidden rather than left out, because done parses edTolerance in either case; when
    // hidden, it gives back the tolerance it was filled with.
    for (QWidget* w : {static_cast<QWidget*>(toleranceLabel), static_cast<QWidget*>(edTolerance),
                       static_cast<QWidget*>(toleranceUnit)})
        w->setVisible(args.ShowTolerance);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbText);
    layout->addLayout(names);
    layout->addLayout(values);
    layout->addLayout(ContinueButtons(this));
    // The long captions of the powers' and components' dialogs are read whole in the title bar.
    const QMargins m = layout->contentsMargins();
    // The strut sets a minimum width inside the margins, so these are subtracted first: a title
    // bar needing 300 with margins of 9 on each side gives a strut of 282.
    layout->addStrut(TitleBarWidth(*this) - m.left() - m.right());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormSymetrT::done(int result) {
    if (result == QDialog::Accepted) {
        // All four are read before any is taken: a bad one changes nothing.
        double v[4];
        // The order here must match the indexes of v used below.
        QLineEdit* edits[4] = {edStart, edEnd, edFrequency, edTolerance};
        for (int i = 0; i < 4; ++i)
            if (!ParseNumber(edits[i], v[i])) return;
        Args.TStart = v[0];
        Args.TEnd = v[1];
        Args.Frequency = v[2];
        Args.Tolerance = v[3];
    }
    // Any result but Accepted comes straight here, so declining works even with unreadable text in
    // an edit.
    QDialog::done(result);
}

// Returns mrYes after acceptance and mrNo for every other way of closing, in which case Args is
// unchanged.
int ExecuteSymmetricalTimeDialog(TSymmetricalTimeArgs& Args, QWidget* parent) {
    TFormSymetrT form(Args, parent ? parent : QApplication::activeWindow());
    CentreDialog(&form, false);
    if (form.exec() != QDialog::Accepted) return mrNo;
    Args.TStart = form.Args.TStart;
    Args.TEnd = form.Args.TEnd;
    Args.Frequency = form.Args.Frequency;
    Args.Tolerance = form.Args.Tolerance;
    return mrYes;
}
