#pragma once
// What the commands of a record window do to its display, without the window: which items the
// sub-window menu offers, the kind of the local configuration, the table command code, the
// comment file of a record, and the display updates after the signals, the local
// configuration, the time range or the hodograph were edited. The record window
// (graphlib/recwin/ui/FormChild.h) runs the dialogs and calls these.

#include <cstdint>
#include <string>

#include "graphlib/core/SystemValue.h"

class TConfigGraph;
class TFileHeadGraph;
class TPoleGraph;

inline constexpr const char* kEditSignalsCaption = "Редактирование сигналов...";
inline constexpr const char* kEditHodographCaption = "Редактирование годографа...";

/// A harmonic-analysis display (Kind 1, SubKind 2).
bool IsHarmonicDisplay(const TPoleGraph& Display);
/// A hodograph display (Kind 2).
bool IsHodographDisplay(const TPoleGraph& Display);
/// The display's first sub-window is a hodograph window (the range command asks for the
/// hodograph's range then).
bool HasHodographWindow(const TPoleGraph& Display);

/// The items of the sub-window menu a display offers, and the caption of its first item.
struct TGraphMenuItems {
    bool Select = true;            // signal or hodograph editing: only with a header
    bool Comment = true;           // not for records built here, synthesised signals, hodographs
    bool Range = true;             // not for a harmonic analysis
    bool ScaleWindow = true;       // not for a hodograph
    bool VisibleHarmonics = true;  // only for a harmonic analysis
    bool Fourier = true;           // only for a harmonic analysis
    std::string SelectCaption;
};
TGraphMenuItems GraphMenuItems(const TPoleGraph& Display);

/// The kind the local configuration dialog is opened with: 2 harmonic analysis, 3 hodograph,
/// otherwise 1.
int LocalConfigKind(const TPoleGraph& Display);

/// The code the table command leaves for the oscillograph: 3 for a harmonic analysis (its
/// table), otherwise 5 (the table of values).
TOscCommand TableFormCommand(const TPoleGraph& Display);

/// The record's comment file: Folder + FileName with its extension replaced by ".cmt"
/// (appended when it has none); empty when the header names no file.
std::string CommentFileName(const TFileHeadGraph& Head);

/// The own graph file a chosen name stands for: its extension replaced by ".prv".
std::string PrvFileName(const std::string& Chosen);

/// After the signals of the display's record were edited (its header holds the new choice):
/// rebuilds and reloads the display under the hourglass, lays it out and refills the marker
/// table, then tells the open analyses: OnHarmonicPeriod(2, Owner, display) while there is a
/// harmonic period window, OnVectorPeriod(2) while there is a vector period window.
void ReloadSignals(TPoleGraph& Display, void* Owner);

/// After the display's own configuration was accepted: its window settings, range and layout
/// again, under the hourglass, and the marker table refilled.
void ApplyLocalConfig(TPoleGraph& Display);

/// A new visible time range [s] from the range dialog: nothing when it is the range shown
/// (false); otherwise it is set, applied and drawn (true). An end within half a microsecond
/// of the one shown (the dialog's last digit) is taken as unchanged.
bool ApplyTimeRange(TPoleGraph& Display, double Start, double End);

/// A new range [s] of a hodograph with the number of time points marked on its locus and
/// whether they are shown (kept in the display's Config): nothing when none of them changed.
bool ApplyHodographRange(TPoleGraph& Display, double Start, double End, int32_t TimePoints,
                         bool ShowTimePoints);

/// After the hodograph dialog was accepted with both signals set: the locus (the first curve
/// of the first sub-window) takes the header's hodograph colour, width and style kept; the
/// display is laid out again under the hourglass. False when the header lacks a signal.
bool ApplyHodographColour(TPoleGraph& Display);

/// The colours of a display copied as a picture for documents: white background, silver axes,
/// grey texts, a light grid and a dark contrast colour.
void SetClipboardColours(TConfigGraph& Config);
