#pragma once
// The editor of a table characteristic with its point dialog. The table stays sorted by the
// multiple and its times never rise with the current: an added or changed point that would
// make them rise is refused and the table is left as it was.

#include <QDialog>

#include "testsys/modules/relays/ui/FormCharacteristicCurve.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

/// The table editor: the point grid ("№", multiple, time) with its buttons, and the preview.
class TFormHTable : public TFormHITCurve {
    Q_OBJECT
public:
    TFormHTable(const TDataParentHIT& curve, int axisKind, TColor color, QWidget* parent = nullptr);

    TDataHTable& Table() const { return static_cast<TDataHTable&>(*Copy); }
    /// Refills the grid (one empty row for a table without points) and the preview.
    void FillGrid();

    void btAddClick();
    void btEditClick();
    void btDeleteClick();
    void btDeleteAllClick();

    QTableWidget* sgPoints = nullptr;
    QPushButton* btAdd = nullptr;
    QPushButton* btEdit = nullptr;
    QPushButton* btDelete = nullptr;
    QPushButton* btDeleteAll = nullptr;

private:
    /// The point of the grid's current row, or -1.
    int SelectedPoint() const;
    /// Sorts the points; restores `before` and says so when the times would rise.
    bool SortOrRefuse(const std::vector<TPointIT>& before);
};

/// The dialog of one table point: the multiple (3 decimals) and the time (4 decimals).
class TFormPIT : public QDialog {
    Q_OBJECT
public:
    TFormPIT(double multiple, double time, QWidget* parent = nullptr);

    QLineEdit* edMultiple = nullptr;
    QLineEdit* edTime = nullptr;
    double Multiple = 0;
    double Time = 0;

    /// Takes both edits (also run by "Ok").
    void TakeEdits();
};

/// Text of a refused table point.
inline constexpr const char* kWrongPointText = "Не правильная координата точки!";

int ExecuteTableHITDialog(TDataParentHIT& curve, int axisKind, TColor color,
                          QWidget* parent = nullptr);
/// On "Ok" both values take what was typed.
int ExecuteTablePointDialog(double& multiple, double& time, QWidget* parent = nullptr);
