/*
 * Translates between TMrzsDeviceSettings and the 16-bit registers of two relay maps, MRZS-05M and
 * MRZS-05L. The Decode functions take register values and fill the settings; the Encode functions
 * give the value for one register number, and WriteRegisters05M or WriteQueue05L supplies the
 * numbers in sending order. On the 05M a function list is a set of bits in a mask word, while on
 * the 05L it is a run of function codes, and ForEachList05L is the walk the 05L list code shares.
 * CutLists05L replays the write queue to tell which lists a broken-off write left empty or mixed.
 * ChangedOnWrite05L and ChangedOnWrite05M compare the registers read with what the encoders would
 * put there.
 */
#include "testsys/modules/mrzs/MrzsRegisters.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace {

using Value = std::optional<uint16_t>;

bool Bit(uint32_t word, int k) {
    // The shift binds tighter than the mask, so this is (word >> k) & 1. k must be 0..31, which is
    // why callers rule out a bit number of -1 first.
    return (word >> k & 1u) != 0;
}
uint16_t BitIf(bool on, int k) {
    // k must stay below 16: a higher bit would be cut off by the cast and the flag lost.
    return on ? static_cast<uint16_t>(1u << k) : 0;
}
uint16_t Flag(bool on) {
    return on ? 1 : 0;
}

/// v = x / scale rounded; nothing unless 0 <= v <= 65535.
Value Unscaled(double x, double scale) {
    // Rounding absorbs the small error of dividing by decimal scales such as 0.01, which have no
    // exact binary form; cutting the fraction off could land one count too low.
    const double v = std::round(x / scale);
    // Written as a negated range test so that a NaN, for which every comparison is false, is
    // refused too. The cast below is defined only for a value already known to fit.
    if (!(v >= 0 && v <= 65535)) return std::nullopt;
    return static_cast<uint16_t>(v);
}
/// A count or ratio as it stands.
Value Whole(int32_t x) {
    if (x < 0 || x > 65535) return std::nullopt;
    return static_cast<uint16_t>(x);
}

/// A register value in units of 1 / perUnit: exact quotients keep the settings the user typed
/// (15 / 100 is the same double as 0.15).
double Scaled(uint16_t v, double perUnit) {
    return v / perUnit;
}

// ---- MRZS-05M signal words ----

// Bits of the 25 functions of an output's list: firmware other than 5.1, firmware 5.1; -1 none.
constexpr int8_t kSignalBits[25][2] = {
    {14, 15}, {10, 11}, {15, 16}, {11, 12}, {6, 6},  {1, 1},   {2, 2},   {17, 18}, {9, 10},
    {3, 3},   {-1, 22}, {-1, 23}, {-1, 21}, {-1, 9}, {-1, 19}, {-1, 24}, {16, 20}, {12, 25},
    {20, 28}, {7, 7},   {18, 26}, {19, 27}, {4, 4},  {13, 14}, {8, 8},
};
// The binary-input list's positions 0..8, whatever the firmware.
constexpr int kInputBits05M[9] = {6, 1, 2, 3, 9, 5, 7, 4, 8};

int SignalBitNumber(int function, bool firmware51) {
    // The upper bound must match the rows of kSignalBits. Out-of-range numbers give the same -1 as
    // a function without a bit, so callers need a single test.
    if (function < 0 || function >= 25) return -1;
    // Function 0 sits at bit 14, or 15 with firmware 5.1; function 10 has no bit at all except
    // with firmware 5.1, where it is bit 22.
    return kSignalBits[function][firmware51 ? 1 : 0];
}

int OFuncFunction05M(int position) {
    // The defined function's source list has its own row order, so a row must be turned into a
    // function number before kSignalBits can be indexed with it.
    return MrzsListRowFunction(TMrzsList::OFunc, kMrzsVariant05M, position);
}

int32_t SignalWord05M(const TMrzsFlags& flags, bool firmware51, bool ofunc) {
    // Must start from 0, because the setters only add bits; a flag that is off is shown by its bit
    // never being set.
    int32_t word = 0;
    for (size_t p = 0; p < flags.size(); ++p)
        if (ofunc)
            SetOFuncSignalBit05M(static_cast<int>(p), flags[p], word, firmware51);
        else
            SetSignalBit05M(static_cast<int>(p), flags[p], word, firmware51);
    return word;
}

uint16_t InputMask05M(const TMrzsFlags& flags) {
    uint16_t w = 0;
    // Position 0 goes to bit 6, position 1 to bit 1 and so on; with only positions 0 and 4 set the
    // mask is 0x0040 | 0x0200 = 0x0240. Flags past the ninth have no bit and are dropped.
    for (size_t p = 0; p < flags.size() && p < 9; ++p) w |= BitIf(flags[p], kInputBits05M[p]);
    return w;
}

uint16_t WordHalf(int32_t word, bool high) {
    // The word is shifted as unsigned so that a set bit 31 brings no sign bits along. For
    // 0x00010040 the low half is 0x0040 and the high half 0x0001.
    return static_cast<uint16_t>(static_cast<uint32_t>(word) >> (high ? 16 : 0));
}

// ---- MRZS-05L lists ----

/// A list of the MRZS-05L map: its first register, its length in registers, its kind.
struct ListRun {
    uint16_t head;
    uint16_t length;
    TMrzsList kind;
};

