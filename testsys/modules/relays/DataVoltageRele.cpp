/*
 * Specialises the simple-relay object for AC outputs, gives it its own file signature and version
 * range, and turns the saved rows in Summaries into a protocol page. The page kind comes from the
 * caller, so derived current and frequency objects can share the page code.
 */
#include "testsys/modules/relays/DataVoltageRele.h"

#include "graphlib/core/TextUtils.h"
#include "testsys/modules/relays/FormReportUIFRele.h"

const TDataFileHeader& VoltageReleHeader() {
    static const TDataFileHeader h =
        TDataFileHeader::Make("VTR", "V1.3", "Data of voltage rele", "DUZU voltage relays");
    return h;
}

TDataVoltageRele::TDataVoltageRele() {
    Kind = skVoltage;
    IsAC = 1;
}

void TDataVoltageRele::SetDefaults() {
    // The base runs first so that the AC setting below holds whatever it assigns.
    TDataSimpleRele::SetDefaults();
    IsAC = 1;
}

TSimpleReleFileFormat TDataVoltageRele::FileFormat() const {
    return {&VoltageReleHeader(),
            {1, 2},
            {1, 3},
            "Ошибка чтения данных реле напряжения",
            "Ошибка записи данных реле напряжения"};
}

void TDataVoltageRele::AddReport(int Kind, TReportComment Comments, TReportPages& Reports,
                                 double /*FixedVoltage: each row prints its own*/) const {
    auto page = std::make_unique<TFormReportUIFRele>();
    page->SetComment(Comments);
    page->StampDateTime();
    page->SetNames(Config);
    static const char* const kRegime[3] = {"Реле напряжения", "Реле тока", "Реле частоты"};
    static const char* const kUnit[3] = {"U, В", "I, A", "f, Гц"};
    // The parameter hides the member Kind; a value outside 0..2, such as 3, becomes 0 and keeps
    // the array lookups in range.
    const int k = Kind >= 0 && Kind <= 2 ? Kind : 0;
    page->rlbNameRegim->Text = kRegime[k];
    page->rlbNom->Text = k == skFrequency ? "U реле" : "Номинал";
    page->rlbVTrip->Text = kUnit[k];
    page->rlbVReturn->Text = kUnit[k];
    for (size_t i = 0; i < Summaries.size(); ++i)
        page->rmResult->Lines.push_back(UIFReleReportLine(int(i) + 1, *Summaries[i], k));
    page->rplControl->Text = FitToWidth(Config.NameControl, 50);
    Reports.push_back(std::move(page));
}
