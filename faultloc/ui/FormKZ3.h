#pragma once
// The branched-line fault-location dialog ("Визначення місця пошкодження лінії з
// відгалуженням"): the records of the three substations with their time shifts, each
// substation's branch and source impedance, and the removal of records.

#include "faultloc/DataKZ3.h"
#include "faultloc/ui/FormKZ.h"

class TFormKZ3 : public TFormKZ {
    Q_OBJECT
public:
    explicit TFormKZ3(QWidget* parent = nullptr);

    TDataKZ3 Copy;  // the working copy
    TDataKZ& Data() override { return Copy; }

    /// Asks which records to remove and removes them (substations without one are skipped).
    void btDelAvarClick();

    QPushButton* btDelAvar;

protected:
    void ShowResult(int code) override;
    int DeviceMode() const override { return 1; }
    TKZComplex* SystemImpedance(int k) override { return &Copy.SystemZ[static_cast<size_t>(k)]; }
};

int ExecuteKZ3Dialog(TDataKZ3& Data, QWidget* parent = nullptr);
