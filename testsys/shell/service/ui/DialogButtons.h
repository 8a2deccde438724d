#pragma once
// The confirming and cancelling buttons of the small service dialogs.

#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;

struct TDialogButtons {
    QPushButton* Ok = nullptr;
    QPushButton* Cancel = nullptr;
};

/// Adds a right-aligned row with the two buttons to `layout`; they accept and reject `dialog`.
/// Neither is a default button, so Enter in an edit only commits the edit.
TDialogButtons AddDialogButtons(QDialog* dialog, QBoxLayout* layout, const QString& okText = "Ok",
                                const QString& cancelText = "Отменить");
