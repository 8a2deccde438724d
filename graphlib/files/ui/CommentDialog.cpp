/*
 * Builds a small fixed-size comment editor and runs it modally over a comment file.
 * ExecuteCommentDialog loads the file's lines into the memo, waits for the dialog to close, and on
 * acceptance splits the memo text back into lines and hands them to SaveCommentFile.
 */
#include "graphlib/files/ui/CommentDialog.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <vector>

#include "graphlib/files/RecordComment.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"

namespace {

constexpr int kClientWidth = 378;
constexpr int kClientHeight = 293;
constexpr int kFontPixels = 11;  // the 8-point dialog font at 96 pixels per inch

// Returns the widget with its own type, so that creating, naming and assigning fit in one
// expression.
template <class W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

TFormComent::TFormComent(QWidget* parent) : QDialog(parent) {
    QFont f = font();
    f.setPixelSize(kFontPixels);
    setFont(f);

    gbComent = Named(new QGroupBox("Комментарий"), "gbComent");
    mmComent = Named(new QPlainTextEdit, "mmComent");
    // Without wrapping, a line on screen is exactly one line of the comment.
    mmComent->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* memo = new QVBoxLayout(gbComent);
    memo->addWidget(mmComent);

    btOk = Named(new QPushButton("Ok"), "btOk");
    btOk->setDefault(true);
    btCancel = Named(new QPushButton("Отменить"), "btCancel");
    // Qt makes buttons in a dialog auto-default; switching it off here keeps Ok as the Enter
    // button even while this one has the focus.
    btCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbComent, 1);
    layout->addLayout(buttons);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The size must be fixed before the move, which uses half of it. On an available area of 1920
    // x 1040 at the origin, the centre (959, 519) minus (188, 146) puts the corner at (771, 373).
    setFixedSize(kClientWidth, kClientHeight);
    // Centred on the desktop rather than on the window that opened it.
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

int ExecuteCommentDialog(const std::string& fileName, const std::string& caption, QWidget* parent) {
    TFormComent form(parent ? parent : QApplication::activeWindow());
    form.setWindowTitle(QString::fromStdString(caption));
    std::vector<std::string> lines;
    if (!fileName.empty() && LoadCommentFile(fileName, lines))
        form.Memo()->setPlainText(QString::fromStdString(JoinMemoLines(lines)));
    // Any close other than Ok returns here, before the file is touched.
    if (form.exec() != QDialog::Accepted) return mrCancel;
    SaveCommentFile(fileName, SplitMemoText(form.Memo()->toPlainText().toStdString()));
    return mrOk;
}