/// Calls fn(run, flags) for every list of the map, with the flags of its item.
template <class Settings, class Fn>
void ForEachList05L(Settings& s, Fn fn) {
    // The lists are visited in ascending register order, and ListHeads05L and the item count in
    // ListOf05L depend on it. Settings is a template parameter so that the same walk serves
    // decoding, where fn changes the flags, and encoding from const settings. The ranges here must
    // agree with those in ListHead05L and WriteQueue05L.
    for (int n = 0; n < 5; ++n)
        fn(ListRun{uint16_t(1000 + 8 * n), 8, TMrzsList::Input}, s.ReleIn[size_t(n)].Functions);
    for (int n = 0; n < 6; ++n)
        fn(ListRun{uint16_t(1128 + 16 * n), 16, TMrzsList::Output}, s.ReleOut[size_t(n)].Functions);
    for (int n = 0; n < 6; ++n)
        fn(ListRun{uint16_t(1352 + 8 * n), 8, TMrzsList::Led}, s.LampIndicate[size_t(n)].Functions);
    // Each defined function owns 48 registers, three source lists of 16: item n = 1 with source l
    // = 2 starts at 1480 + 48 + 32 = 1560, and the last list ends at 1719.
    for (int n = 0; n < 5; ++n)
        for (int l = 0; l < 3; ++l)
            fn(ListRun{uint16_t(1480 + 48 * n + 16 * l), 16, TMrzsList::OFunc},
               s.OFunc[size_t(n)].Sources[size_t(l)]);
    for (int n = 0; n < 3; ++n)
        fn(ListRun{uint16_t(1864 + 8 * n), 8, TMrzsList::Button}, s.FButtons[size_t(n)].Functions);
    fn(ListRun{2000, 32, TMrzsList::AnalogReg}, s.AnalogRegistrator.Starts);
    fn(ListRun{2036, 32, TMrzsList::DiscretReg}, s.DiscretRegistrator.Starts);
}

int ListRows05L(TMrzsList kind) {
    return static_cast<int>(MrzsListFunctions(kind, kMrzsVariant05L).size());
}

/// The codes of a list's assigned functions in the order of its rows; functions whose
/// protection is absent left out.
std::vector<uint16_t> AssignedCodes05L(const TMrzsDeviceSettings& s, TMrzsList kind,
                                       const TMrzsFlags& flags) {
    // Codes are packed without gaps: if only rows 2 and 5 are set, their codes take slots 0 and 1.
    // A gap would be written as 0, and a 0 ends the list.
    std::vector<uint16_t> codes;
    for (size_t row = 0; row < flags.size(); ++row) {
        if (!flags[row]) continue;
        const TMrzsFunctionInfo* f =
            MrzsFunction(MrzsListRowFunction(kind, kMrzsVariant05L, static_cast<int>(row)));
        // A row without a function entry is passed over as well, and that test has to come before
        // f is used.
        if (!f || !s.GroupPresent(f->Group)) continue;
        codes.push_back(f->DeviceCode);
    }
    return codes;
}

}  // namespace

uint8_t DeviceTextChar(uint8_t b) {
    // From 0xC0 upwards the sum passes 255 and wraps, so 0xC0 becomes 0x00; the cast keeps the low
    // eight bits.
    return b < 0x80 ? b : static_cast<uint8_t>(b + 64);
}

// ---- MRZS-05M ----------------------------------------------------------------------------------

bool SignalBit05M(int position, int32_t word, bool firmware51) {
    const int bit = SignalBitNumber(position, firmware51);
    // The test for -1 must come first, as shifting by a negative count is undefined.
    return bit >= 0 && Bit(static_cast<uint32_t>(word), bit);
}

bool OFuncSignalBit05M(int position, int32_t word, bool firmware51) {
    return SignalBit05M(OFuncFunction05M(position), word, firmware51);
}

void SetSignalBit05M(int position, bool flag, int32_t& word, bool firmware51) {
    const int bit = SignalBitNumber(position, firmware51);
    // A flag that is off leaves the word alone instead of clearing the bit, so the caller has to
    // begin with a cleared word. The OR is done unsigned to keep the shift clear of the sign bit.
    if (flag && bit >= 0) word = static_cast<int32_t>(static_cast<uint32_t>(word) | 1u << bit);
}

void SetOFuncSignalBit05M(int position, bool flag, int32_t& word, bool firmware51) {
    SetSignalBit05M(OFuncFunction05M(position), flag, word, firmware51);
}

void DecodeIdentity05M(std::span<const uint16_t> regs, TMrzsDeviceSettings& s) {
    // Too short a block changes nothing, so the name and version never come from different reads.
    if (regs.size() < 5) return;
    for (size_t k = 0; k < 4; ++k) {
        // Register k fills characters 2k and 2k + 1, high byte first. The feeder name below uses
        // the opposite byte order and no character conversion.
        s.NameDevice[2 * k] = DeviceTextChar(static_cast<uint8_t>(regs[k] >> 8));
        s.NameDevice[2 * k + 1] = DeviceTextChar(static_cast<uint8_t>(regs[k] & 0xFF));
    }
    s.VerProg = regs[4];
}

void DecodeFeeder05M(std::span<const uint16_t> regs, TMrzsDeviceSettings& s) {
    // Unlike the other decoders this one takes a short block: the characters it covers are
    // replaced and the rest of the name keeps its former bytes.
    for (size_t k = 0; k < 8 && k < regs.size(); ++k) {
        s.NameFider[2 * k] = static_cast<uint8_t>(regs[k] & 0xFF);
        s.NameFider[2 * k + 1] = static_cast<uint8_t>(regs[k] >> 8);
    }
}

