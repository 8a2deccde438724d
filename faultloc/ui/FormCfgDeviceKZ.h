#pragma once
// The editor of a line end for fault location ("Конфигурация устройства и параметры сети"):
// the connection name, the recorder channels of Ua, Ub, Uc, Ia, Ib, Ic with their factors,
// the source impedance behind the substation (branched line) and the line sections in totals
// or per kilometre. It works on a copy; OK writes it back.

#include <QDialog>

#include <array>

#include "faultloc/CfgDevice.h"
#include "faultloc/KZComplex.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

/// What the editor shows: 0 one-ended (name, signals, sections), 1 branched line (all four
/// groups), 2 two-ended signals only, 3 two-ended connection (name and sections).
enum TKZDeviceMode : int { kzDeviceOneEnded = 0, kzDeviceBranched, kzDeviceSignals, kzDeviceLine };

class TFormCfgDeviceKZ : public QDialog {
    Q_OBJECT
public:
    /// FormCreate: captions, the four groups, the grid and the buttons.
    explicit TFormCfgDeviceKZ(QWidget* parent = nullptr);

    TCfgDevice Device;    // the editor's copy
    TKZComplex SystemRX;  // [ohm] R + jX of the branched line's source behind the substation

    /// Caption and layout of a mode; hidden groups leave no gap.
    void SetMode(int Mode, const std::string& Title);
    /// Name, channels, factors (6 decimals), system R and X (3 decimals), the per-km switch and
    /// the grid.
    void ShowDevice();
    /// The grid: one row per section (3 decimals), totals or per-km values by the switch; one
    /// empty row without sections.
    void ShowSections();
    /// Per-km values from the totals (PerKm on) or totals from the per-km values (off); a
    /// section of length 0 keeps both.
    void ConvertSections();

    void edNameFiderExit();
    void edParamExit(QLineEdit* edit);
    void btAddClick();
    void btEditClick();
    void btDeleteClick();
    void rbAbsClick();
    void rbRelClick();

    QGroupBox *gbNameFider, *gbSygnal, *gbParamSys, *gbFider;
    QLineEdit* edNameFider;
    std::array<QLineEdit*, 6> edNum{};    // edNumUa .. edNumIc
    std::array<QLineEdit*, 6> edScale{};  // edScaleUa .. edScaleIc
    QLineEdit *edR, *edX;
    QRadioButton *rbAbs, *rbRel;
    QTableWidget* sgFider;
    QPushButton *btAdd, *btEdit, *btDelete, *btOk, *btCancel;
};

/// Edits a line end on copies of Device and SystemRX; OK (1) writes both back. Returns the
/// modal result.
int ExecuteCfgDeviceKZDialog(int Mode, TCfgDevice& Device, TKZComplex& SystemRX,
                             const std::string& Title, QWidget* parent = nullptr);
