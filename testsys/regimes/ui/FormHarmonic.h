#pragma once
// The harmonic library dialog: the signals of the program's library, from which a harmonics
// page takes an output's signal, with adding, changing and deleting signals. Every change acts
// on the library at once; Cancel does not undo them.

#include <QDialog>

#include <functional>

#include "testsys/regimes/HarmonicLibraryEdit.h"

class QPushButton;
class QTableWidget;
class THarmonicPreviewBox;

class TFormHarmonic : public QDialog {
    Q_OBJECT
public:
    explicit TFormHarmonic(TLibHarmonics& library, QWidget* parent = nullptr);

    QTableWidget* sgrLibrary = nullptr;  ///< row 0 "Сигнал отсутствует", then the signals
    QPushButton* btAdd = nullptr;
    QPushButton* btEdit = nullptr;
    QPushButton* btDelete = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;
    THarmonicPreviewBox* pbPreview = nullptr;

    /// The signal editor (ExecuteBuildHarmonic over this dialog; tests put their own).
    std::function<int(TListHarmonic&)> RunEditor;

    /// The library index of the current row; -1 for the "Сигнал отсутствует" row or none.
    int ChosenIndex() const;
    void FillGrid();
    void btAddClick();
    void btEditClick();
    void btDeleteClick();

private:
    void CurrentChanged();
    TLibHarmonics& library_;
    THarmonicRemoved removed_;  // deleted signals, freed with the dialog
};

/// Runs the library dialog on the program's library; with OK, `index` becomes the chosen
/// signal's index (-1 for none). Returns the modal result.
int ExecuteHarmonicChooser(int& index, QWidget* parent = nullptr);
