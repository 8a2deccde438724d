#pragma once
// The impedance hodograph dialog ("Построение годографа сопротивления" / "Редактирование
// годографа сопротивления"): the record, its voltage and current channels, the current tolerance
// of Z = U/I, the line angle, the locus colour and the protection zones drawn under the locus,
// edited in the zone-set editor and previewed here.

#include <functional>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/zones/ZonaData.h"
#include "oscillograph/ui/FormGodograph.h"

class TZonePreviewBox;

class TFormGodographZ : public TFormGodBase {
    Q_OBJECT
public:
    /// head: the header of an open impedance hodograph, or nullptr for a new one; config: the
    /// settings whose current tolerance and line angle the dialog shows.
    TFormGodographZ(TFileHeadGraph* head, const TConfigGraph& config, QWidget* parent = nullptr);

    /// The dialog's own zone set (a copy of the header's).
    TZonaData& Zones() { return zones_; }
    double Tolerance() const { return tolerance_; }
    double LineAngle() const { return lineAngle_; }

    QLineEdit* edTolerance = nullptr;
    QLineEdit* edLineAngle = nullptr;
    QPushButton* btZones = nullptr;
    TZonePreviewBox* pbZones = nullptr;

    /// The zone-set editor (ExecuteZonesDialog); tests replace it.
    std::function<int(TZonaData& zones, QWidget* preview)> ZonesDialog;

    /// "Построение / Выбор ...": the zone-set editor on the dialog's zones; on Ok the line angle
    /// takes the set's.
    void btZonesClick();

private:
    TZonaData zones_;
    bool primary_ = false;  // the editor's own choice, not kept
    double tolerance_;      // [% Imax]
    double lineAngle_;      // [degrees]
};

/// Runs the impedance hodograph dialog. On Ok with a current header: its colour and zones, and
/// Config's CurrentTolerance and LineAngle take the edited values; with no header nothing is
/// written. Returns the modal result (1 Ok, 2 Cancel).
int ExecuteImpedanceHodographDialog(TFileHeadGraph* Head, TConfigGraph& Config,
                                    QWidget* parent = nullptr);
