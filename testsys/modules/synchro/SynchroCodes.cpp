/*
 * Translates the test's integer codes to texts and RIO texts back to codes, and gives access to
 * the raw colour block. A text's position in its table is its code, so the display and RIO tables
 * of one setting must keep the same order. Colours and column flags share the byte array Raw,
 * reached through the enum's offsets and through kFlagOffset.
 */
#include "testsys/modules/synchro/SynchroCodes.h"

namespace {

constexpr const char* kVoltageOutputs[] = {"U A-N", "U B-N", "U C-N"};
// The leading "None" shifts the codes by one against kVoltageOutputs: "U A-N" is 1 here and 0
// there.
constexpr const char* kSecondVoltageOutputs[] = {"None", "U A-N", "U B-N", "U C-N"};
constexpr const char* kPhaseSequences[] = {"A-B-C", "A-C-B"};
constexpr const char* kPhaseSequencesRio[] = {"L1L2L3", "L1L3L2"};
// Entry by entry the partner of kPhaseSystemsRio: code 3 is "A-B" here and "L1L2" there. Both need
// all kPhaseSystemCount texts, since a shorter list would leave null pointers at its end.
constexpr const char* kPhaseSystems[kPhaseSystemCount] = {
    "A-N", "B-N", "C-N",   "A-B",   "B-C",      "C-A",     "A-C",
    "C-B", "B-A", "A-B-C", "A-C-B", "AB-BC-CA", "AC-CB-BA"};
constexpr const char* kPhaseSystemsRio[kPhaseSystemCount] = {
    "L1N",  "L2N",  "L3N",    "L1L2",   "L2L3",      "L3L1",     "L1L3",
    "L3L2", "L2L1", "L1L2L3", "L1L3L2", "L12L23L31", "L13L32L21"};
constexpr const char* kOutputSignals[] = {"Импульс", "Непрерывный", "Отсутствует"};
constexpr const char* kOutputSignalsRio[] = {"PULSE", "CONTINUOUS", "NONE"};
constexpr const char* kModeReportNames[kSynchroModeCount] = {
    "окно синхронизации", "линейная модель", "нелинейная модель", "заданная траектория"};

template <size_t N>
void Name(const char* const (&table)[N], int32_t code, std::string& text) {
    if (code >= 0 && static_cast<size_t>(code) < N) text = table[code];
}

// The match is exact, including case and blanks, so "pulse" is not found in the RIO table and
// yields the fallback.
template <size_t N>
int32_t Parse(const char* const (&table)[N], std::string_view text, int32_t fallback) {
    for (size_t i = 0; i < N; ++i)
        if (text == table[i]) return static_cast<int32_t>(i);
    return fallback;
}

// First flag byte by mode. Each group starts where the one before ends: 48 + 9 = 57, 57 + 11 = 68.
// Both model modes start at 57, so hiding a column in one hides it in the other.
constexpr size_t kFlagOffset[kSynchroModeCount] = {48, 57, 57, 68};

}  // namespace

void VoltageOutputName(int32_t code, std::string& text) {
    Name(kVoltageOutputs, code, text);
}
void SecondVoltageOutputName(int32_t code, std::string& text) {
    Name(kSecondVoltageOutputs, code, text);
}
void PhaseSequenceName(int32_t code, std::string& text) {
    Name(kPhaseSequences, code, text);
}
void PhaseSystemName(int32_t code, std::string& text) {
    Name(kPhaseSystems, code, text);
}
void OutputSignalName(int32_t code, std::string& text) {
    Name(kOutputSignals, code, text);
}

std::string SynchroModeReportName(TSynchroMode mode) {
    std::string text;
    Name(kModeReportNames, mode, text);
    return text;
}

int32_t ParseRioPhaseSequence(std::string_view text) {
    return Parse(kPhaseSequencesRio, text, 0);
}
int32_t ParseRioPhaseSystem(std::string_view text) {
    // The fallback 3 is "L1L2", the same code SetDefaults gives both systems.
    return Parse(kPhaseSystemsRio, text, 3);
}
int32_t ParseRioOutputSignal(std::string_view text) {
    return Parse(kOutputSignalsRio, text, 0);
}

int SynchroColumnCount(TSynchroMode mode) {
    switch (mode) {
        case smWindow:
            return 9;
        case smLinearModel:
        case smNonlinearModel:
            return 11;
        case smTrajectory:
            return 18;
        default:
            // A count of 0 makes the visibility methods refuse each column of an unknown mode
            // before they index kFlagOffset with it.
            return 0;
    }
}

TSynchroColors TSynchroColors::Defaults() {
    TSynchroColors c;
    c.Set(sciWindow, 0x00FF00);
    c.Set(sciTolerance, 0x00FF00);
    c.Raw[8] = 2;
    c.Set(sciTestPoints, 0x00FFFF);
    c.Set(sciPass, 0x00FF00);
    c.Set(sciFail, 0x0000FF);
    c.Set(sciUndefined, 0x00FFFF);
    c.Set(sciSelected, 0xFFFF00);
    c.Set(sciActivePoint, 0x0000FF);
    c.Set(sciArrowLive, 0xFFFF00);
    c.Set(sciArrowCmd, 0x00FF00);
    c.Set(sciArrowClose, 0x0000FF);
    // Shows the columns of all three tables, bytes 48 to 85; bytes 86 and 87 stay 0 from the
    // initializer.
    for (size_t i = 48; i < 86; ++i) c.Raw[i] = 1;
    c.Set(sciWindowReport, 0x008000);
    c.Set(sciToleranceReport, 0x008000);
    c.Set(sciTestPointsReport, 0x000000);
    c.Set(sciPassReport, 0x008000);
    c.Set(sciFailReport, 0x0000FF);
    c.Set(sciUndefinedReport, 0x00FFFF);
    return c;
}

TColor TSynchroColors::Get(TSynchroColorItem item) const {
    const size_t o = static_cast<size_t>(item);
    // Each byte is widened to unsigned before its shift, as a promoted signed int could overflow
    // at << 24. Building the value by shifts also keeps the block independent of the machine's
    // byte order.
    return static_cast<TColor>(uint32_t(Raw[o]) | uint32_t(Raw[o + 1]) << 8 |
                               uint32_t(Raw[o + 2]) << 16 | uint32_t(Raw[o + 3]) << 24);
}

void TSynchroColors::Set(TSynchroColorItem item, TColor color) {
    const size_t o = static_cast<size_t>(item);
    const auto v = static_cast<uint32_t>(color);
    // Lowest byte first: 0x00FFFF (yellow) is stored as FF FF 00 00.
    for (size_t k = 0; k < 4; ++k) Raw[o + k] = static_cast<uint8_t>(v >> (8 * k));
}

bool TSynchroColors::ColumnVisible(TSynchroMode mode, int column) const {
    // This test must come before the table access, since the mode is an index too. The last
    // trajectory column, 17, reads byte 68 + 17 = 85.
    if (column < 0 || column >= SynchroColumnCount(mode)) return false;
    return Raw[kFlagOffset[mode] + static_cast<size_t>(column)] != 0;
}

void TSynchroColors::SetColumnVisible(TSynchroMode mode, int column, bool visible) {
    if (column < 0 || column >= SynchroColumnCount(mode)) return;
    Raw[kFlagOffset[mode] + static_cast<size_t>(column)] = visible ? 1 : 0;
}
