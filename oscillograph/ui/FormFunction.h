#pragma once
// The synthesis dialog ("Синтез сигналов"): the list of synthesised signals in a grid (shown or
// not, colour, name, sub-window, scale, time correction, formula), signals added and changed
// through the formula builder and deleted. It works on a copy of the list: "Ok" evaluates every
// signal, takes the grid's cells and gives the copy back; "Отменить" leaves the list as it was.

#include <QDialog>

#include <functional>
#include <optional>

#include "graphlib/files/SignalSelection.h"
#include "oscillograph/FileHeadFun.h"

class QPushButton;
class QTableWidget;

/// The grid's columns: those of the signal-selection grid (SignalColumn), then the formula.
inline constexpr int fcFormula = 6;

class TFormFunction : public QDialog {
    Q_OBJECT
public:
    explicit TFormFunction(const TFileHeadFun& head, QWidget* parent = nullptr);

    /// The copy being edited.
    std::vector<TFunctionData>& Functions() { return functions_; }
    QTableWidget* Grid() const { return sgFunc; }
    QPushButton *btAdd = nullptr, *btEdit = nullptr, *btDelete = nullptr;

    /// The formula builder and the colour dialog; tests replace them.
    std::function<int(TFunctionData& signal)> BuilderDialog;
    std::function<std::optional<TColor>(TColor initial)> PickColor;

    void btAddClick();
    void btEditClick();
    void btDeleteClick();
    /// A click in a cell: column 0 toggles the signal's selection, column 1 picks its colour.
    void GridClick(int row, int column);

protected:
    /// Ok: every cell checked first (a bad one is refused with "Некорректное значение!" and
    /// made current, nothing taken); then every signal evaluated and the cells taken.
    void done(int result) override;

private:
    void FillRow(int row);
    void FillGrid();
    int CurrentSignal() const;

    std::vector<TFunctionData> functions_;
    QTableWidget* sgFunc = nullptr;
};

/// Runs the synthesis dialog on the list; on Ok the list takes the edited signals. Returns the
/// modal result (1 Ok, 2 Cancel).
int ExecuteSynthesisDialog(TFileHeadFun& Head, QWidget* parent = nullptr);
