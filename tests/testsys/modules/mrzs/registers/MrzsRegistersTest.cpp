// The register maps of both relays: the text bytes, the scales and codes of single registers,
// the firmware's signal bits, the MRZS-05L lists both ways, what a write covers, and that
// every setting the maps carry comes back from the registers it was written to.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "testsys/modules/mrzs/MrzsRegisters.h"
#include "testsys/modules/mrzs/ObjMRZC.h"
#include "testsys/shell/modbus/ModbusChain.h"

namespace {

/// The settings block from register 64 with every register 0 but those given.
std::vector<uint16_t> Block05M(bool firmware51,
                               std::initializer_list<std::pair<int, uint16_t>> set) {
    // Index 0 is register 64, so the registers given must lie between 64 and the end of the block
    // for that firmware. The access is not range-checked.
    std::vector<uint16_t> regs(size_t(SettingsCount05M(firmware51)), 0);
    for (const auto& [reg, v] : set) regs[size_t(reg - 64)] = v;
    return regs;
}

/// Settings on the registers' grid in everything the MRZS-05L map carries.
TMrzsDeviceSettings Settings05L() {
    // Starting from an object of this variant gives the function lists their MRZS-05L sizes, which
    // the indexes below rely on. Values must be whole register steps: one between two steps would
    // come back rounded and fail the comparison for equality.
    TObjMRZC o(kMrzsVariant05L);
    TMrzsDeviceSettings s = o.Device();
    s.NameDevice = {'M', 'R', 'Z', 'S', '-', '0', '5', 0xCB};
    s.VerProg = 0x0203;
    // All six protections are present because the functions of an absent one are left out of the
    // written lists and would not come back.
    s.EnabledMSZ = s.NZZ = s.ZOP = s.ACHR_CHAPV = s.APV = s.PRVV = true;
    s.MSZ1 = s.MSZ3 = s.PryscorenaMSZ2 = true;
    s.Iust1 = 6.5, s.Tust1 = 0.4, s.TypH2 = 1, s.Iust2 = 3.2, s.TUst2 = 0.9;
    s.TBeginPryscorena_KZ = 0.6, s.TPryscorena = 0.25, s.Iust3 = 1.75, s.Tust3 = 2.5;
    s.Iust3I0 = 0.04, s.Tust3I0 = 1.1, s.On3I0 = true, s.TypRele3I0 = 1;
    s.KustZOP = 0.3, s.TustZOP = 0.6, s.ZOPOn = true;
    s.IustPRVV = 0.3, s.Tust1PRVV = 0.25, s.Tust2PRVV = 0.5, s.PRVVOn = s.PuskPRVV2 = true;
    s.TBlockAPV2 = 12, s.TBlockAPV1 = 6, s.TAPV = 2, s.APVOn = s.PuskMSZ3 = true;
    s.TA = 400, s.TA0 = 50, s.TLongQ = 0.1, s.TOnQ = 0.2, s.TOffQ = 0.15;
    s.ACHR_CHAPVOn = true;
    for (size_t k = 0; k < 5; ++k) {
        s.ReleIn[k].Character = int(k % 2);
        s.ReleIn[k].State = int((k + 1) % 2);
        s.ReleIn[k].PauseTime = double(5 * k) / 1000;
        // Functions k and 16 - k are two different ones for k from 0 to 4, so an input uses two of
        // its list's 8 registers.
        s.ReleIn[k].Functions[k] = s.ReleIn[k].Functions[16 - k] = true;
        s.OFunc[k].Type = int(k % 2);
        s.OFunc[k].PauseTime = double(5 * k) / 100;
        s.OFunc[k].OperateTime = double(15 + k) / 100;
        for (size_t l = 0; l < 3; ++l) s.OFunc[k].Sources[l][k + 10 * l] = true;
    }
    for (size_t k = 0; k < 6; ++k) {
        s.ReleOut[k].Type = int(k % 2);
        s.LampIndicate[k].Type = int((k + 1) % 2);
        // Steps of 6 spread the 37 functions over the six relays without repeating one: relay 0
        // gets 0, 6, ... 36, relay 1 gets 1, 7, ... 31.
        for (size_t r = k; r < 37; r += 6) s.ReleOut[k].Functions[r] = true;  // up to 7 each
        s.LampIndicate[k].Functions[36 - k] = true;
    }
    for (size_t b = 0; b < 3; ++b) s.FButtons[b].Functions[8 - b] = true;
    s.AnalogRegistrator.TToAvar = 0.2, s.AnalogRegistrator.TAvar = 1.5;
    // The first and the last of the 36 rows, so that a list cut short at either end would show.
    s.AnalogRegistrator.Starts[0] = s.AnalogRegistrator.Starts[35] = true;
    s.DiscretRegistrator.Starts[13] = true;
    return s;
}

/// The registers a full MRZS-05L write leaves in the relay, as an image.
std::vector<uint16_t> Image05L(const TMrzsDeviceSettings& s) {
    // The image is indexed by register address. Registers that are not written stay 0, which also
    // ends a list.
    std::vector<uint16_t> image(kMrzsImageSize, 0);
    // The relay keeps its Cyrillic letters 64 below code page 1251.
    const auto raw = [&](size_t k) {
        return s.NameDevice[k] >= 0xC0 ? s.NameDevice[k] - 64 : s.NameDevice[k];
    };
    // Two characters share a register, the first in the high byte: "MR" gives 0x4D52 in register
    // 6. Name and version are filled in by hand because the write queue starts at the settings and
    // does not carry them.
    for (size_t k = 0; k < 4; ++k) image[6 + k] = uint16_t(raw(2 * k) << 8 | raw(2 * k + 1));
    image[10] = s.VerProg;
    // The queue names list registers twice; the second pass puts the same value in the same place.
    // A setting that does not fit its register has no value, and value() then throws instead of
    // letting a wrong image through.
    for (uint16_t reg : WriteQueue05L(s))
        image[reg] = ListHead05L(reg) >= 0 ? EncodeListRegister05L(s, reg)
                                           : EncodeSettingsRegister05L(s, reg).value();
    return image;
}

}  // namespace

