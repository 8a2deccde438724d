#pragma once
// The protocol page of the power-relay test (TFormReportPRele): the relay's data and nominal
// values, then one band per performed test with its conditions, its results and, for the zone
// and the characteristics, a picture and a table of points; the manual test has a band of its
// own. Built by TDataPowerRele::AddReport.

#include <array>
#include <string>

#include "testsys/shell/report/ReportPage.h"

class TDataPowerRele;

/// Sizes of the pictures in pixels of the page form.
inline constexpr int kPReleZonePictureWidth = 240;
inline constexpr int kPReleZonePictureHeight = 240;
inline constexpr int kPReleCurvePictureWidth = 420;
inline constexpr int kPReleCurvePictureHeight = 240;

class TFormReportPRele : public TFormReport {
public:
    /// The bands with their captions (FormCreate).
    TFormReportPRele();

    // The relay's data.
    TReportItem *rlbTypRele, *rlbNoteRele, *rlbLocationRele, *rlbNomValue;
    TReportItem *rlbStation, *rlbFider, *rlbDevice;
    /// One row of nominal values under the headings Uном, Iном, f, Phi м.ч, Kв.p, Iуст, Si,
    /// Su, Sс.р, Tс.р, Tв.p.
    TReportItem* rtabNominal;
    enum NominalColumn {
        nmU,
        nmI,
        nmF,
        nmFi,
        nmK,
        nmIUst,
        nmSI,
        nmSU,
        nmSRele,
        nmTTrip,
        nmTReturn
    };

    // Creep.
    TReportBand *rbandMoveU, *rbandMoveI;
    TReportItem *rlbCondMoveU, *rlbResMoveU, *rlbCondMoveI, *rlbResMoveI;
    // Zone of action.
    TReportBand* rbandZona;
    TReportItem *rlbCondZona, *rlbPhi1Zona, *rlbPhi2Zona, *rlbZona, *rlbAngleZona, *rlbErrorZona;
    TReportItem* rimZona;
    // Sensitivity.
    TReportBand* rbandKReturn;
    TReportItem *rlbCondKReturn1, *rlbCondKReturn2, *rlbResKReturn, *rlbTolKReturn;
    // Times.
    TReportBand *rbandTimeTrip, *rbandTimeReturn;
    TReportItem *rlbCondTimeTrip, *rlbResTimeTrip, *rlbCondTimeReturn, *rlbResTimeReturn;
    // Reset of reverse power.
    TReportBand* rbandDownS2;
    TReportItem *rlbCondDownS2, *rlbResDownS2;
    // S = I·U(Phi), S = U·I(Phi), U = f(I): the band and its table band.
    TReportBand *rbandSUforFi, *rbandSUforFiRes;
    TReportItem *rlbCondSUforFi, *rlbErrorSUforFi, *rimSUforFi, *rmSUforFi;
    TReportBand *rbandSIforFi, *rbandSIforFiRes;
    TReportItem *rlbCondSIforFi, *rlbErrorSIforFi, *rimSIforFi, *rmSIforFi;
    TReportBand *rbandUforI, *rbandUforIRes;
    TReportItem *rlbCondUforI1, *rlbCondUforI2, *rlbErrorUforI, *rimUforI, *rmUforI;
    // The manual test.
    TReportBand *rbandManual, *rbandManualRes;
    TReportItem *rlbTitleManual, *rlbCondManual, *rlbErrorManual, *rimManual, *rmManual;
    std::array<TReportItem*, 4> rlbManualHead{};  // the four column headings
    // The end.
    TReportBand* rbandEnd;
    TReportItem* rlbControl;

    /// A band's design height given in pixels of the page form, mm.
    static double Px(double pixels);
};
