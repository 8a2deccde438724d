/*
 * Runs two small modal dialogs for a marker, one for its time in seconds and one for its name and
 * text alignment. Each Execute function fills a form from the caller's variables and writes them
 * back only on acceptance, returning mrOk, or mrCancel with the variables unchanged. The time is
 * parsed in done, which can refuse to close, whereas the name and alignment are read from the
 * controls after the dialog has closed.
 */
#include "graphlib/markers/ui/FormValueMarker.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/DialogKit.h"
#include "platform/MessageService.h"

using namespace DialogKit;

TFormValueMarker::TFormValueMarker(const std::string& markerName, double time, QWidget* parent)
    : QDialog(parent), Time(time) {
    ApplyDialogFont(this);
    setWindowTitle(Colon("Время маркера") + " " + Q(markerName));
    // The time is read back from this text, so six decimals are also the precision an accepted
    // time keeps.
    edTime = Named(new QLineEdit(Q(FormatFixed(time, 6))), "edTime");
    auto* row = new QHBoxLayout;
    row->addWidget(edTime, 1);
    row->addWidget(new QLabel(QString::fromUtf8("сек")));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(OkCancelButtons(this));
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormValueMarker::done(int result) {
    // A text that is no number keeps the dialog open and changes nothing.
    if (result == QDialog::Accepted && !ParseNumber(edTime, Time)) return;
    QDialog::done(result);
}

TFormNameMarker::TFormNameMarker(const std::string& name, int32_t align, QWidget* parent)
    : QDialog(parent) {
    ApplyDialogFont(this);
    setWindowTitle(QString::fromUtf8("Название маркера"));
    edName = Named(new QLineEdit(Q(name)), "edName");
    auto* group = Named(new QGroupBox(QString::fromUtf8("Выравнивание текста")), "rgAlign");
    // The two buttons exclude each other because they share the group box as parent. An alignment
    // of 1 checks the left one, and any other value the right one.
    rbRight = Named(new QRadioButton(QString::fromUtf8("Справа")), "rbRight");
    rbLeft = Named(new QRadioButton(QString::fromUtf8("Слева")), "rbLeft");
    (align == 1 ? rbLeft : rbRight)->setChecked(true);
    auto* g = new QVBoxLayout(group);
    g->addWidget(rbRight);
    g->addWidget(rbLeft);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edName);
    layout->addWidget(group);
    layout->addLayout(OkCancelButtons(this));
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The text is returned as typed, in UTF-8; an empty name is accepted too.
std::string TFormNameMarker::Name() const {
    return edName->text().toStdString();
}

// Gives only 1 or 0, so an alignment outside these, such as 5, comes back as 0 if the choice is
// left alone.
int32_t TFormNameMarker::Align() const {
    return rbLeft->isChecked() ? 1 : 0;
}

// Without a parent the active window is used, so that the dialog still belongs to a window when
// one is active.
int ExecuteMarkerTimeDialog(const std::string& MarkerName, double& Time, QWidget* parent) {
    TFormValueMarker form(MarkerName, Time, parent ? parent : QApplication::activeWindow());
    CentreDialog(&form, false);
    if (form.exec() != QDialog::Accepted) return mrCancel;
    Time = form.Time;
    return mrOk;
}

int ExecuteMarkerNameDialog(std::string& Name, int32_t& Align, QWidget* parent) {
    TFormNameMarker form(Name, Align, parent ? parent : QApplication::activeWindow());
    CentreDialog(&form, false);
    if (form.exec() != QDialog::Accepted) return mrCancel;
    // The form is a local object and still exists after exec returns, so its controls can be read
    // here.
    Name = form.Name();
    Align = form.Align();
    return mrOk;
}