void DecodeSettings05M(std::span<const uint16_t> regs, bool firmware51, TMrzsDeviceSettings& s) {
    // The whole block must be there, since the accessor below does no bounds check. The size
    // depends on the firmware, so firmware51 has to be known before this call.
    if (regs.size() < static_cast<size_t>(SettingsCount05M(firmware51))) return;
    // Takes the register number as in the relay's map; the block starts at 64, so r(79) is
    // regs[15].
    const auto r = [&](int reg) { return regs[static_cast<size_t>(reg - 64)]; };
    // 250 counts make one unit, so a register of 25 reads as 0.1. EncodeRegister05M undoes it with
    // the scale 0.004 = 1 / 250; each divisor here must stay the inverse of the scale there.
    s.Iust1 = Scaled(r(64), 250);
    s.Iust2 = Scaled(r(65), 1000);
    s.Tust1 = Scaled(r(66), 100);
    s.TUst2 = Scaled(r(67), 100);
    s.TPryscorena = Scaled(r(68), 100);
    s.TBeginPryscorena_KZ = Scaled(r(69), 100);
    s.TAPV = Scaled(r(70), 100);
    s.TBlockAPV2 = Scaled(r(71), 100);
    s.TBlockAPV1 = Scaled(r(72), 100);
    s.MSZ1 = r(75) != 0;
    s.MSZ2 = r(76) != 0;
    s.PryscorenaMSZ2_KZ = r(77) != 0;
    s.PryscorenaMSZ2 = r(78) != 0;
    // The relay counts the two types from 1, the setting from 0. For another value neither test
    // holds and TypH2 keeps what it had.
    if (r(79) == 1) s.TypH2 = 0;
    if (r(79) == 2) s.TypH2 = 1;
    s.APVOn = r(81) != 0;
    s.PuskMSZ1 = r(82) != 0;
    s.PuskMSZ2 = r(83) != 0;
    for (int k = 0; k < 6; ++k) {
        TReleIn& in = s.ReleIn[static_cast<size_t>(k)];
        in.Character = Bit(r(84), k) ? 1 : 0;
        // State is stored inverted: a set bit gives 0, a clear one 1. Character, one line up, is
        // not inverted, and the encoder of registers 84 and 85 mirrors this difference.
        in.State = Bit(r(85), k) ? 0 : 1;
        // (value - 1) x 0.002 s; a register of 0 reads as no delay rather than a negative one.
        const uint16_t delay = r(86 + k);
        // A register of 11 gives (11 - 1) / 500 = 0.02 s. The test for 0 keeps the subtraction
        // from producing -1, which the cast would turn into 65535.
        in.PauseTime = delay >= 1 ? Scaled(static_cast<uint16_t>(delay - 1), 500) : 0;
    }
    // A value above 1 is not taken over, and the type stays as it was.
    if (r(92) <= 1) s.OFunc[0].Type = r(92);
    s.OFunc[0].PauseTime = Scaled(r(93), 100);
    s.OFunc[0].OperateTime = Scaled(r(94), 100);
    s.EnabledMSZ = Bit(r(95), 0);
    s.APV = Bit(r(95), 1);
    s.NZZ = Bit(r(95), 2);
    s.TA0 = r(96);
    s.TV = r(97);
    // The register holds ten counts per unit and TA is an integer, so the last digit is rounded
    // away: 604 reads as 60 and would be written back as 600. ChangedOnWrite05M reports such a
    // difference.
    s.TA = static_cast<int32_t>(std::lround(r(98) * 0.1));
    // Firmware 5.1 keeps the 3I0 settings in 99, 102 and 106; other firmware has them in 73, 74
    // and 80. The two branches fill the same fields, so the rest of the program need not know the
    // source.
    if (firmware51) {
        s.Iust3I0 = Scaled(r(99), 1000);
        s.Ust3U0 = Scaled(r(100), 100);
        s.TustNZ = Scaled(r(101), 100);
        s.Tust3I0 = Scaled(r(102), 100);
        s.Tust3U0 = Scaled(r(103), 100);
        // The direction is stored inverted, 0 in the register being 1 in the setting; any other
        // value leaves the setting unchanged.
        if (r(104) == 0) s.DirectNZZ = 1;
        if (r(104) == 1) s.DirectNZZ = 0;
        s.NZ = r(105) != 0;
        s.On3I0 = r(106) != 0;
        s.On3U0 = r(107) != 0;
    } else {
        s.Iust3I0 = Scaled(r(73), 1000);
        s.Tust3I0 = Scaled(r(74), 100);
        s.On3I0 = r(80) != 0;
        // These settings have no register in the shorter block, so they are reset here; otherwise
        // values from an earlier read or another relay would remain.
        s.Ust3U0 = s.Tust3U0 = s.TustNZ = 0;
        s.On3U0 = s.NZ = false;
        s.DirectNZZ = 0;
    }
}

void DecodeMasks05M(std::span<const uint16_t> regs, bool firmware51, TMrzsDeviceSettings& s) {
    // 6 input masks, then two registers for each of 5 outputs, 6 LEDs and the defined function: 6
    // + 10 + 12 + 2 = 30.
    if (regs.size() < 30) return;
    const TMrzsVariantInfo& v = MrzsVariant(kMrzsVariant05M);
    const auto word = [&](size_t at) {
        // The high register is widened to unsigned before the shift, since moving a set bit 15 to
        // bit 31 would overflow a signed int.
        return static_cast<int32_t>(uint32_t(regs[at]) | uint32_t(regs[at + 1]) << 16);
    };
    for (size_t i = 0; i < 6; ++i) {
        TMrzsFlags& f = s.ReleIn[i].Functions;
        // Assigning gives the list the variant's row count and drops its old flags in one step.
        // The loop below indexes kInputBits05M by row, so InputRows must not exceed its nine
        // entries.
        f.assign(static_cast<size_t>(v.InputRows), false);
        for (size_t p = 0; p < f.size(); ++p) f[p] = Bit(regs[i], kInputBits05M[p]);
    }
    // Builds one list from a signal word. With ofunc set, p is a row of the source list and is
    // translated to a function number first; without it, p is the function number itself.
    const auto fill = [&](TMrzsFlags& f, int32_t w, int rows, bool ofunc) {
        f.assign(static_cast<size_t>(rows), false);
        for (size_t p = 0; p < f.size(); ++p)
            f[p] = ofunc ? OFuncSignalBit05M(static_cast<int>(p), w, firmware51)
                         : SignalBit05M(static_cast<int>(p), w, firmware51);
    };
    for (size_t n = 0; n < 5; ++n)
        fill(s.ReleOut[n].Functions, word(6 + 2 * n), v.OutputRows, false);
    for (size_t n = 0; n < 6; ++n)
        fill(s.LampIndicate[n].Functions, word(16 + 2 * n), v.OutputRows, false);
    fill(s.OFunc[0].Sources[0], word(28), v.OFuncRows, true);
}

