#pragma once
// The signal choice dialog ("Выбор сигнала"): one signal of a record file of any format, for
// the formula builder (mode 1) and for the recorded-waveform outputs of the test modules (mode
// 2, where the first row "Сигнал отсутствует" chooses no signal). The record is read into the
// program-wide header of its format and stays there after the dialog, so that the caller reads
// the chosen channel from it (TFileHeadGraph::ReadChannel).

#include <QDialog>

#include <functional>
#include <string>

#include "graphlib/config/ConfigGraph.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TFileHeadGraph;

inline constexpr const char* kNoSignalRowText = "Сигнал отсутствует";

class TFormValueFunc : public QDialog {
    Q_OBJECT
public:
    /// mode 1 or 2; config: the caller's settings, of which the dialog keeps a copy and uses
    /// its record format and all-formats flag only.
    TFormValueFunc(int mode, const TConfigGraph& config, QWidget* parent = nullptr);

    int Mode() const { return mode_; }
    /// The dialog's copy of the settings: the format of the file read last.
    const TConfigGraph& Config() const { return config_; }
    /// The header the list shows (nullptr: none).
    TFileHeadGraph* Head() const { return head_; }
    /// The channel the current row stands for: -1 for "Сигнал отсутствует" and for a row of
    /// no loaded record.
    int ChosenIndex() const;
    /// True when Ok gives a choice: a signal of the loaded record, or no signal in mode 2.
    bool CanAccept() const;

    QTableWidget* Grid() const { return sgGraph; }
    QLineEdit* FileEdit() const { return edFile; }
    QPushButton* OkButton() const { return btOk; }

    /// The record open dialog (ExecuteOpenRecordDialog); tests replace it.
    std::function<int(std::string& fileName, const std::string& filter, int& filterIndex)>
        OpenRecordDialog;

    /// "···": a record file through the open dialog, read into its format's header.
    void btFileClick();
    /// The list from the current header: with no channel one data row; else the channel
    /// count plus Mode - 1 rows, "Сигнал отсутствует" first in mode 2.
    void FillSignalList();
    /// Makes row r (from 0) current.
    void SelectRow(int r);

protected:
    void done(int result) override;

private:
    void ShowMarker();
    /// The record file chosen with filter entry filterIndex (from 1) read into its header.
    void OpenRecord(const std::string& path, int filterIndex);
    int ChannelRows() const;

    int mode_;
    TConfigGraph config_;
    TFileHeadGraph* head_ = nullptr;

    QGroupBox* gbFile = nullptr;
    QLineEdit* edFile = nullptr;
    QPushButton* btFile = nullptr;
    QGroupBox* gbSignals = nullptr;
    QTableWidget* sgGraph = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;
};

/// Runs the dialog. On Ok with a choice, Index is the chosen channel (-1 for "Сигнал
/// отсутствует") of the header of Config's record format, and Config takes the dialog's
/// format and all-formats flag; otherwise Index is -1 and Config stays. Returns the modal
/// result, 1 (Ok) or 2 (Cancel).
int ExecuteSignalChoiceDialog(int& Index, int Mode, TConfigGraph& Config,
                              QWidget* parent = nullptr);
