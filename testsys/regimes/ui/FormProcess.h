#pragma once
// The composite-regime chooser: the composites of the composite-regime library by name, with
// deleting composites.

#include <QDialog>

class QPushButton;
class QTableWidget;
class TLibProcess;

class TFormProcess : public QDialog {
    Q_OBJECT
public:
    explicit TFormProcess(TLibProcess& library, QWidget* parent = nullptr);

    QTableWidget* sgListRegims = nullptr;  ///< header "Наименование", one row per composite
    QPushButton* btOk = nullptr;
    QPushButton* btDelete = nullptr;
    QPushButton* btCancel = nullptr;

    /// One row per composite; one empty row without any.
    void FillList();
    /// The library index of the selected row; -1 when the library is empty.
    int ChosenIndex() const;
    /// Frees the selected row's composite and lists again.
    void btDeleteClick();

private:
    TLibProcess& library_;
};

/// Shows the chooser on the program's composite library modally and returns its result; on OK
/// `index` is the chosen composite's index, -1 when the library was empty (OK all the same).
int ExecuteProcessChooser(int& index, QWidget* parent = nullptr);