std::optional<uint16_t> EncodeRegister05M(const TMrzsDeviceSettings& s, uint16_t reg,
                                          bool firmware51) {
    if (reg >= 86 && reg <= 91) {
        const Value v = Unscaled(s.ReleIn[size_t(reg - 86)].PauseTime, 0.002);
        // 65535 is refused as well, because the one added below would wrap it to 0, which reads
        // back as no delay. A delay of 0.02 s is 10 steps and is written as 11.
        if (!v || *v == 65535) return std::nullopt;
        return static_cast<uint16_t>(*v + 1);
    }
    // Placed before the switch so that cases 99..107 run with firmware 5.1 only. WriteRegisters05M
    // lists none of these registers for other firmware.
    if (reg >= 99 && reg <= 107 && !firmware51) return 0;
    if (reg >= 256 && reg <= 261) return InputMask05M(s.ReleIn[size_t(reg - 256)].Functions);
    if (reg >= 262 && reg <= 271) {
        // Two registers make one output, the low half at the even offset: register 265 is offset
        // 3, so output index 1, high half.
        const size_t n = size_t(reg - 262) / 2;
        return WordHalf(SignalWord05M(s.ReleOut[n].Functions, firmware51, false), (reg - 262) % 2);
    }
    if (reg >= 272 && reg <= 283) {
        // The same pairing from 272: register 283 is offset 11, the high half of the last LED,
        // index 5.
        const size_t n = size_t(reg - 272) / 2;
        return WordHalf(SignalWord05M(s.LampIndicate[n].Functions, firmware51, false),
                        (reg - 272) % 2);
    }
    if (reg == 284 || reg == 285)
        return WordHalf(SignalWord05M(s.OFunc[0].Sources[0], firmware51, true), reg == 285);
    if (reg >= 512 && reg <= 519) {
        const size_t k = size_t(reg - 512);
        // The earlier character goes in the low byte, matching DecodeFeeder05M: characters 0x41
        // and 0x42 give 0x4241.
        return static_cast<uint16_t>(s.NameFider[2 * k] | s.NameFider[2 * k + 1] << 8);
    }
    switch (reg) {
        case 64:
            return Unscaled(s.Iust1, 0.004);
        case 65:
            return Unscaled(s.Iust2, 0.001);
        case 66:
            return Unscaled(s.Tust1, 0.01);
        case 67:
            return Unscaled(s.TUst2, 0.01);
        case 68:
            return Unscaled(s.TPryscorena, 0.01);
        case 69:
            return Unscaled(s.TBeginPryscorena_KZ, 0.01);
        case 70:
            return Unscaled(s.TAPV, 0.01);
        case 71:
            return Unscaled(s.TBlockAPV2, 0.01);
        case 72:
            return Unscaled(s.TBlockAPV1, 0.01);
        case 73:
            // With firmware 5.1 the 3I0 settings travel in 99, 102 and 106, so 73, 74 and 80 give
            // 0 here and are left out of WriteRegisters05M.
            return firmware51 ? Value(0) : Unscaled(s.Iust3I0, 0.001);
        case 74:
            return firmware51 ? Value(0) : Unscaled(s.Tust3I0, 0.01);
        case 75:
            return Flag(s.MSZ1);
        case 76:
            return Flag(s.MSZ2);
        case 77:
            return Flag(s.PryscorenaMSZ2_KZ);
        case 78:
            return Flag(s.PryscorenaMSZ2);
        case 79:
            // Anything but 1 is written as 1, so the register only ever gets the two values
            // DecodeSettings05M recognises.
            return s.TypH2 == 1 ? 2 : 1;
        case 80:
            return firmware51 ? 0 : Flag(s.On3I0);
        case 81:
            return Flag(s.APVOn);
        case 82:
            return Flag(s.PuskMSZ1);
        case 83:
            return Flag(s.PuskMSZ2);
        case 84:
        case 85: {
            uint16_t w = 0;
            for (int k = 0; k < 6; ++k) {
                const TReleIn& in = s.ReleIn[size_t(k)];
                // Both registers have one bit per input, 0..5, but 85 holds State inverted: its
                // bit is set where State is 0.
                w |= BitIf(reg == 84 ? in.Character == 1 : in.State == 0, k);
            }
            return w;
        }
        case 92:
            return Flag(s.OFunc[0].Type == 1);
        case 93:
            return Unscaled(s.OFunc[0].PauseTime, 0.01);
        case 94:
            return Unscaled(s.OFunc[0].OperateTime, 0.01);
        case 95:
            // The whole register is rebuilt from three switches, so bits 3..15 are written as 0
            // whatever the relay held there.
            return BitIf(s.EnabledMSZ, 0) | BitIf(s.APV, 1) | BitIf(s.NZZ, 2);
        case 96:
            return Whole(s.TA0);
        case 97:
            return Whole(s.TV);
        case 98:
            // Ten counts per unit: TA = 60 is written as 600.
            return Unscaled(s.TA, 0.1);
        case 99:
            return Unscaled(s.Iust3I0, 0.001);
        case 100:
            return Unscaled(s.Ust3U0, 0.01);
        case 101:
            return Unscaled(s.TustNZ, 0.01);
        case 102:
            return Unscaled(s.Tust3I0, 0.01);
        case 103:
            return Unscaled(s.Tust3U0, 0.01);
        case 104:
            return Flag(s.DirectNZZ == 0);
        case 105:
            return Flag(s.NZ);
        case 106:
            return Flag(s.On3I0);
        case 107:
            return Flag(s.On3U0);
        default:
            return std::nullopt;
    }
}

