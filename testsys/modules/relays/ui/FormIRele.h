#pragma once
// The module window of the current-relay test: the voltage-relay window for a current relay.

#include "testsys/modules/relays/ui/FormURele.h"

class TFormIRele : public TFormURele {
    Q_OBJECT
public:
    explicit TFormIRele(QWidget* parent = nullptr);
    ~TFormIRele() override;

protected:
    void ForgetSingleton() override;
};

/// The current-relay window while it is open (null otherwise).
extern TFormIRele* FormIRele;

/// As OpenPromReleModule, for the current relay (.crr).
TFormIRele* OpenIReleModule(const std::string& FileName);
