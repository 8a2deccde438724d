#pragma once
// A composite regime: a named sequence of steps, each a regime of the single-regime library
// played for a time, or until a binary input of the device under test acts and then for an
// extra time. Both step lists are held; the kind chooses the active one: an AC composite plays
// vector diagrams, harmonic regimes, recorded waveforms, AC ramps and power swings, a DC
// composite DC diagrams and DC ramps.
//
// Object-file stream (little-endian): name (string), kind (int32, 0 AC, 1 DC), AC step count
// (int32), per AC step the saved library index of its regime (int32, -1 none), T and dT
// (doubles, s) and the contact (int32); the DC steps alike; the 358-byte display settings of
// the preview.
//
// Download stream (after 07, ended by A5), one record per step that takes part:
//   steady step (AC vector diagram 55, DC diagram 5A): the marker, the AC output block or the
//     12-byte DC frame, T and dT (int32, sample periods), the contact mask (int32,
//     (1 << c) | (1 << (c + 16)), 0 without contact);
//   waveform step (AA): the marker, the 12-byte frames, 12 x 00, 12 x FF, 12 x 00, the
//     contact mask (uint16, (1 << c) | (1 << (c + 8))), 12 x FF, 12 x 00, 12 x FF.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphlib/core/Arrays.h"
#include "platform/ByteStream.h"
#include "testsys/shell/config/DataObject.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/report/ReportPage.h"

class TConfigGeneral;
class TDataResult;
class TPoleCreate;

/// Step markers of a composite download.
inline constexpr uint8_t kCompositeSteadyAC = 0x55;
inline constexpr uint8_t kCompositeSteadyDC = 0x5A;
inline constexpr uint8_t kCompositeWaveform = 0xAA;

/// The most points a step synthesises for a preview or a result; a longer steady step is
/// synthesised with a coarser step (about 17 minutes at 1 ms).
inline constexpr size_t kMaxCompositeStepPoints = 1'000'000;

/// The longest time T or dT of a step, s: the test set counts them in int32 sample periods
/// (about 60 hours). Longer times cannot be played, and a preview that started past them would
/// no longer advance by its sample step.
inline constexpr double kMaxStepTime = 2147483647.0 * DeviceSamplePeriod;

/// A step time as the test set can take it: 0 for a negative or non-finite time, at most
/// kMaxStepTime.
double PlayableStepTime(double seconds);

/// Texts of a step's contact.
inline constexpr const char* kNoContactText = "Без контакта";

/// One step of a composite regime.
class TRegimGeneral {
public:
    TGeneral* Regime = nullptr;  // the step's entry of LibRegimsGeneral; not owned
    double T = 0;                // step duration, s
    double dT = 0;               // time the step goes on after its binary input acted, s
    int32_t Contact = -1;        // binary input 0..7 that ends the step; -1 none
    int32_t AnalogInput = -1;    // analog input that ends the step; -1 none (not stored)
};

using TRegimSteps = std::vector<std::unique_ptr<TRegimGeneral>>;

/// How one step of a run went: where it started and ended (s from the launch) and the time of
/// the trip of its contact that ended it (-1 when none did).
struct TStepSpan {
    size_t Step = 0;  ///< index in the active list
    double Start = 0;
    double End = 0;
    double TripTime = -1;
};

/// A composite regime; its name is the file-name text of the TGeneral part. Owns the steps of
/// both lists, not the regimes they refer to.
class TListRegimsGeneral : public TGeneral {
public:
    TRegimSteps StepsAC;
    TRegimSteps StepsDC;
    int32_t Kind = 0;  // 0 AC, 1 DC: the active list

    /// The synthesised sequence of the preview: times (s) and Ua, Ub, Uc, Ia, Ib, Ic.
    MasReal Times;
    std::array<MasReal, 6> Values;
    /// The composite page's preview display; attached by the page, not owned.
    TPoleCreate* Preview = nullptr;

    TRegimSteps& ActiveSteps() { return Kind == 1 ? StepsDC : StepsAC; }
    const TRegimSteps& ActiveSteps() const { return Kind == 1 ? StepsDC : StepsAC; }

    /// Whether a step takes part in synthesis and download in a composite of that kind: T > 0,
    /// or its regime sets its own length (AC: a recorded waveform, an AC ramp or a power swing;
    /// DC: a DC ramp).
    static bool TakesPart(const TRegimGeneral& step, int32_t kind);

    /// The index of the first step of the active list that uses the entry; -1 when none.
    int IndexOfRegime(const TGeneral* entry) const;
    /// Removes the steps whose regime is no longer in LibRegimsGeneral, in both lists (a freed
    /// entry must not stay referred to); in the AC list a recorded-waveform entry marked
    /// deleted counts as missing. True when a step was removed.
    bool RemoveMissingSteps();
    /// Name, kind and both lists as new steps with the same regimes and values.
    void Assign(const TListRegimsGeneral& source);

    void Write(ByteWriter& f) const;
    /// Reads the stream; steps whose index is no entry of LibRegimsGeneral are left out. A
    /// short or damaged stream throws ReadError and changes nothing.
    void Read(ByteReader& f);

    /// The preview synthesis of the active list with step markers, then UpdateGraph. `folder`
    /// is the object's folder, where recorded-waveform steps find their data files. T of the
    /// steps whose regime sets its own length is rewritten.
    void BuildWaveform(const std::string& folder, TConfigGeneral& config, bool resetZoom);
    /// Copies the sequence into the preview (two zero points per channel without samples) and
    /// rebuilds it. Nothing without a preview.
    void UpdateGraph(bool resetZoom);

    /// The download stream of the active list (secondary values). A damaged data file of a
    /// recorded-waveform step throws ReadError with the message to show.
    void BuildDownloadData(const std::string& folder, TConfigGeneral& config, Bytes& data);
    /// Downloads the stream with 07 ... A5 under the open progress window's gauge; nothing is
    /// sent when it is empty (true). False when there is no link, the download was cancelled
    /// or failed, or a data file could not be read (its message shown, nothing sent).
    bool SendWaveform(const std::string& folder, TConfigGeneral& config);
    /// For every analog input of the test set the numbers of the active steps it ends.
    void SendAnalogInputSteps() const;

    /// How the steps of the active list ran with these trips, by their T as it stands (after a
    /// synthesis): a step starts where the one before ended; a step with a contact ends at the
    /// first trip of that input within [start, start + T] whose state differs from the input's
    /// contact state in the configuration, a steady step dT later; otherwise after T. Steps that
    /// take no part (T not above 0) are left out.
    std::vector<TStepSpan> StepTimeline(const TTripContact& trips,
                                        const TConfigGeneral& config) const;
    /// The run result: the steps synthesised again as they ran (StepTimeline), step markers at
    /// their ends, effective values (AC), binary channels, shown.
    void FillResult(TConfigGeneral& config, TDataResult& result, const TTripContact& trips,
                    const std::string& folder);
    /// The protocol page "Составной режим" appended to `pages`.
    void AddReport(TReportComment comment, const std::string& moduleName, TReportPages& pages,
                   const TConfigGeneral& config);
    /// The step lines of the protocol page.
    std::vector<std::string> ReportLines(const TConfigGeneral& config) const;
};

/// "Диаграмма", "Изменение AC", "Гармоники", "Цифрограммы", "Постоянный", "Качания",
/// "Изменение DC" by the entry's class; empty for anything else.
std::string GetRegimeTypeName(const TGeneral* entry);
/// "Без контакта" for -1 (or no input 0..7); else "№" + (contact + 1) + ": " + its name.
std::string GetContactText(int contact, const TConfigGeneral& config);