std::vector<uint16_t> WriteRegisters05M(bool firmware51) {
    std::vector<uint16_t> regs;
    for (uint16_t r = 64; r <= (firmware51 ? 107 : 98); ++r)
        if (!firmware51 || (r != 73 && r != 74 && r != 80)) regs.push_back(r);
    for (uint16_t r = 256; r <= 285; ++r) regs.push_back(r);
    for (uint16_t r = 512; r <= 519; ++r) regs.push_back(r);
    return regs;
}

// ---- MRZS-05L ----------------------------------------------------------------------------------

void DecodeImage05L(std::span<const uint16_t> image, TMrzsDeviceSettings& s) {
    // An incomplete image leaves the settings untouched. Past this test every register used below
    // lies within the image, so the accessor needs no check of its own.
    if (image.size() < kMrzsImageSize) return;
    const auto r = [&](int reg) { return image[static_cast<size_t>(reg)]; };
    for (size_t k = 0; k < 4; ++k) {
        s.NameDevice[2 * k] = DeviceTextChar(static_cast<uint8_t>(r(6 + int(k)) >> 8));
        s.NameDevice[2 * k + 1] = DeviceTextChar(static_cast<uint8_t>(r(6 + int(k)) & 0xFF));
    }
    s.VerProg = r(10);
    s.Iust1 = Scaled(r(301), 100);
    s.Tust1 = Scaled(r(307), 100);
    // The relay's code 4 means type 1 and any other code becomes 0, so a different nonzero code
    // would be written back as 0.
    s.TypH2 = r(311) == 4 ? 1 : 0;
    s.Iust2 = Scaled(r(312), 100);
    s.TUst2 = Scaled(r(318), 100);
    s.TBeginPryscorena_KZ = Scaled(r(322), 100);
    s.TPryscorena = Scaled(r(323), 100);
    s.Iust3 = Scaled(r(330), 100);
    s.Tust3 = Scaled(r(336), 100);
    s.Iust3I0 = Scaled(r(381), 1000);
    s.Tust3I0 = Scaled(r(382), 100);
    s.KustZOP = Scaled(r(391), 1000);
    s.TustZOP = Scaled(r(392), 100);
    s.IustPRVV = Scaled(r(428), 100);
    s.Tust1PRVV = Scaled(r(429), 100);
    s.Tust2PRVV = Scaled(r(430), 100);
    s.TBlockAPV2 = Scaled(r(433), 100);
    s.TBlockAPV1 = Scaled(r(434), 100);
    s.TAPV = Scaled(r(435), 100);
    s.TA = r(440);
    s.TA0 = r(441);
    s.TLongQ = Scaled(r(445), 100);
    s.TOnQ = Scaled(r(446), 100);
    s.TOffQ = Scaled(r(447), 100);
    // The MRZS-05L decodes five inputs and five defined functions but six outputs and LEDs, hence
    // the two loops. Bit k of each type register belongs to item k, and the times lie in
    // consecutive registers.
    for (int k = 0; k < 5; ++k) {
        TReleIn& in = s.ReleIn[size_t(k)];
        in.Character = Bit(r(461), k) ? 1 : 0;
        in.State = Bit(r(462), k) ? 0 : 1;
        // Plain milliseconds here, without the offset of one that the MRZS-05M delays have.
        in.PauseTime = Scaled(r(471 + k), 1000);
        TOFunc& of = s.OFunc[size_t(k)];
        of.Type = Bit(r(464), k) ? 1 : 0;
        of.PauseTime = Scaled(r(487 + k), 100);
        of.OperateTime = Scaled(r(495 + k), 100);
    }
    for (int k = 0; k < 6; ++k) {
        s.ReleOut[size_t(k)].Type = Bit(r(463), k) ? 1 : 0;
        s.LampIndicate[size_t(k)].Type = Bit(r(465), k) ? 1 : 0;
    }
    s.MSZ1 = Bit(r(550), 0);
    s.MSZ2 = Bit(r(550), 1);
    s.MSZ3 = Bit(r(550), 2);
    s.PryscorenaMSZ2_KZ = Bit(r(550), 3);
    s.PryscorenaMSZ2 = Bit(r(550), 4);
    s.On3I0 = Bit(r(552), 0);
    s.TypRele3I0 = Bit(r(552), 5) ? 1 : 0;
    s.ZOPOn = Bit(r(553), 0);
    s.ACHR_CHAPVOn = r(554) != 0;
    s.APVOn = Bit(r(557), 0);
    s.PuskMSZ1 = Bit(r(557), 1);
    s.PuskMSZ2 = Bit(r(557), 2);
    s.PuskMSZ3 = Bit(r(557), 3);
    s.PRVVOn = Bit(r(558), 0);
    s.PuskPRVV1 = Bit(r(558), 1);
    s.PuskPRVV2 = Bit(r(558), 2);
    s.PuskPRVV3 = Bit(r(558), 3);
    s.EnabledMSZ = Bit(r(560), 0);
    s.NZZ = Bit(r(560), 1);
    s.ZOP = Bit(r(560), 2);
    s.ACHR_CHAPV = Bit(r(560), 3);
    s.APV = Bit(r(560), 9);
    s.PRVV = Bit(r(560), 10);
    s.AnalogRegistrator.TToAvar = Scaled(r(2032), 50);
    s.AnalogRegistrator.TAvar = Scaled(r(2033), 50);
    ForEachList05L(s, [&](const ListRun& run, TMrzsFlags& flags) {
        // All rows are cleared first, so a function the relay no longer lists does not stay set
        // from earlier settings.
        flags.assign(static_cast<size_t>(ListRows05L(run.kind)), false);
        for (int k = 0; k < run.length; ++k) {
            const uint16_t code = r(run.head + k);
            // The list ends at its first 0; whatever the registers after it hold is not read. A
            // full list has no 0 and ends with the run's length.
            if (code == 0) break;
            const int row =
                MrzsListFunctionRow(run.kind, kMrzsVariant05L, MrzsFunctionFromDeviceCode(code));
            if (row >= 0) flags[size_t(row)] = true;  // unknown codes are skipped
        }
    });
}