// Bytes up to 0x7F stay as they are, and from 0x80 on 64 is added within one byte: 0x8F becomes
// 0xCF, while 0xC5 runs over to 0x05.
TEST(MrzsRegisters, DeviceTextBytes) {
    EXPECT_EQ(DeviceTextChar(0x41), 0x41);
    EXPECT_EQ(DeviceTextChar(0x7F), 0x7F);
    EXPECT_EQ(DeviceTextChar(0x8F), 0xCF);
    EXPECT_EQ(DeviceTextChar(0xC5), 0x05);
    TMrzsDeviceSettings s;
    // The identity registers hold the first character in the high byte: 0x8C90 gives 0xCC and
    // 0xD0, "МР" in code page 1251. The fifth register is the version, major number in the high
    // byte.
    DecodeIdentity05M(std::vector<uint16_t>{0x8C90, 0x8791, 0x2D30, 0x358C, 0x0501}, s);
    EXPECT_EQ(s.NameDeviceText(), "МРЗС-05М");
    EXPECT_EQ(MrzsFirmwareText(s.VerProg), "5.1");
    // The check is for exactly "5.1", not for that version or later: 5.2 fails it as well.
    EXPECT_TRUE(IsRelayVersion51(MrzsFirmwareText(0x0501)));
    EXPECT_FALSE(IsRelayVersion51(MrzsFirmwareText(0x050A)));  // "5.10"
    EXPECT_FALSE(IsRelayVersion51(MrzsFirmwareText(0x0502)));
    // The feeder name is stored differently from the device name: low byte first and without the
    // shift of 64. 0xE8D4 is 0xD4 "Ф", then 0xE8 "и". The zero registers add nothing to the text.
    DecodeFeeder05M(std::vector<uint16_t>{0xE8D4, 0x3231, 0, 0, 0, 0, 0, 0}, s);
    EXPECT_EQ(s.NameFiderText(), "Фи12");
}

