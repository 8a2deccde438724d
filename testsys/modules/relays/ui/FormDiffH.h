#pragma once
// The editor of one differential characteristic ("Характеристика торможения"): its name, the
// restraint harmonic's number (harmonic characteristics), the grid of its points or of its
// lines with Add, Edit and Delete, and a preview of the curve. It works on a copy; the caller's
// characteristic changes only on "Ok". The rules of every entry are the characteristic's own
// (TLibDiffHaracter::AddEntry and the others); a refused entry shows "Не правильная координата
// точки!".

#include <QDialog>

#include <functional>
#include <memory>

#include "testsys/modules/relays/LibDiffHaracter.h"
#include "testsys/testwin/GraphPreview.h"

class GraphPreviewWidget;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

inline constexpr const char* kDiffWrongPointText = "Не правильная координата точки!";
inline constexpr const char* kDiffHarmonicOneText = "Номер гармоники должен отличаться от 1!";
inline constexpr const char* kDiffNoNameText = "Не задано название характеристики!";

class TFormDiffH : public QDialog {
    Q_OBJECT
public:
    explicit TFormDiffH(QWidget* parent = nullptr);
    ~TFormDiffH() override;

    /// Binds the copy of `c` of a kind (1 bias, other harmonic) with the nominal frequency
    /// (the harmonic number's limit) and the preview's curve colour; fills the controls.
    void Prepare(int kind, TColor color, const TLibDiffHaracter& c, double fNom);

    int Kind = 1;
    double FNom = 50;
    TLibDiffHaracter Copy;
    std::unique_ptr<TGraphPreview> Preview;
    /// The point or line dialog (tests answer it); ExecuteCoordDiffH by default.
    std::function<int(int kind, int mode, double& first, double& second)> CoordDialog;

    /// The grid from the shown list (one empty row without entries), then the preview.
    void FillGrid();
    void RefreshPreview();

    void rbForPointClick();
    void rbForDirectClick();
    void btAddClick();
    void btEditClick();
    void btDeleteClick();
    void edNameExit();
    void edNumHarmExit();

    QLineEdit *edName = nullptr, *edNumHarm = nullptr;
    QLabel* lbNumHarm = nullptr;
    QGroupBox* gbCoordH = nullptr;
    QRadioButton *rbForPoint = nullptr, *rbForDirect = nullptr;
    QTableWidget* sgCoordH = nullptr;
    QPushButton *btAdd = nullptr, *btEdit = nullptr, *btDelete = nullptr;
    GraphPreviewWidget* pboxPreview = nullptr;
    QLabel *lbIDiffH = nullptr, *lbIBiasH = nullptr;
    QPushButton *btOk = nullptr, *btCancel = nullptr;

    void done(int result) override;

private:
    void SetHeaders(const QString& first, const QString& second);
    /// The row of the grid that is selected; -1 without entries.
    int SelectedEntry() const;
};

/// Edits `c` (kind 1 a bias characteristic, else a harmonic one) with the curve in `color` and
/// the nominal frequency fNom; returns the modal result, 1 when "Ok" gave the edited copy back.
int ExecuteDiffH(int kind, TColor color, TLibDiffHaracter& c, double fNom,
                 QWidget* parent = nullptr);
