#pragma once
// The configuration page of the protocol (TFormReportConfig): the names of the object under
// test, the AC and DC ranges, the primary nominal values and the binary inputs and outputs of
// a test object's test-set configuration.

#include <string>

#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/report/ReportPage.h"

class TFormReportConfig : public TFormReport {
public:
    TFormReportConfig();

    TReportItem *rlbStation, *rlbFider, *rlbDevice;  // the three names
    /// AC rows 0..5: fном, Umax ф, Uном. л, Uном. ф, Imax, Iном; column 1 the secondary value,
    /// column 2 the primary value of the nominal rows (line and phase voltage, current).
    TReportItem* rtabAC;
    /// DC rows 0..3: Umax, Uном, Imax, Iном; column 1 the value in its frame.
    TReportItem* rtabDC;
    TReportItem* rlbDC;  // "Постоянный ток:"
    /// Rows for inputs 1..8: №, "+", name, state, time fixation, action.
    TReportItem* rtabInputs;
    /// Rows for outputs 1..8: №, "+", name, start, mode, time.
    TReportItem* rtabOutputs;

    enum InputColumn { inNumber, inMark, inName, inState, inFixation, inAction };
    enum OutputColumn { outNumber, outMark, outName, outStart, outMode, outTime };
};

/// The reference text of a contact's mode: mode 0 the time (10 wide, 4 decimals) + " c";
/// mode 1 "№" + (input + 1) + ": " + that input's name, fitted to 13; mode 2 "АВх №" +
/// (input + 1), fitted to 13; any other mode empty.
std::string ContactReferenceText(const TConfigGeneral& config, int32_t mode, double value);
/// The action of a binary input as the configuration page prints it; empty for an unknown one.
std::string InputActionText(int32_t action);

/// Builds the configuration page of `config` and appends it to `reports`. `moduleName` is the
/// module's name in parentheses; without DC the DC block is hidden.
void AddConfigReport(const TConfigGeneral& config, TReportComment comment,
                     const std::string& moduleName, TReportPages& reports, bool withDC);
