#pragma once
// The two-ended fault-location dialog ("Визначення місця пошкодження за інформацією з двох
// сторін"): the records of both line ends with their time shifts, the connection's sections.

#include "faultloc/DataKZ2.h"
#include "faultloc/ui/FormKZ.h"

class TFormKZ2 : public TFormKZ {
    Q_OBJECT
public:
    explicit TFormKZ2(QWidget* parent = nullptr);

    TDataKZ2 Copy;  // the working copy
    TDataKZ& Data() override { return Copy; }

    /// The line sections of substation 1 (the device editor with the sections only).
    void btParamLineClick();

    QPushButton* btParamLine;

protected:
    void ShowResult(int code) override;
    int DeviceMode() const override { return 2; }
};

int ExecuteKZ2Dialog(TDataKZ2& Data, QWidget* parent = nullptr);
