#pragma once
// What a record window asks of the oscillograph, which sets these hooks when it starts: the
// dialogs of the synthesised signals and of the hodographs, the channel rebuild of a
// synthesised-signal header, and what the window needs to know of a harmonic-analysis
// display. Until the oscillograph sets a hook the window finds the service not available and
// leaves its display as it is.

#include <functional>
#include <vector>

class QWidget;
class TConfigGraph;
class TFileHeadGraph;
class TFormChild;
class TPoleGraph;

/// Returned by the dialog calls below while their hook is not set.
inline constexpr int kServiceNotAvailable = -1;

struct TOscillographServices {
    /// The synthesised-signal dialog on a display's header; 1 when accepted (every signal
    /// evaluated again and written back into the header's signal list).
    std::function<int(TFileHeadGraph& Head, QWidget* Parent)> ExecuteSynthesisDialog;
    /// Rebuilds the channel table of a synthesised-signal header from its signal list.
    std::function<void(TFileHeadGraph& Head)> BuildChannels;
    /// The hodograph dialog on an open hodograph's header; 1 when accepted (the hodograph
    /// colour written back).
    std::function<int(TFileHeadGraph& Head, QWidget* Parent)> ExecuteHodographDialog;
    /// The impedance-hodograph dialog: signals, colour and zones of the header, the current
    /// tolerance and line angle of Config; 1 when accepted.
    std::function<int(TFileHeadGraph& Head, TConfigGraph& Config, QWidget* Parent)>
        ExecuteImpedanceHodographDialog;
    /// The record window whose harmonic period a harmonic-analysis display analyses; nullptr
    /// for any other display and once that window is gone.
    std::function<TFormChild*(const TPoleGraph& Display)> HarmonicSourceWindow;
    /// The visible harmonic orders of a harmonic-analysis display (one flag per order from
    /// 0); nullptr for any other display.
    std::function<std::vector<bool>*(TPoleGraph& Display)> VisibleHarmonics;
};

/// The hooks in force (all unset until the oscillograph sets them).
TOscillographServices& OscillographServices();

// The calls the record window makes; each reports kServiceNotAvailable (or does nothing,
// or gives nullptr) while its hook is not set.
int RunSynthesisDialog(TFileHeadGraph& Head, QWidget* Parent);
bool RunBuildChannels(TFileHeadGraph& Head);
int RunHodographDialog(TFileHeadGraph& Head, QWidget* Parent);
int RunImpedanceHodographDialog(TFileHeadGraph& Head, TConfigGraph& Config, QWidget* Parent);
TFormChild* HarmonicSourceWindowOf(const TPoleGraph& Display);
std::vector<bool>* VisibleHarmonicsOf(TPoleGraph& Display);