int ListHead05L(uint16_t reg) {
    const auto in = [&](int from, int to, int length) {
        // The integer division drops the offset within the list: for 1497 in the range from 1480,
        // (1497 - 1480) / 16 is 1, giving the head 1496.
        return reg >= from && reg <= to ? from + length * ((reg - from) / length) : -1;
    };
    for (int head : {in(1000, 1039, 8), in(1128, 1223, 16), in(1352, 1399, 8), in(1480, 1719, 16),
                     in(1864, 1887, 8), in(2000, 2031, 32), in(2036, 2067, 32)})
        if (head >= 0) return head;
    return -1;
}

std::optional<uint16_t> EncodeSettingsRegister05L(const TMrzsDeviceSettings& s, uint16_t reg) {
    if (reg >= 471 && reg <= 475) return Unscaled(s.ReleIn[size_t(reg - 471)].PauseTime, 0.001);
    if (reg >= 487 && reg <= 491) return Unscaled(s.OFunc[size_t(reg - 487)].PauseTime, 0.01);
    if (reg >= 495 && reg <= 499) return Unscaled(s.OFunc[size_t(reg - 495)].OperateTime, 0.01);
    // Packs one yes-or-no property of consecutive items into a word, item k at bit k, the reverse
    // of the loops in DecodeImage05L.
    const auto bits = [&](int count, const std::function<bool(size_t)>& on) {
        uint16_t w = 0;
        for (int k = 0; k < count; ++k) w |= BitIf(on(size_t(k)), k);
        return w;
    };
    switch (reg) {
        case 301:
            return Unscaled(s.Iust1, 0.01);
        case 307:
            return Unscaled(s.Tust1, 0.01);
        case 311:
            // DecodeImage05L expects exactly these two codes back: 4 for type 1, 0 for the rest.
            return s.TypH2 == 1 ? 4 : 0;
        case 312:
            return Unscaled(s.Iust2, 0.01);
        case 318:
            return Unscaled(s.TUst2, 0.01);
        case 322:
            return Unscaled(s.TBeginPryscorena_KZ, 0.01);
        case 323:
            return Unscaled(s.TPryscorena, 0.01);
        case 330:
            return Unscaled(s.Iust3, 0.01);
        case 336:
            return Unscaled(s.Tust3, 0.01);
        case 381:
            return Unscaled(s.Iust3I0, 0.001);
        case 382:
            return Unscaled(s.Tust3I0, 0.01);
        case 391:
            return Unscaled(s.KustZOP, 0.001);
        case 392:
            return Unscaled(s.TustZOP, 0.01);
        case 428:
            return Unscaled(s.IustPRVV, 0.01);
        case 429:
            return Unscaled(s.Tust1PRVV, 0.01);
        case 430:
            return Unscaled(s.Tust2PRVV, 0.01);
        case 433:
            return Unscaled(s.TBlockAPV2, 0.01);
        case 434:
            return Unscaled(s.TBlockAPV1, 0.01);
        case 435:
            return Unscaled(s.TAPV, 0.01);
        case 440:
            return Whole(s.TA);
        case 441:
            return Whole(s.TA0);
        case 445:
            return Unscaled(s.TLongQ, 0.01);
        case 446:
            return Unscaled(s.TOnQ, 0.01);
        case 447:
            return Unscaled(s.TOffQ, 0.01);
        case 461:
            return bits(5, [&](size_t k) { return s.ReleIn[k].Character == 1; });
        case 462:
            return bits(5, [&](size_t k) { return s.ReleIn[k].State == 0; });
        case 463:
            return bits(6, [&](size_t k) { return s.ReleOut[k].Type == 1; });
        case 464:
            return bits(5, [&](size_t k) { return s.OFunc[k].Type == 1; });
        case 465:
            return bits(6, [&](size_t k) { return s.LampIndicate[k].Type == 1; });
        case 550:
            return BitIf(s.MSZ1, 0) | BitIf(s.MSZ2, 1) | BitIf(s.MSZ3, 2) |
                   BitIf(s.PryscorenaMSZ2_KZ, 3) | BitIf(s.PryscorenaMSZ2, 4);
        case 552:
            return BitIf(s.On3I0, 0) | BitIf(s.TypRele3I0 == 1, 5);
        case 553:
            return BitIf(s.ZOPOn, 0);
        case 554:
            return Flag(s.ACHR_CHAPVOn);
        case 557:
            return BitIf(s.APVOn, 0) | BitIf(s.PuskMSZ1, 1) | BitIf(s.PuskMSZ2, 2) |
                   BitIf(s.PuskMSZ3, 3);
        case 558:
            return BitIf(s.PRVVOn, 0) | BitIf(s.PuskPRVV1, 1) | BitIf(s.PuskPRVV2, 2) |
                   BitIf(s.PuskPRVV3, 3);
        case 560:
            // The presence switches occupy bits 0..3, 9 and 10, and the positions must match those
            // in DecodeImage05L. Bits in between that the relay held are written as 0.
            return BitIf(s.EnabledMSZ, 0) | BitIf(s.NZZ, 1) | BitIf(s.ZOP, 2) |
                   BitIf(s.ACHR_CHAPV, 3) | BitIf(s.APV, 9) | BitIf(s.PRVV, 10);
        case 2032:
            // Steps of 0.02 s, 50 to the second: 1.5 s is written as 75.
            return Unscaled(s.AnalogRegistrator.TToAvar, 0.02);
        case 2033:
            return Unscaled(s.AnalogRegistrator.TAvar, 0.02);
        default:
            return std::nullopt;
    }
}

