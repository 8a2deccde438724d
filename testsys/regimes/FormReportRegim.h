#pragma once
// The protocol page of a composite regime: the waveforms of its preview with the step markers,
// one line per step (number, regime, type, T, contact, dT) and the binary inputs of its last
// run.

#include "testsys/shell/report/ReportPage.h"

/// The waveform picture of the page in pixels of the page form; it is printed into a box of
/// the same proportions.
inline constexpr int kRegimPictureWidth = 665;
inline constexpr int kRegimPictureHeight = 420;

class TFormReportRegim : public TFormReport {
public:
    /// The regime title "Составной режим" in double quotes, the captions
    /// "Осциллограммы режима:" and "Формирование режима:", the step table's headings.
    TFormReportRegim();

    TReportItem* rlbCoord = nullptr;         ///< "Осциллограммы режима:"
    TReportItem* rimDigram = nullptr;        ///< the preview's waveforms
    TReportItem* rlbFormingRegim = nullptr;  ///< "Формирование режима:"
    TReportItem* rlbNamen = nullptr;         ///< heading "Наименование"
    TReportItem* rmRegims = nullptr;         ///< one line per step, Courier New
};
