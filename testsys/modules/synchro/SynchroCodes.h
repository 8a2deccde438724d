#pragma once
// The codes of the synchronizer test: test modes, the kind of the synchronizer's close output,
// the phase systems and sequences it measures, the voltage outputs of the two systems, with
// their texts and their RIO values; and the 112-byte colour block of the module.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Color.h"

/// The test mode (int32 in the object file).
using TSynchroMode = int32_t;
inline constexpr TSynchroMode smWindow = 0;          ///< fixed system-2 states against the window
inline constexpr TSynchroMode smLinearModel = 1;     ///< constant rates while a command is active
inline constexpr TSynchroMode smNonlinearModel = 2;  ///< turbine-generator model
inline constexpr TSynchroMode smTrajectory = 3;      ///< system 2 moved along a set trajectory
inline constexpr int kSynchroModeCount = 4;

/// The kind of the synchronizer's close output; shown, stored and reported only.
using TSynchroOutputSignal = int32_t;
inline constexpr TSynchroOutputSignal osPulse = 0;
inline constexpr TSynchroOutputSignal osContinuous = 1;
inline constexpr TSynchroOutputSignal osNone = 2;

/// The voltage of a system the synchronizer measures, 0..12 ("A-N" .. "AC-CB-BA").
using TSynchroPhaseSystem = int32_t;
inline constexpr int kPhaseSystemCount = 13;

/// The result code of a test point.
using TPointResult = int32_t;
inline constexpr TPointResult prNotTested = 0;
inline constexpr TPointResult prPass = 1;
inline constexpr TPointResult prFail = -1;
inline constexpr TPointResult prRecorded = 11;  ///< a trajectory point: recorded, no verdict
/// A model-mode point whose system 2 reached a limit of the test set's output: it ended there,
/// without a verdict on the synchronizer.
inline constexpr TPointResult prLimit = 12;

/// The limit of the test set's output that system 2 reached in a model mode.
enum class TSynchroLimit : int32_t {
    None = 0,
    UMax,  ///< the largest AC voltage
    UMin,  ///< 0 V
    FMax,  ///< the highest frequency
    FMin,  ///< the lowest frequency
};

/// The angle value of "not measured"; compared exactly.
inline constexpr double kNoAngle = 1000;

// ---- texts of the codes; each leaves `text` as it was for a code outside its table ----

/// 0 "U A-N", 1 "U B-N", 2 "U C-N".
void VoltageOutputName(int32_t code, std::string& text);
/// 0 "None", 1 "U A-N", 2 "U B-N", 3 "U C-N".
void SecondVoltageOutputName(int32_t code, std::string& text);
/// 0 "A-B-C", 1 "A-C-B".
void PhaseSequenceName(int32_t code, std::string& text);
/// 0 "A-N" .. 12 "AC-CB-BA".
void PhaseSystemName(int32_t code, std::string& text);
/// 0 "Импульс", 1 "Непрерывный", 2 "Отсутствует".
void OutputSignalName(int32_t code, std::string& text);

/// The protocol's name of a test mode ("окно синхронизации" ...); empty outside the table.
std::string SynchroModeReportName(TSynchroMode mode);

// ---- RIO values ----

/// "L1L2L3" -> 0, "L1L3L2" -> 1, any other text -> 0.
int32_t ParseRioPhaseSequence(std::string_view text);
/// The thirteen RIO texts "L1N" .. "L13L32L21" -> 0..12 in table order, any other text -> 3.
int32_t ParseRioPhaseSystem(std::string_view text);
/// "PULSE", "CONTINUOUS", "NONE" -> 0, 1, 2; any other text -> 0.
int32_t ParseRioOutputSignal(std::string_view text);

// ---- the colour block ----

/// Items of the colour block by their byte offset. Display colours are used on the screen,
/// report colours in the protocol pictures.
enum TSynchroColorItem : int {
    sciWindow = 0,        ///< synchronization-window characteristic, display
    sciTolerance = 4,     ///< tolerance band, display
    sciTestPoints = 12,   ///< test points, display
    sciPass = 16,         ///< result pass, display
    sciFail = 20,         ///< result fail, display
    sciUndefined = 24,    ///< result undefined, display
    sciSelected = 28,     ///< the selected point
    sciActivePoint = 32,  ///< the point under test
    sciArrowLive = 36,    ///< synchronoscope: live pointer
    sciArrowCmd = 40,     ///< synchronoscope: pointer at the close command
    sciArrowClose = 44,   ///< synchronoscope: pointer at the breaker closing
    sciWindowReport = 88,
    sciToleranceReport = 92,
    sciTestPointsReport = 96,
    sciPassReport = 100,
    sciFailReport = 104,
    sciUndefinedReport = 108,
};

/// Number of table columns with a visibility flag, by mode group: window 9, the two model
/// modes 11, trajectory 18.
int SynchroColumnCount(TSynchroMode mode);

/// The module's colours and the visibility flags of the point-table columns, kept as the raw
/// 112-byte block of the object file so that bytes no operation reads (offset 8 and its
/// padding, offsets 86..87) go back unchanged. Colours are little-endian 0x00BBGGRR; a flag
/// byte other than 0 is set.
///
///   0..47   twelve display colours (offset 8: one byte, value 2, and three padding bytes)
///   48..56  flags of the window-mode table, 57..67 the model table, 68..85 the trajectory table
///   86..87  unused
///   88..111 six report colours
struct TSynchroColors {
    static constexpr size_t kSize = 112;
    std::array<uint8_t, kSize> Raw{};

    /// The defaults: lime window and band, yellow points, red point under test ...
    static TSynchroColors Defaults();

    TColor Get(TSynchroColorItem item) const;
    void Set(TSynchroColorItem item, TColor color);
    /// The flag of logical column `column` (0-based) of the table of `mode`; false outside.
    bool ColumnVisible(TSynchroMode mode, int column) const;
    void SetColumnVisible(TSynchroMode mode, int column, bool visible);

    friend bool operator==(const TSynchroColors&, const TSynchroColors&) = default;
};
