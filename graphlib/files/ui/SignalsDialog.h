#pragma once
// The signal-selection dialog: the record file (chosen through the record open dialog) and a
// grid of its channels: shown or not, colour, name, sub-window, scale and time shift. The
// state lives in TSignalSelection (graphlib/files/SignalSelection.h); this window shows it.

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "graphlib/files/SignalSelection.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

/// The signal-selection dialog ("Выбор сигналов" / "Редактирование сигналов").
class TFormData : public QDialog {
    Q_OBJECT
public:
    TFormData(TFileHeadGraph* head, bool choose, QWidget* parent = nullptr);

    TSignalSelection& Selection() { return selection_; }
    /// The grid's values read when the dialog was confirmed with a selected channel.
    const std::vector<TSignalValues>& Values() const { return values_; }
    QTableWidget* Grid() const { return sgGraph; }

    /// The colour dialog, opened on a colour; nothing when cancelled. Tests replace it.
    std::function<std::optional<TColor>(TColor initial)> PickColor;
    /// The record open dialog (ExecuteOpenRecordDialog). Tests may replace it.
    std::function<int(std::string& fileName, const std::string& filter, int& filterIndex)>
        OpenRecordDialog;

    /// The "···" button: chooses a record file, reads its channels and shows them.
    void btFileClick();
    void btSelectAllClick();
    void btUnSelectAllClick();
    /// Mouse press on a cell: the mark and the name column toggle the channel, the colour
    /// column opens the colour dialog.
    void sgGraphMouseDown(int row, int column);

protected:
    /// OK with a selected channel closes only when every cell of the grid is valid;
    /// otherwise "Некорректное значение!" and the bad cell is made current. OK while choosing
    /// a record without one, or without a selected channel, says "Нет выбранных сигналов!" and
    /// the dialog stays open.
    void done(int result) override;

private:
    /// Rows and cell texts from the header; the file edit.
    void FillGrid();
    std::vector<TSignalCells> CellTexts() const;

    TSignalSelection selection_;
    std::vector<TSignalValues> values_;

    QGroupBox* gbFile = nullptr;
    QLineEdit* edFile = nullptr;
    QPushButton* btFile = nullptr;
    QGroupBox* gbSignals = nullptr;
    QTableWidget* sgGraph = nullptr;
    QPushButton* btSelectAll = nullptr;
    QPushButton* btUnSelectAll = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;
};

/// Runs the signal-selection dialog. choose: a record is chosen (head nullptr, or a header
/// already read); otherwise the channels of head's record are edited. Returns 1 (OK) or 2
/// (Cancel); see TSignalSelection::Finish.
int ExecuteSignalsDialog(TFileHeadGraph* head, bool choose, QWidget* parent = nullptr);