uint16_t EncodeListRegister05L(const TMrzsDeviceSettings& s, uint16_t reg) {
    uint16_t value = 0;
    ForEachList05L(s, [&](const ListRun& run, const TMrzsFlags& flags) {
        // Only the list holding reg gets past this line, so value is set at most once; a register
        // outside the lists keeps the initial 0.
        if (reg < run.head || reg >= run.head + run.length) return;
        const std::vector<uint16_t> codes = AssignedCodes05L(s, run.kind, flags);
        const size_t slot = size_t(reg - run.head);
        // Slots past the last code give 0, which both ends the list and wipes old codes behind it.
        // Codes beyond the run's length have no slot and are never returned; OverfullLists05L
        // finds such lists.
        value = slot < codes.size() ? codes[slot] : 0;
    });
    return value;
}

std::vector<uint16_t> OverfullLists05L(const TMrzsDeviceSettings& s) {
    std::vector<uint16_t> heads;
    ForEachList05L(s, [&](const ListRun& run, const TMrzsFlags& flags) {
        // Only functions whose protection is present count. A list with exactly as many codes as
        // registers still fits, with no 0 at its end.
        if (AssignedCodes05L(s, run.kind, flags).size() > run.length) heads.push_back(run.head);
    });
    return heads;
}

std::vector<uint16_t> WriteQueue05L(const TMrzsDeviceSettings& s) {
    std::vector<uint16_t> q = {301, 307, 311, 312, 318, 322, 323, 330, 336, 381,
                               382, 391, 392, 428, 429, 430, 433, 434, 435, 440,
                               441, 445, 446, 447, 461, 462, 463, 464, 465};
    for (uint16_t r = 471; r <= 475; ++r) q.push_back(r);
    for (uint16_t r = 487; r <= 491; ++r) q.push_back(r);
    for (uint16_t r = 495; r <= 499; ++r) q.push_back(r);
    q.push_back(560);
    // The switches of the protections that are present.
    if (s.EnabledMSZ) q.push_back(550);
    // An absent protection's switch register is not queued at all, so the relay keeps what it
    // holds there and ChangedOnWrite05L does not compare it.
    if (s.NZZ) q.push_back(552);
    if (s.ZOP) q.push_back(553);
    if (s.ACHR_CHAPV) q.push_back(554);
    if (s.APV) q.push_back(557);
    if (s.PRVV) q.push_back(558);
    // The recorder times must go ahead of the lists although their numbers are higher:
    // ChangedOnWrite05L stops looking at settings at the first list register in the queue.
    q.push_back(2032);
    q.push_back(2033);
    std::vector<uint16_t> lists;
    for (const auto& [from, to] : {std::pair{1000, 1039},
                                   {1128, 1223},
                                   {1352, 1399},
                                   {1480, 1719},
                                   {1864, 1887},
                                   {2000, 2031},
                                   {2036, 2067}})
        for (int r = from; r <= to; ++r) lists.push_back(static_cast<uint16_t>(r));
    // The seven ranges hold 512 registers, so the two passes add 1024 writes. CutLists05L relies
    // on both passes having this same order, with the heads of the lists ascending and 2036
    // heading the last one.
    q.insert(q.end(), lists.begin(), lists.end());
    q.insert(q.end(), lists.begin(), lists.end());
    return q;
}

// ---- lists by their first register
// ---------------------------------------------------------------

std::optional<TMrzsListRef05L> ListOf05L(uint16_t head) {
    std::optional<TMrzsListRef05L> found;
    // The walk needs a settings object only for its type; the flags in it are not looked at.
    TMrzsDeviceSettings none;
    int item = 0;
    TMrzsList last = TMrzsList::DiscretReg;
    ForEachList05L(none, [&](const ListRun& run, const TMrzsFlags&) {
        // Counts lists of the same kind in a row and restarts at 1 on a change of kind. Starting
        // last at DiscretReg, the kind visited last, makes the very first list count as a new
        // kind.
        item = run.kind == last ? item + 1 : 1;
        last = run.kind;
        if (run.head != head) return;
        TMrzsListRef05L ref{run.kind, item, 0, run.length};
        if (run.kind == TMrzsList::OFunc) {  // three source lists each
            // Here item has counted source lists, not functions. Head 1528 is the fourth: (4 - 1)
            // / 3 + 1 = 2 and (4 - 1) % 3 + 1 = 1, so item 2, source 1.
            ref.Item = (item - 1) / 3 + 1;
            ref.Source = (item - 1) % 3 + 1;
        }
        found = ref;
    });
    return found;
}

std::vector<uint16_t> ListHeads05L() {
    std::vector<uint16_t> heads;
    TMrzsDeviceSettings none;
    ForEachList05L(none, [&](const ListRun& run, const TMrzsFlags&) { heads.push_back(run.head); });
    return heads;
}

