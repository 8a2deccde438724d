#pragma once
// The module window of the voltage-relay test and the base of the current- and frequency-relay
// windows: the intermediate-relay window always on AC outputs, with the relay's settings
// ("Уставки реле") and the errors of the measured values against them.

#include "testsys/modules/relays/ui/FormPromRele.h"

class TFormURele : public TFormPromRele {
    Q_OBJECT
public:
    /// A window for a relay of that kind (voltage, current or frequency).
    explicit TFormURele(int kind = skVoltage, QWidget* parent = nullptr);
    ~TFormURele() override;

    void FillControls() override;
    void FillResultGrid() override;      // slot 61
    void FillAllResultGrid() override;   // slot 62
    void ClampValuesToRange() override;  // slot 63
    void edParamExit(QLineEdit* edit) override;
    /// The voltage-, current- or frequency-relay page of the saved rows.
    void AddReport(TReportComment comment, TReportPages& pages) override;

    QGroupBox* gbUst = nullptr;
    QLabel* lbUUst = nullptr;
    QLabel* lbUUstUnit = nullptr;
    QLineEdit *edUUst = nullptr, *edKUst = nullptr, *edTimeTripUst = nullptr,
              *edTimeReturnUst = nullptr;
    QLabel* pnV = nullptr;  // heading over the value columns
    QLabel* pnT = nullptr;  // heading over the time columns

protected:
    std::string ModuleName() const override;
    int NameIndex() const override;
    std::string FileExtension() const override;
    void ShowConnection() override;
    bool UsesStateLamp() const override { return false; }
    void ForgetSingleton() override;

    int kind_;

private:
    QWidget* lead_ = nullptr;  // the heading row's space before the value columns
};

/// The voltage-relay window while it is open (null otherwise).
extern TFormURele* FormURele;

/// As OpenPromReleModule, for the voltage relay (.vtr).
TFormURele* OpenUReleModule(const std::string& FileName);
