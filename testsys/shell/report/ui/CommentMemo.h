#pragma once
// The comment dialog of the protocol (TFormComentMemo): a memo for the comment lines of the
// page about to be added.

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;

class TFormComentMemo : public QDialog {
    Q_OBJECT
public:
    explicit TFormComentMemo(QWidget* parent = nullptr);

    QGroupBox* gbComent;
    QPlainTextEdit* mmComent;
    QPushButton* btOk;
    QPushButton* btCancel;

    /// The memo's lines without the blank lines before and after the text; none for a memo
    /// of blanks only.
    std::vector<std::string> Lines() const;
};

/// Shows the dialog with `caption` and `lines` in the memo first. On OK with a memo that holds
/// something, `lines` receives the memo's lines; on OK with an empty memo or on Cancel it
/// stays as it was. Returns mrOk or mrCancel.
int ExecuteCommentMemo(const std::string& caption, std::optional<std::vector<std::string>>& lines,
                       QWidget* parent = nullptr);
