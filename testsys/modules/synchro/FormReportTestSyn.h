#pragma once
// The synchronizer's test pages of the protocol: the picture of the df-dU plane with the test
// mode, system 1, the rates and the model's parameters (TFormReportTestSyn) over the
// window-mode table or the model table; and the trajectory page (TFormReportManualSyn) with
// its two tables. Tables are lines of fixed-width text in Courier New under header lines of the
// same widths; each page ends after the tester's name.

#include <array>

#include "testsys/shell/report/ReportPage.h"

/// Pixels of the df-dU picture and its size on the page.
inline constexpr int kSynchroPictureWidthPx = 560;
inline constexpr int kSynchroPictureHeightPx = 440;
inline constexpr double kSynchroPictureWidthMm = 112;
inline constexpr double kSynchroPictureHeightMm = 88;

/// The detail band both test pages share: the picture, the mode, system 1.
class TFormReportSynBase : public TFormReport {
public:
    TFormReportSynBase();

    TReportItem* rimWindowSynchro;
    TReportItem* rlbRegimTest;
    TReportItem *rlbU1, *rlbPhi1, *rlbF1;

protected:
    /// Left edge and next free row of the column beside the picture, mm.
    double sideLeft_ = 0;
    double sideY_ = 0;
    TReportItem& SideCaption(const std::string& name, const std::string& text, bool head = false);
    TReportItem& SideValue(const std::string& name);
    /// A child band with the tester's name; the page ends after it.
    TReportBand& AddTesterBand(const std::string& bandName, TReportItem*& nameLabel);
};

class TFormReportTestSyn : public TFormReportSynBase {
public:
    TFormReportTestSyn();

    TReportItem* rlbSpeed;  // "Скорость:"
    TReportItem *rlbdUdt, *rlbdfdt;
    std::array<TReportItem*, 4> RateItems{};  // captions and values of the rates
    TReportItem *rlbTurbine, *rlbGenerator;
    /// Captions and values of the eleven model parameters (Tj .. Uр.max).
    std::array<TReportItem*, 11> ModelCaptions{};
    std::array<TReportItem*, 11> ModelValues{};

    TReportBand* rbandWindow;  // window-mode table
    TReportItem* rmTPHead;
    TReportItem* rmTP;
    TReportBand* rbandModel;  // model table
    TReportItem* rmTPMHead;
    TReportItem* rmTPM;
    TReportBand* rbandControlName;
    TReportItem* rlbNameControl;
};

class TFormReportManualSyn : public TFormReportSynBase {
public:
    TFormReportManualSyn();

    TReportBand* ChildBand1;
    TReportItem* rmTP1Head;
    TReportItem* rmTP1;
    TReportBand* ChildBand2;
    TReportItem* rmTP2Head;
    TReportItem* rmTP2;
    TReportBand* ChildBand3;
    TReportItem* rlbNameControl;
};

/// The table font of the pages (Courier New, 8 pt).
TReportFont SynchroTableFont();
