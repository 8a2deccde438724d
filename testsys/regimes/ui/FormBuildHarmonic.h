#pragma once
// The signal editor of the harmonic library: the name and the components of one harmonic
// signal with a sample of its waveform. Add and Delete change the signal at once, so callers
// hand it a copy.

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;
class THarmonicPreviewBox;
class TListHarmonic;

class TFormBuildHarmonic : public QDialog {
    Q_OBJECT
public:
    explicit TFormBuildHarmonic(TListHarmonic& signal, QWidget* parent = nullptr);

    QLineEdit* edName = nullptr;
    QTableWidget* sgrHarmonic = nullptr;  ///< columns: marker, i, A, N, Phi, k
    QPushButton* btAdd = nullptr;
    QPushButton* btDelete = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;
    THarmonicPreviewBox* pbPreview = nullptr;

    /// The grid's cells into the components (bad cells refused one by one), written back.
    void ReadGrid();
    /// The components into the grid (one empty row without components).
    void FillGrid();
    void btAddClick();
    void btDeleteClick();
    /// Refuses a name of blanks only; otherwise takes the name and the grid and accepts.
    void btOkClick();

private:
    void MarkCurrentRow();
    TListHarmonic& signal_;
    bool filling_ = false;
};

/// Runs the editor on `signal`; the modal result (mrOk or mrCancel).
int ExecuteBuildHarmonic(TListHarmonic& signal, QWidget* parent = nullptr);
