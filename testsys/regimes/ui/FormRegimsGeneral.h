#pragma once
// The regime chooser: the entries of the single-regime library that a page may take, by name
// and type, with deleting entries.

#include <QDialog>

#include <string>
#include <vector>

#include "testsys/regimes/RegimeChoice.h"

class QPushButton;
class QTableWidget;
class TLibRegimsGeneral;

class TFormRegimsGeneral : public QDialog {
    Q_OBJECT
public:
    TFormRegimsGeneral(TLibRegimsGeneral& library, TRegimKind filter, int compositeKind,
                       bool includeIndependent, bool allowDelete, const std::string& workFolder,
                       QWidget* parent = nullptr);

    QTableWidget* sgListRegims = nullptr;  ///< header row, then one row per listed entry
    QPushButton* btOk = nullptr;
    QPushButton* btDelete = nullptr;
    QPushButton* btCancel = nullptr;

    /// Lists the entries that pass the filter; one empty row when none does.
    void FillList();
    /// The library index of the selected row's entry; -1 when nothing is listed.
    int ChosenIndex() const;
    /// Deletes the selected row's entry (a recorded-waveform entry is marked deleted) and
    /// lists again.
    void btDeleteClick();

    const std::string& WorkFolder() const { return workFolder_; }

private:
    TLibRegimsGeneral& library_;
    TRegimKind filter_;
    int compositeKind_;
    bool includeIndependent_;
    std::string workFolder_;
    std::vector<TRegimeChoiceRow> rows_;
};

/// Shows the chooser on the program's library modally. On OK with a listed row, `index` is the
/// chosen entry's library index and the result mrOk; otherwise `index` is -1 and the result
/// mrCancel.
int ExecuteRegimeChooser(int& index, TRegimKind filter, int compositeKind, bool includeIndependent,
                         bool allowDelete, const std::string& workFolder,
                         QWidget* parent = nullptr);