TEST(MrzsRegisters, Settings05MByFirmware) {
    TMrzsDeviceSettings s;
    // These start values differ from 0 so that the checks can tell a setting that was kept from
    // one that was cleared.
    s.TypH2 = 1;
    s.DirectNZZ = 1;
    s.Ust3U0 = 7;
    // The steps differ by register: 1250 x 0.004 is 5 A for stage 1, 2500 x 0.001 is 2.5 A for
    // stage 2, and 6000 x 0.1 is 600 for TA. An input delay is (register - 1) x 2 ms, so 1 is no
    // delay and 11 is 20 ms.
    DecodeSettings05M(Block05M(false, {{64, 1250},
                                       {65, 2500},
                                       {73, 20},
                                       {79, 3},
                                       {80, 1},
                                       {86, 1},
                                       {87, 11},
                                       {88, 0},
                                       {98, 6000},
                                       {95, 5}}),
                      false, s);
    EXPECT_EQ(s.Iust1, 5.0);
    EXPECT_EQ(s.Iust2, 2.5);
    EXPECT_EQ(s.Iust3I0, 0.02);
    EXPECT_TRUE(s.On3I0);
    EXPECT_EQ(s.TypH2, 1);  // 3 names no characteristic
    EXPECT_EQ(s.ReleIn[0].PauseTime, 0);
    EXPECT_EQ(s.ReleIn[1].PauseTime, 0.02);
    EXPECT_EQ(s.ReleIn[2].PauseTime, 0);  // a register of 0 gives no negative delay
    EXPECT_EQ(s.TA, 600);
    EXPECT_TRUE(s.EnabledMSZ && !s.APV && s.NZZ);
    // Without firmware 5.1 the 3U0 and directional settings are none.
    EXPECT_EQ(s.Ust3U0, 0);
    EXPECT_EQ(s.DirectNZZ, 0);

    // Set again because the decoding above cleared it; otherwise nobody could see that the code 2
    // leaves it alone.
    s.DirectNZZ = 1;
    // Registers 73 and 80 carry values that contradict 99 and 106 on purpose, to show which pair
    // counts with firmware 5.1.
    DecodeSettings05M(
        Block05M(true, {{73, 999}, {80, 0}, {99, 25}, {100, 1500}, {104, 2}, {106, 1}, {107, 1}}),
        true, s);
    EXPECT_EQ(s.Iust3I0, 0.025);  // from 99, not 73
    EXPECT_TRUE(s.On3I0);         // from 106, not 80
    EXPECT_EQ(s.Ust3U0, 15);
    EXPECT_TRUE(s.On3U0);
    EXPECT_EQ(s.DirectNZZ, 1);  // 2 leaves the direction
    DecodeSettings05M(Block05M(true, {{104, 1}}), true, s);
    EXPECT_EQ(s.DirectNZZ, 0);

    // Written the other way.
    s.ReleIn[3].PauseTime = 0.02;
    s.TA = 600;
    s.TypH2 = 1;
    s.DirectNZZ = 0;
    // 20 ms is 10 steps of 2 ms, plus 1. Register 89 belongs to the fourth input, as the delays
    // start at 86.
    EXPECT_EQ(EncodeRegister05M(s, 89, false), 11);
    EXPECT_EQ(EncodeRegister05M(s, 98, false), 6000);
    // The code is one above the index: characteristic 1 is written as 2, and direction 0 below as
    // 1.
    EXPECT_EQ(EncodeRegister05M(s, 79, false), 2);
    EXPECT_EQ(EncodeRegister05M(s, 104, true), 1);
    EXPECT_EQ(EncodeRegister05M(s, 104, false), 0);  // not part of the older firmware
    // With firmware 5.1 the 3I0 setting has moved to register 99, so 73 is written as 0.
    EXPECT_EQ(EncodeRegister05M(s, 73, true), 0);
    EXPECT_EQ(WriteRegisters05M(false).size(), 73u);
    EXPECT_EQ(WriteRegisters05M(true).size(), 79u);
}

