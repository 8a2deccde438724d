#pragma once
// The module window of the frequency-relay test: the voltage-relay window for a relay whose
// frequency changes while the relay's voltage ("U:") stands on its connection.

#include "testsys/modules/relays/ui/FormURele.h"

class TFormFRele : public TFormURele {
    Q_OBJECT
public:
    explicit TFormFRele(QWidget* parent = nullptr);
    ~TFormFRele() override;

    void FillControls() override;
    void FillAllResultGrid() override;   // slot 62
    void ClampValuesToRange() override;  // slot 63
    void edParamExit(QLineEdit* edit) override;

    QLineEdit* edU = nullptr;

protected:
    void ForgetSingleton() override;
};

/// The frequency-relay window while it is open (null otherwise).
extern TFormFRele* FormFRele;

/// As OpenPromReleModule, for the frequency relay (.frr).
TFormFRele* OpenFReleModule(const std::string& FileName);
