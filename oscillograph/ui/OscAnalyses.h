#pragma once
// The analyses of a chosen range as the oscillograph runs them on a record window: each takes
// the range the display's tool chose, computes from the display's analog curves, opens or
// refreshes its result window in the MDI frame of the record window and places the record
// window above it:
//   - harmonic analysis of a period (a harmonic display, TPoleGar) and its rebuilt curve;
//   - symmetrical components of a period (the four vector diagrams, TFormSymetrChild);
//   - symmetrical components, powers and frequency over a range (computed records);
//   - the table window of any record window (TFormTableGraph).
// InstallRangeAnalyses hands them to the shell and sets the record window's services of the
// harmonic displays; both programs' shells do it when they are created.

#include <string>

class TDataModuleOsc;
class TFormChild;
class TPoleGraph;

// Texts of the analyses.
inline constexpr const char* kNoHarmonicSignalsText =
    "Нет сигналов для которых возможно выполнить гармонический анализ!";
inline constexpr const char* kStepTooSmallText =
    "Шаг дискретизации записи слишком мал для выбранного диапазона!";
inline constexpr const char* kHarmonicCaption = "Гармонический анализ";
inline constexpr const char* kSymmetricalCaption =
    "Симметрические составляющие (амлитудные значения)";
inline constexpr const char* kSymmetricalTitle = "Симметрические составляющие";
inline constexpr const char* kSymmetricalTimeWindowCaption =
    "Симметрические составляющие во времени (действующие значения)";
inline constexpr const char* kPowerTitle = "Мощности P, Q, cos Phi";
inline constexpr const char* kFrequencyTitle = "Изменение частоты во времени";
/// Added to a signal left out of an analysis of one period because its period holds a
/// missing sample of the record.
inline constexpr const char* kPeriodGapNote = " (в периоде пропуски отсчётов, не анализируется)";
/// Added to the caption of the vector diagrams: the signals left out for the same reason.
inline constexpr const char* kPeriodGapsCaption = " — пропуски отсчётов в периоде: ";

/// Harmonic analysis at the display's harmonic period marker: mode 0 a new marker, 1 dragged,
/// 2 the record's signals edited, 3 the visible orders changed. `owner` is the record window.
void HarmonicAnalysis(int mode, void* owner, TPoleGraph* display);
/// Symmetrical components at the display's vector period marker (mode as above, 0..2).
void SymmetricalComponents(TPoleGraph& display, int mode);
/// Symmetrical components of Ua .. Ic over [tStart, tEnd].
void SymmetricalComponentsTime(TPoleGraph& display, double tStart, double tEnd);
/// P, Q and cos Phi of Ua .. Ic over [tStart, tEnd].
void PowerTime(TPoleGraph& display, double tStart, double tEnd);
/// The frequency of curve curveIndex of sub-window windowIndex over [tStart, tEnd].
void FrequencyTime(TPoleGraph& display, bool spline, int splineStep, double tStart, double tEnd,
                   double tMin, int windowIndex, int curveIndex);
/// The rebuilt curve of the signal of the harmonic window's active sub-window.
void FourierCurve(TFormChild& harmonicWindow);
/// The table window of a record window: code 3 a harmonic analysis, 5 values.
void TableWindow(int code, TFormChild& window);

/// Sets the analyses and the table window on the shell, and the record window's services of
/// the harmonic displays (their source window, their visible orders).
void InstallRangeAnalyses(TDataModuleOsc& shell);
/// Only the record window's services of the harmonic displays.
void InstallHarmonicDisplayServices();