// A value that cannot be held gives no value at all, so that no other setting reaches the relay in
// its place. 1000 A would be 250000 steps of 0.004, and a register ends at 65535.
TEST(MrzsRegisters, SettingsThatDoNotFitAreRefused) {
    TMrzsDeviceSettings s;
    for (double bad : {1000.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
        s.Iust1 = bad;
        EXPECT_FALSE(EncodeRegister05M(s, 64, false)) << bad;
        EXPECT_FALSE(EncodeSettingsRegister05L(s, 301)) << bad;
    }
    s.Iust1 = 262.14;  // 65535 x 0.004
    EXPECT_EQ(EncodeRegister05M(s, 64, false), 65535);
    s.TA = 70000;
    EXPECT_FALSE(EncodeSettingsRegister05L(s, 440));
    s.ReleIn[0].PauseTime = 65535 * 0.002;  // one more than the register holds
    EXPECT_FALSE(EncodeRegister05M(s, 86, false));
    // A register outside the map is refused like a value that does not fit, unlike register 104
    // with the older firmware, which is written as 0.
    EXPECT_FALSE(EncodeRegister05M(s, 300, false));
}

TEST(MrzsRegisters, SignalWordsByFirmware) {
    // "Сраб. ЗЗ" has a bit only with firmware 5.1; "Сраб. ПО МТЗ 1" moves from 14 to 15.
    int32_t w = 0;
    // The older firmware has no bit for this function, so setting it changes nothing, and reading
    // it further down gives false even with bit 23 set.
    SetSignalBit05M(11, true, w, false);
    EXPECT_EQ(w, 0);
    SetSignalBit05M(11, true, w, true);
    EXPECT_EQ(w, 1 << 23);
    EXPECT_TRUE(SignalBit05M(11, w, true));
    EXPECT_FALSE(SignalBit05M(11, w, false));
    w = 0;
    SetSignalBit05M(0, true, w, false);
    // Clearing one function must leave the bits of the others in the word.
    SetSignalBit05M(3, false, w, false);
    EXPECT_EQ(w, 1 << 14);
    // The defined function's list skips the blocking, defined-function and breaker functions:
    // its position 5 is "Аварийное откл." (bit 17, or 18 with firmware 5.1).
    w = 0;
    // Positions in this list are not those of the relay list: the same function is number 7 there,
    // so the two setters cannot be exchanged.
    SetOFuncSignalBit05M(5, true, w, true);
    EXPECT_EQ(w, 1 << 18);

    TMrzsDeviceSettings s = TObjMRZC(kMrzsVariant05M).Device();
    s.ReleOut[0].Functions[0] = s.ReleOut[0].Functions[7] = true;
    s.ReleIn[5].Functions[4] = true;  // "Блок. ЗЗ": bit 9 of the input mask
    // A relay's mask has 32 bits over two registers, low half first: bit 14 is in 262, bit 17 is
    // bit 1 of 263. An input needs one register, 256 + 5 for the sixth.
    EXPECT_EQ(EncodeRegister05M(s, 262, false), 1 << 14);
    EXPECT_EQ(EncodeRegister05M(s, 263, false), 1 << (17 - 16));
    EXPECT_EQ(EncodeRegister05M(s, 261, false), 1 << 9);
    std::vector<uint16_t> masks(30, 0);
    // The 30 mask registers are collected in address order because DecodeMasks05M takes them by
    // position, starting at 256.
    for (uint16_t r = 256; r <= 285; ++r) masks[r - 256] = *EncodeRegister05M(s, r, false);
    TMrzsDeviceSettings back = TObjMRZC(kMrzsVariant05M).Device();
    DecodeMasks05M(masks, false, back);
    EXPECT_EQ(back.ReleOut[0].Functions, s.ReleOut[0].Functions);
    EXPECT_EQ(back.ReleIn[5].Functions, s.ReleIn[5].Functions);
}

TEST(MrzsRegisters, Lists05LReadToTheirFirstZero) {
    struct Case {
        std::vector<uint16_t> codes;
        std::vector<int> functions;  // set flags, by function
    };
    // Sixteen codes fill the list to its last register and leave no room for a zero, so reading
    // must also stop at the list's length.
    std::vector<uint16_t> sixteen;
    std::vector<int> sixteenFunctions;
    // Flags are kept by row, while the cases name functions; this table turns one into the other.
    const auto rows = MrzsListFunctions(TMrzsList::Output, kMrzsVariant05L);
    for (size_t r = 0; r < 16; ++r) {
        sixteen.push_back(TObjMRZC::DeviceCodeFromFunction(rows[r]));
        sixteenFunctions.push_back(rows[r]);
    }
    // In the first case 60002 stands behind the zero and is not read. In the second the unknown
    // code 12345 is skipped and does not end the list.
    const std::vector<Case> cases = {
        {{60003, 60145, 0, 60002}, {0, 8}},
        {{12345, 60017}, {3}},
        {sixteen, sixteenFunctions},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> image(kMrzsImageSize, 0);
        // 1128 is the first register of the first relay's list.
        std::copy(c.codes.begin(), c.codes.end(), image.begin() + 1128);
        TMrzsDeviceSettings s = TObjMRZC(kMrzsVariant05L).Device();
        s.ReleOut[0].Functions[0] = true;  // cleared before the list is read
        DecodeImage05L(image, s);
        std::vector<int> set;
        for (size_t r = 0; r < s.ReleOut[0].Functions.size(); ++r)
            if (s.ReleOut[0].Functions[r]) set.push_back(rows[r]);
        // Rows do not have to follow the order of the function numbers, so both sides are sorted
        // before comparing.
        std::sort(set.begin(), set.end());
        std::vector<int> expected = c.functions;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(set, expected);
    }
}

TEST(MrzsRegisters, Lists05LAreWrittenWithThePresentFunctionsOnly) {
    TMrzsDeviceSettings s = TObjMRZC(kMrzsVariant05L).Device();
    s.EnabledMSZ = s.ZOP = true;
    // The codes are packed from the head of the list in row order, wherever the rows lie: row 20
    // goes to 1128 and row 36 to 1129. The rest is written as 0, so no earlier code stays behind
    // in the relay.
    s.ReleOut[0].Functions[20] = s.ReleOut[0].Functions[36] = true;  // "Сраб. МТЗ 1", "Сраб. ЗОП"
    EXPECT_EQ(EncodeListRegister05L(s, 1128), 60002);
    EXPECT_EQ(EncodeListRegister05L(s, 1129), 60065);
    for (uint16_t r = 1130; r <= 1143; ++r) EXPECT_EQ(EncodeListRegister05L(s, r), 0) << r;
    s.ZOP = false;  // an absent protection's functions are left out of what is written
    EXPECT_EQ(EncodeListRegister05L(s, 1129), 0);
    EXPECT_TRUE(s.ReleOut[0].Functions[36]);  // and the settings keep them

    // The head is the first register of the list that an address belongs to: 1495 is the last of
    // the sixteen from 1480, and 1496 starts the next list. An address outside the lists gives -1,
    // which Image05L uses to choose the encoder.
    EXPECT_EQ(ListHead05L(1001), 1000);
    EXPECT_EQ(ListHead05L(1495), 1480);
    EXPECT_EQ(ListHead05L(1496), 1496);
    EXPECT_EQ(ListHead05L(2067), 2036);
    EXPECT_EQ(ListHead05L(2032), -1);
    EXPECT_EQ(ListHead05L(999), -1);
}

TEST(MrzsRegisters, Queue05LWritesTheSwitchesOfThePresentProtections) {
    TMrzsDeviceSettings s = TObjMRZC(kMrzsVariant05L).Device();
    s.EnabledMSZ = s.NZZ = s.ZOP = s.ACHR_CHAPV = s.PRVV = true;
    const std::vector<uint16_t> q = WriteQueue05L(s);
    // The list registers are queued twice, hence 2 x 512; the count of 2 for register 2036 below
    // shows the same.
    EXPECT_EQ(q.size(), 45u + 5 + 2 + 2 * 512);
    EXPECT_EQ(q.front(), 301);
    EXPECT_EQ(std::count(q.begin(), q.end(), 557), 0);  // АПВ absent
    EXPECT_EQ(std::count(q.begin(), q.end(), 2036), 2);
    const auto at2032 = std::find(q.begin(), q.end(), 2032);
    // The position is asserted before it is used, since the line below reads two entries further
    // on.
    ASSERT_NE(at2032, q.end());
    EXPECT_EQ(*(at2032 + 2), 1000);  // the lists follow the recorder times

    // A list assigning more functions than it has registers cannot be written whole.
    EXPECT_TRUE(OverfullLists05L(s).empty());
    // The protections must be present here: functions of an absent one are not written and would
    // not count against the 8 registers.
    s.EnabledMSZ = s.APV = true;
    for (size_t r = 0; r < 9; ++r) s.ReleIn[1].Functions[r] = true;  // 9 of 8 registers
    // An overfull list is reported by its head register. The second input's list starts 8
    // registers after 1000.
    EXPECT_EQ(OverfullLists05L(s), std::vector<uint16_t>{1008});
}

TEST(MrzsRegisters, EverySettingOfTheMapsComesBackFromItsRegisters) {
    // MRZS-05L: the whole write as an image, decoded again.
    const TMrzsDeviceSettings l = Settings05L();
    // The target is a fresh object, so a setting the decoder fails to carry over stays at its
    // default and breaks the equality.
    TMrzsDeviceSettings back = TObjMRZC(kMrzsVariant05L).Device();
    DecodeImage05L(Image05L(l), back);
    EXPECT_TRUE(back == l);

    // MRZS-05M with both firmwares: settings, masks and feeder name.
    for (bool firmware51 : {false, true}) {
        SCOPED_TRACE(firmware51);
        TMrzsDeviceSettings m = TObjMRZC(kMrzsVariant05M).Device();
        m.EnabledMSZ = m.APV = m.NZZ = true;
        m.MSZ2 = m.PryscorenaMSZ2_KZ = m.APVOn = m.PuskMSZ2 = m.On3I0 = true;
        // On the grid again: 4.996 A is 1249 steps of 0.004, and 1.234 A is 1234 steps of 0.001.
        m.Iust1 = 4.996, m.Iust2 = 1.234, m.Tust1 = 0.35, m.TUst2 = 2.5, m.TypH2 = 1;
        m.TPryscorena = 0.3, m.TBeginPryscorena_KZ = 0.5, m.TAPV = 1.5;
        m.TBlockAPV1 = 5, m.TBlockAPV2 = 10, m.Iust3I0 = 0.035, m.Tust3I0 = 0.8;
        m.TA = 600, m.TV = 100, m.TA0 = 30;
        if (firmware51) {
            m.Ust3U0 = 15, m.TustNZ = 0.7, m.Tust3U0 = 1.1, m.NZ = m.On3U0 = true;
            m.DirectNZZ = 1;
        } else {  // settings the older firmware does not have
            // Decoding without firmware 5.1 sets the 3U0 voltage to 0, so other values here could
            // not come back equal.
            m.Ust3U0 = m.TustNZ = m.Tust3U0 = 0;
        }
        for (size_t k = 0; k < 6; ++k) {
            m.ReleIn[k].Character = int(k % 2);
            m.ReleIn[k].State = int(k / 3);
            // Multiples of 6 ms, three register steps each: the inputs get 0, 6, ... 30 ms.
            m.ReleIn[k].PauseTime = double(k * 3) / 500;
            m.ReleIn[k].Functions[k] = true;
        }
        // Functions 10 to 15 are left out. Number 11 among them has no bit in the older firmware,
        // so its flag would be lost and the comparison would fail.
        for (size_t k = 0; k < 5; ++k)
            for (int f : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 18, 19, 20, 21, 22, 23, 24})
                m.ReleOut[k].Functions[size_t(f)] = (f + int(k)) % 3 == 0;
        m.LampIndicate[5].Functions[24] = true;
        m.OFunc[0].Type = 1, m.OFunc[0].PauseTime = 0.2, m.OFunc[0].OperateTime = 0.15;
        m.OFunc[0].Sources[0][19] = true;
        // The name takes 8 characters, two to a register, so it fills half of the registers 512 to
        // 519.
        m.SetNameFider("Фидер 12");
        std::vector<uint16_t> block, masks, feeder;
        for (int r = 64; r < 64 + SettingsCount05M(firmware51); ++r)
            block.push_back(EncodeRegister05M(m, uint16_t(r), firmware51).value());
        for (uint16_t r = 256; r <= 285; ++r) masks.push_back(*EncodeRegister05M(m, r, firmware51));
        for (uint16_t r = 512; r <= 519; ++r)
            feeder.push_back(*EncodeRegister05M(m, r, firmware51));
        // Settings, masks and feeder name are decoded into the same object one after the other;
        // the comparison needs all three.
        TMrzsDeviceSettings b = TObjMRZC(kMrzsVariant05M).Device();
        DecodeSettings05M(block, firmware51, b);
        DecodeMasks05M(masks, firmware51, b);
        DecodeFeeder05M(feeder, b);
        EXPECT_TRUE(b == m);
    }
}
