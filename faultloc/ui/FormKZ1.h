#pragma once
// The one-ended fault-location dialog ("Определение места повреждения по информации с одной
// стороны"): the record of substation 1, the source impedances behind both line ends, and the
// result window.

#include "faultloc/DataKZ1.h"
#include "faultloc/ui/FormKZ.h"

class TFormKZ1 : public TFormKZ {
    Q_OBJECT
public:
    explicit TFormKZ1(QWidget* parent = nullptr);

    TDataKZ1 Copy;  // the working copy
    TDataKZ& Data() override { return Copy; }

    void ShowParams() override;
    void edSysExit(QLineEdit* edit);

    QLineEdit *edRSys1, *edXSys1, *edRSys2, *edXSys2;

protected:
    void ShowResult(int code) override;
    int DeviceMode() const override { return 0; }
};

/// The one-ended dialog on a copy of Data; OK (1) writes it back. Returns the modal result.
int ExecuteKZ1Dialog(TDataKZ1& Data, QWidget* parent = nullptr);
