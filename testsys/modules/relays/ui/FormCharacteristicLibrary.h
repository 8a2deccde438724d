#pragma once
// The library of composite characteristics of the overcurrent test: the list of names with a
// first row for "no characteristic", the buttons that add, change, delete and copy, and the
// preview of the selected characteristic. Changes to the library are made at once and stay
// also when the dialog is cancelled.

#include <QDialog>

#include <memory>
#include <vector>

#include "platform/Color.h"
#include "testsys/modules/relays/CompositeCharacteristic.h"

class QPushButton;
class QTableWidget;
class TCharacteristicPreview;

/// Text of a name given twice.
inline constexpr const char* kNameExistsText = "Характеристика с таким названием уже сущесвует!";
/// Text of the first row.
inline constexpr const char* kNoCharacteristicText = "Характеристика отсутсвует";

class TFormLibIT : public QDialog {
    Q_OBJECT
public:
    TFormLibIT(THITLibrary& library, int axisKind, TColor color, double tLimit,
               QWidget* parent = nullptr);
    ~TFormLibIT() override;

    /// Refills the names (row 0 "no characteristic", row k + 1 the library's item k).
    void FillGrid();
    /// Draws the characteristic of the current row (nothing for row 0).
    void ShowCharacteristic();
    /// Another characteristic of the library has the name of `c`.
    bool NameExists(const TDataComplexHIT& c) const;
    /// The library position of the current row, or -1.
    int SelectedIndex() const;

    void btAddClick();
    void btEditClick();
    void btDeleteClick();
    void btCopyClick();

    QTableWidget* sgLib = nullptr;
    QPushButton* btAdd = nullptr;
    QPushButton* btEdit = nullptr;
    QPushButton* btDelete = nullptr;
    QPushButton* btCopy = nullptr;
    TCharacteristicPreview* pnPreview = nullptr;

private:
    void SelectRow(int row);
    /// Takes a characteristic out of the library; it is destroyed with the dialog, so that no
    /// characteristic made meanwhile can take its place in memory while the caller still
    /// compares its references with the library.
    void Remove(size_t index);

    THITLibrary& library_;
    THITLibrary removed_;
    int axisKind_ = 0;
    TColor color_ = 0;
    double tLimit_ = 0;
};

/// Runs the library dialog. Index = -1 unless "Ok" is pressed with a non-empty library while a
/// characteristic row is selected: then its position in the library.
int ExecuteHITLibraryDialog(THITLibrary& library, int& index, int axisKind, TColor color,
                            double tLimit, QWidget* parent = nullptr);
