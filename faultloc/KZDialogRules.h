#pragma once
// The rules of the fault-location dialogs that need no window: moving the pre-fault instant
// onto whole periods before the calculation instant, the record-format filter of the record
// dialog, and the texts that report a calculation's result.

#include <string>

#include "platform/MessageService.h"

/// Round to the nearest whole number, halves to the even one.
long RoundHalfEven(double x);

/// The pre-fault instant `p` typed by the user moved onto T − K/f with K = round((T − p)·f).
/// False (nothing changed) when K ≤ 0.
bool SnapTypedPreFault(double T, double f, double p, double& result);
/// The pre-fault instant kept near `p` after T or f changed: T − K/f with K = round((T − p)·f),
/// at least 1.
double SnapPreFault(double T, double f, double p);

/// The 1-based filter entry the record dialog preselects: the "all formats" entry (5) when the
/// last record was chosen under it or its format has no entry of its own (the tap-changer
/// format), else the format's entry.
int RecordFilterIndex(int recordFormat, bool allFormats);
/// What a record chosen under filter entry `filterIndex` (1-based) makes of the remembered
/// format: entries 1..4 name their format; under "all formats" the file's extension does,
/// and the choice of that entry is remembered.
void RememberRecordFilter(int filterIndex, const std::string& fileName, int& recordFormat,
                          bool& allFormats);

/// How a result is shown.
enum class TKZShow { Nothing, Information, Error, ResultWindow };

struct TKZResultMessage {
    TKZShow Show = TKZShow::Nothing;
    std::string Text;
};

/// The one-ended dialog's report of a result code (code 0 opens the result window).
TKZResultMessage OneEndedResultMessage(int code, const std::string& typeName);
/// The two-ended and branched-line dialogs' report of a result code; `branchFlag` adds the
/// possible fault on the branch to a found distance.
TKZResultMessage MultiEndedResultMessage(int code, const std::string& typeName, double distance,
                                         int referenceSystem, bool branchFlag);

/// The one-ended result's remark on the source impedances behind the line ends that a
/// single-phase fault is located with: a system whose R and X are both 0 was not given and
/// counts as none. Empty when both were given.
std::string AssumedSourcesText(double rSys1, double xSys1, double rSys2, double xSys2);

/// "T доаварийное должно быть меньше..." of the one-ended form, or the Ukrainian text of the
/// other two.
std::string PreFaultRefusal(bool oneEnded);
/// The percentage of the line at which a distance lies, 2 decimals; empty when it has none.
std::string DistancePercentText(double distance, double lineLength);
