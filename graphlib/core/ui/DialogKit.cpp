/*
 * Shared pieces for dialogs: button rows, font, title width, placing, a save-file prompt and the
 * reading of numeric edits. The Take functions pass the edit's text and the caller's current value
 * to the validators, store the outcome in that value and let Apply update the edit and show the
 * messages. ParseNumber stands apart: it only parses, and leaves the typed text in place.
 */
#include "graphlib/core/ui/DialogKit.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <limits>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ValidatedEdit.h"
#include "platform/MessageService.h"

namespace DialogKit {

namespace {

constexpr int kFontPixels = 11;
/// [px] a title bar takes besides its caption's text: the window icon and the three buttons
/// window managers draw even on a tool window, the padding around the text and the frame.
constexpr int kTitleBarExtra = 110;

/// The text goes back before the messages: a message box takes the focus, and the edit's
/// focus-out then finds the accepted text and stays quiet.
template <class Result>
bool Apply(QLineEdit* edit, const Result& r) {
    edit->setText(Q(r.Text));
    for (const std::string& m : r.Messages) ShowError(m);
    // False for a clamped value too, although it has been stored and written back: 12 with a max
    // of 10 leaves 10 in the edit and returns false.
    return r.Messages.empty();
}

}  // namespace

namespace {

QHBoxLayout* Buttons(QDialog* d, const char* accept, const char* acceptName, const char* reject,
                     const char* rejectName, const char* question) {
    auto* yes = Named(new QPushButton(QString::fromUtf8(accept)), acceptName);
    yes->setDefault(true);
    auto* no = Named(new QPushButton(QString::fromUtf8(reject)), rejectName);
    // A focused auto-default button would take over the Enter key; with this off, Enter still
    // presses the accepting button.
    no->setAutoDefault(false);
    QObject::connect(yes, &QPushButton::clicked, d, &QDialog::accept);
    QObject::connect(no, &QPushButton::clicked, d, &QDialog::reject);
    // Returned without a parent; once the caller puts the row into the dialog's layout, Qt makes
    // the dialog own the widgets.
    auto* row = new QHBoxLayout;
    if (question) row->addWidget(new QLabel(QString::fromUtf8(question)));
    row->addStretch(1);
    row->addWidget(yes);
    row->addWidget(no);
    return row;
}

}  // namespace

QHBoxLayout* ContinueButtons(QDialog* dialog) {
    return Buttons(dialog, "Да", "btYes", "Нет", "btNo", "Продолжать?");
}

QHBoxLayout* OkCancelButtons(QDialog* dialog) {
    return Buttons(dialog, "Ok", "btOk", "Отменить", "btCancel", nullptr);
}

void ApplyDialogFont(QWidget* w) {
    QFont f = w->font();
    f.setPixelSize(kFontPixels);
    w->setFont(f);
}

int TitleBarWidth(const QWidget& w) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(w.windowTitle()) + kTitleBarExtra;
}

std::string AskSaveFileName(QWidget* parent, const std::string& folder,
                            const std::string& filters) {
    // Gives an empty string when the user cancels. The dialog does not ask about an existing file,
    // so that question is left to the caller.
    return QFileDialog::getSaveFileName(parent, QString(), Q(folder), Q(filters), nullptr,
                                        QFileDialog::DontConfirmOverwrite)
        .toStdString();
}

void CentreDialog(QDialog* dialog, bool onMainWindow) {
    QWidget* main =
        dialog->parentWidget() ? dialog->parentWidget()->window() : QApplication::activeWindow();
    // The size must be settled before the dialog's centre is taken from it below.
    dialog->adjustSize();
    QRect area;
    if (main && onMainWindow)
        area = main->frameGeometry();
    else if (QScreen* s = QApplication::primaryScreen())
        area = s->availableGeometry();
    // On a 1920 x 1080 area at the origin, a 400 x 300 dialog moves to 760, 390. With neither a
    // window nor a screen the area is invalid and the dialog stays put.
    if (area.isValid()) dialog->move(area.center() - dialog->rect().center());
}

bool TakeFloat(QLineEdit* edit, int digits, double max, double min, double& value) {
    const TEditResult r =
        ValidateFloatEditRange(edit->text().toStdString(), digits, {}, max, min, value);
    value = r.Value;
    return Apply(edit, r);
}

bool TakeFloat(QLineEdit* edit, int digits, double& value) {
    const TEditResult r = ValidateFloatEdit(edit->text().toStdString(), digits, value);
    value = r.Value;
    return Apply(edit, r);
}

bool TakeInt(QLineEdit* edit, int32_t min, int32_t max, int32_t& value) {
    const TIntEditResult r = ValidateIntEditRange(edit->text().toStdString(), min, max, value, {});
    value = r.Value;
    return Apply(edit, r);
}

bool ParseNumber(QLineEdit* edit, double& value) {
    if (TryStrToFloat(edit->text().toStdString(), value)) return true;
    ShowError(std::string(kInvalidValueText));
    // Done after the message box has closed, since the box takes the focus; the selected text is
    // then replaced by the next typing.
    edit->setFocus();
    edit->selectAll();
    return false;
}

}  // namespace DialogKit
