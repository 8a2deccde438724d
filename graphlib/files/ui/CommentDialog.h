#pragma once
// The comment editor of a record window: the record's comment file in a memo, written back on
// "Ok" when the memo holds at least one line.

#include <QDialog>

#include <string>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;

/// The comment editor; the caller sets the caption.
class TFormComent : public QDialog {
    Q_OBJECT
public:
    explicit TFormComent(QWidget* parent = nullptr);

    QPlainTextEdit* Memo() const { return mmComent; }

private:
    QGroupBox* gbComent = nullptr;
    QPlainTextEdit* mmComent = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;
};

/// Shows the comment editor with the given caption and the lines of fileName when that file
/// exists; on OK writes the memo into fileName (replacing it) when fileName is not empty and
/// the memo has at least one line, so an emptied memo never empties a stored comment.
/// Returns 1 (OK) or 2 (Cancel).
int ExecuteCommentDialog(const std::string& fileName, const std::string& caption,
                         QWidget* parent = nullptr);
