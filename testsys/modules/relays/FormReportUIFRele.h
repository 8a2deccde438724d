#pragma once
// The protocol page of the voltage-, current- and frequency-relay modules (TFormReportUIFRele):
// the intermediate-relay page with its results headings rearranged for the nominal (or the
// relay's voltage), the setting and the short return-ratio column.

#include <string>

#include "testsys/modules/relays/FormReportSingleRele.h"

class TFormReportUIFRele : public TFormReportSingleRele {
public:
    TFormReportUIFRele();

    TReportItem* rlbNumberUIF;  // "№"
    TReportItem* rlbTypeUIF;    // "Тип"
    TReportItem* rlbNom;        // "Номинал" or "U реле", set by the page builder
    TReportItem* rlbUst;        // "Уставка"
    TReportItem* rlbTTripUIF;   // "T, сек" under "Срабатывание"
    TReportItem* rlbKpov;       // "Kв"
};

/// A line of the voltage (kind 0), current (1) or frequency (2) relay page: number (2),
/// relay type (6), designation (9), place (11), the nominal text (6; kind 2: the row's
/// FixedVoltage with 2 decimals), the row's SetPickup (7, 2 decimals), pick-up (7; 3 decimals
/// for kind 1, else 2), pick-up time (7, 4), drop-out, drop-out time, return ratio (5, 3); 0 as
/// "-   " padded to the width; joined by "|". Every row prints the settings it was tested with.
std::string UIFReleReportLine(int number, const TSumResultControl& row, int kind);