namespace {

/// A list's functions as the relay reads them: its codes up to the first 0, in code order (the
/// order of a list's functions means nothing to the relay).
std::vector<uint16_t> ListFunctions(std::vector<uint16_t> codes) {
    // Everything from the first 0 on is dropped before sorting; sorting first would move the zeros
    // to the front and lose the end mark. The codes 5, 3, 0, 7 become 3, 5.
    codes.erase(std::find(codes.begin(), codes.end(), uint16_t{0}), codes.end());
    std::sort(codes.begin(), codes.end());
    return codes;
}

/// Whether the list at `head`, its `rewritten` slots holding the codes of `s` and the others
/// what `before` says they held, has the functions `s` gives it; false where a slot's old code
/// is not known.
bool CompleteAsMeant(const TMrzsDeviceSettings& s, uint16_t head,
                     const std::vector<bool>& rewritten,
                     const std::map<uint16_t, uint16_t>& before) {
    // Both vectors are built slot by slot over the full length: held is the mixture now in the
    // relay, meant is the finished list. With old codes 5, 3, new codes 3, 5 and only slot 0
    // rewritten, held is 3, 3 and differs from 3, 5.
    std::vector<uint16_t> held, meant;
    for (size_t k = 0; k < rewritten.size(); ++k) {
        const uint16_t reg = static_cast<uint16_t>(head + k);
        const uint16_t code = EncodeListRegister05L(s, reg);
        meant.push_back(code);
        if (rewritten[k]) {
            held.push_back(code);
            continue;
        }
        const auto old = before.find(reg);
        // One unknown old code is enough for false, even in a slot that might lie behind the end
        // of the list.
        if (old == before.end()) return false;
        held.push_back(old->second);
    }
    return ListFunctions(held) == ListFunctions(meant);
}

}  // namespace

TMrzsCutLists05L CutLists05L(const TMrzsDeviceSettings& s, size_t confirmed,
                             const std::map<uint16_t, uint16_t>& before) {
    const std::vector<uint16_t> queue = WriteQueue05L(s);
    std::map<uint16_t, bool> cleared;                 // head → cleared by the first pass
    std::map<uint16_t, std::vector<bool>> rewritten;  // head → slots written since
    bool firstPass = true;
    // The limit is inclusive: with confirmed = 3 the entries 0, 1 and 2 are confirmed, and entry 3
    // may or may not have reached the relay. An unconfirmed entry counts for clearing only, not
    // for writing.
    for (size_t k = 0; k < queue.size() && k <= confirmed; ++k) {
        const uint16_t reg = queue[k];
        const int head = ListHead05L(reg);
        if (head < 0) continue;
        const uint16_t h = static_cast<uint16_t>(head);
        if (firstPass) {  // the value the relay may have taken clears too
            cleared[h] = true;
            rewritten[h].assign(ListOf05L(h)->Length, false);
            // The first 2036 still clears its own list and only then ends the first pass. The
            // registers 2037..2067 right after it therefore count as written, while slot 0 of that
            // list stays open until 2036 comes round again at the end of the queue.
            if (reg == kPassSwitchRegister05L) firstPass = false;
        } else if (k < confirmed && cleared[h]) {
            rewritten[h][size_t(reg - h)] = true;
        }
    }
    TMrzsCutLists05L cut;
    // Codes are packed from the first slot, so a nonzero first register is enough to tell that a
    // list has codes. This total covers the full write, however far it got.
    for (uint16_t head : ListHeads05L())
        if (EncodeListRegister05L(s, head) != 0) ++cut.Filled;
    for (const auto& [head, slots] : rewritten) {
        // A list that is meant to be empty is not reported, since being cleared is already its
        // intended result.
        if (!cleared[head] || EncodeListRegister05L(s, head) == 0) continue;
        const auto written = std::count(slots.begin(), slots.end(), true);
        // Without its first code the list still begins with the 0 that cleared it and so reads as
        // empty, whatever the later slots hold.
        if (!slots[0])
            cut.Empty.push_back(head);
        else if (written < static_cast<long>(slots.size()) &&
                 !CompleteAsMeant(s, head, slots, before))
            cut.Partial.push_back(head);
    }
    return cut;
}

// ---- values a write after a read would change
// -----------------------------------------------------

std::vector<TMrzsChangedValue> ChangedOnWrite05L(std::span<const uint16_t> image,
                                                 const TMrzsDeviceSettings& s) {
    std::vector<TMrzsChangedValue> changed;
    // An image that is too short gives an empty result, the same as when nothing would change, so
    // the caller has to check the size to tell them apart.
    if (image.size() < kMrzsImageSize) return changed;
    for (uint16_t reg : WriteQueue05L(s)) {
        if (ListHead05L(reg) >= 0) break;  // the lists follow the settings
        const std::optional<uint16_t> v = EncodeSettingsRegister05L(s, reg);
        // A setting the encoder refuses has no value to compare and is not reported here.
        if (v && *v != image[reg]) changed.push_back({reg, {image[reg]}, {*v}, false});
    }
    ForEachList05L(s, [&](const ListRun& run, const TMrzsFlags&) {
        TMrzsChangedValue c{run.head, {}, {}, true};
        for (uint16_t k = 0; k < run.length; ++k) {
            const uint16_t held = image[run.head + k];
            if (held == 0) break;  // the relay reads its list up to the first 0
            c.Relay.push_back(held);
        }
        for (uint16_t k = 0; k < run.length; ++k) {
            const uint16_t code = EncodeListRegister05L(s, uint16_t(run.head + k));
            // Stops at the first 0 so that Written holds codes alone, like Relay, and the two can
            // be compared directly.
            if (code == 0) break;
            c.Written.push_back(code);
        }
        // Copies are sorted for the comparison, so the entry reported keeps both lists in their
        // register order.
        std::vector<uint16_t> a = c.Relay, b = c.Written;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        if (a != b) changed.push_back(std::move(c));
    });
    return changed;
}

std::vector<TMrzsChangedValue> ChangedOnWrite05M(const std::map<uint16_t, uint16_t>& read,
                                                 const TMrzsDeviceSettings& s, bool firmware51) {
    std::vector<TMrzsChangedValue> changed;
    for (uint16_t reg : WriteRegisters05M(firmware51)) {
        const auto held = read.find(reg);
        // Registers that were not read are skipped rather than taken as 0, so a partial read
        // reports differences only where the relay's value is known.
        if (held == read.end()) continue;
        const std::optional<uint16_t> v = EncodeRegister05M(s, reg, firmware51);
        if (v && *v != held->second) changed.push_back({reg, {held->second}, {*v}, false});
    }
    return changed;
}
