#pragma once
// The base of every protocol page (TFormReport): a report whose bands are the sheet header
// with the page number, the general title of the protocol's first sheet, the page's title
// (regime, module, date and time), the comment under it, the detail band that each page fills,
// and the binary-input table under the detail.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphlib/core/TextUtils.h"
#include "testsys/shell/report/ReportLayout.h"

class TConfigGeneral;
class TTripContact;

/// Comment lines of a page: null for none (the comment band is off), else the lines as the
/// comment dialog gave them.
using TReportComment = const std::vector<std::string>*;

/// The date and time stamped on new pages (the local clock; tests set their own).
extern std::function<TDateTime()> ReportClock;
/// The local date and time now.
TDateTime CurrentDateTime();
/// "dd.mm.yyyy hh:nn:ss" and "dd.mm.yyyy".
std::string FormatDateTimeText(TDateTime t);
std::string FormatDateText(TDateTime t);

class TFormReport : public TReport {
public:
    /// Builds the bands with the base's captions (FormCreate).
    TFormReport();

    /// The page's caption at design.
    std::string Caption = "Протокол проверки";

    TReportBand* rbandHeader;
    TReportItem* rsysPage;
    TReportBand* rbandGeneralTitle;  // sheet 1 only
    TReportItem* rlbTitle;
    TReportItem* rlbVer;
    TReportBand* rbandTitle;
    TReportItem* rlbNameRegim;
    TReportItem* rlbNameModul;
    TReportItem* rlbDateTime;
    TReportBand* rbandComent;
    TReportItem* rlbComent;
    TReportItem* rmComent;
    TReportBand* rbandDetail;
    TReportBand* rbandBinarTrip;
    TReportItem* rlbLBI;
    /// Rows 0..7 for inputs 1..8; columns: number, "+" mark, trip count, name, first trip time.
    TReportItem* rtabBinaryInputs;

    enum BinaryInputColumn { biNumber, biMark, biCount, biName, biTime };

    /// The comment lines into the memo, or the comment band off without a comment.
    void SetComment(TReportComment comment);
    /// The date label: the clock's date and time.
    void StampDateTime();
    /// Takes the binary-input band off the page for good.
    void RemoveBinaryInputBand();

    /// Page fonts.
    static TReportFont BaseFont(double size = 10, bool bold = false, bool italic = false);
    static TReportFont TableFont(double size = 9);
};

/// Fills the binary-input table of a page from a configuration and, when given, the trips of
/// a run: mark "+" for an enabled input, the name fitted to 13 characters, the trip count and
/// the first trip's relative time (10 wide, 3 decimals); without trips count and time stay
/// empty.
void FillReportBinaryInputs(TFormReport& report, const TConfigGeneral& config,
                            const TTripContact* trips);

/// The pages of the protocol, in the order they were added.
using TReportPages = std::vector<std::unique_ptr<TFormReport>>;
