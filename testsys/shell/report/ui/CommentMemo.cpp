/*
 * Runs the modal comment dialog and turns the memo's text into comment lines. The memo is filled
 * from the caller's lines before the dialog opens and read back through Lines after OK. The
 * caller's lines are replaced only at the very end, so Cancel cannot leave them half changed.
 */
#include "testsys/shell/report/ui/CommentMemo.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/MessageService.h"

TFormComentMemo::TFormComentMemo(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The widgets belong to the dialog through their Qt parents, and the button row gets its owner
    // when it is added to the layout; nothing here is deleted by hand.
    auto* layout = new QVBoxLayout(this);
    gbComent = new QGroupBox("Комментарий", this);
    auto* box = new QVBoxLayout(gbComent);
    mmComent = new QPlainTextEdit(gbComent);
    // Without wrapping, a row on the screen is exactly one line of the result.
    mmComent->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmComent->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmComent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->addWidget(mmComent);
    layout->addWidget(gbComent);
    auto* row = new QHBoxLayout;
    row->addStretch();
    btOk = new QPushButton("Ok", this);
    btOk->setDefault(true);
    btCancel = new QPushButton("Отменить", this);
    row->addWidget(btOk);
    row->addWidget(btCancel);
    layout->addLayout(row);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 260);
}

// Only the ends are trimmed: the lines "", "a", "", "b", " " come back as "a", "", "b", the blank
// one in the middle kept.
std::vector<std::string> TFormComentMemo::Lines() const {
    QStringList lines = mmComent->toPlainText().split('\n');
    // Blank lines before the first line of text and after the last one print as nothing but
    // an empty comment: a memo of blanks only (an Enter pressed in it) is no comment at all.
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) lines.removeLast();
    while (!lines.isEmpty() && lines.front().trimmed().isEmpty()) lines.removeFirst();
    std::vector<std::string> out;
    for (const QString& l : lines) out.push_back(l.toStdString());
    return out;
}

int ExecuteCommentMemo(const std::string& caption, std::optional<std::vector<std::string>>& lines,
                       QWidget* parent) {
    TFormComentMemo dlg(parent);
    dlg.setWindowTitle(QString::fromStdString(caption));
    if (lines) {
        QStringList text;
        for (const auto& l : *lines) text << QString::fromStdString(l);
        dlg.mmComent->setPlainText(text.join('\n'));
    }
    if (const QScreen* screen = dlg.screen())  // centred on the desktop
        dlg.move(screen->availableGeometry().center() - dlg.rect().center());
    if (dlg.exec() != QDialog::Accepted) return mrCancel;
    std::vector<std::string> memo = dlg.Lines();
    // mrOk does not tell whether the lines changed: a caller holding "a" still holds "a" after OK
    // on an emptied memo.
    if (!memo.empty()) lines = std::move(memo);
    return mrOk;
}
