#pragma once
// The branched-line dialog's choice of the records to remove ("Вилучення аварії"): one of the
// three substations, or all.

#include <QDialog>

class QButtonGroup;
class QGroupBox;

class TFormDelAvar : public QDialog {
    Q_OBJECT
public:
    explicit TFormDelAvar(QWidget* parent = nullptr);

    /// The chosen item: 0, 1, 2 a substation, 3 all.
    int ItemIndex() const;
    void SetItemIndex(int index);

    QGroupBox* rgAvar;
    QButtonGroup* items;
};

/// Shows the choice (the first item chosen at start); OK (1) sets Index. Returns the modal
/// result.
int ExecuteDelAvarDialog(int& Index, QWidget* parent = nullptr);
