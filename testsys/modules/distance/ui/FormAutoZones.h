#pragma once
// The zone-determination dialogs: "Визначення зон" with the search line, the fixed current,
// the contact and the zones to determine (TFormAutoZones), and "Параметри зони" for one zone
// (TFormParamAZone). They edit the object's parameters in place; no run reads them.

#include <QDialog>

#include "testsys/modules/distance/DataAutoZones.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TConfigGeneral;

class TFormParamAZone : public QDialog {
    Q_OBJECT
public:
    TFormParamAZone(TParamZone& zone, QWidget* parent = nullptr);
    TParamZone& Zone;
    QComboBox* cbLoop = nullptr;
    QLineEdit *edTime = nullptr, *edTolZ = nullptr, *edTolT = nullptr;
    QPushButton *btOk = nullptr, *btCancel = nullptr;
};

/// Edits the zone in place; returns the modal result.
int ExecuteZoneParamDialog(TParamZone& zone, QWidget* parent = nullptr);

class TFormAutoZones : public QDialog {
    Q_OBJECT
public:
    TFormAutoZones(TDataAutoZones& zones, const TConfigGeneral& config, QWidget* parent = nullptr);

    TDataAutoZones& Zones;
    const TConfigGeneral& Config;
    QLineEdit *edZo = nullptr, *edFi = nullptr, *edDFi = nullptr, *edI = nullptr;
    QComboBox* cbContact = nullptr;
    QTableWidget* sgZones = nullptr;
    QPushButton *btAdd = nullptr, *btEdit = nullptr, *btDelete = nullptr, *btClose = nullptr;
    /// The zone dialog (ExecuteZoneParamDialog unless replaced in tests).
    std::function<int(TParamZone&)> ZoneDialog;

    void ShowParams();
    void FillZones();
    void edExit(QLineEdit* edit);
    void ToggleActive(int row);
    void btAddClick();
    void btEditClick();
    void btDeleteClick();
};

/// Opens the dialog on the object's parameters (the current and the reach limited first);
/// returns the modal result.
int ExecuteAutoZonesDialog(TDataAutoZones& zones, const TConfigGeneral& config,
                           QWidget* parent = nullptr);
