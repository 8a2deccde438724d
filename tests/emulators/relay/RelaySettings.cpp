#include "RelaySettings.h"

#include <initializer_list>

namespace {

void Put(TRelayEmulator& relay, uint16_t first, std::initializer_list<uint16_t> values) {
    for (uint16_t v : values) relay.Registers[first++] = v;
}

// The device names as the relays keep them: the Cyrillic letters 64 below code page 1251
// ("М" 0xCC is 0x8C), two characters per register, the earlier one in the high byte.
constexpr uint16_t kName05M[4] = {0x8C90, 0x8791, 0x2D30, 0x358C};  // МРЗС-05М
constexpr uint16_t kName05L[4] = {0x8C90, 0x8791, 0x2D30, 0x358B};  // МРЗС-05Л

}  // namespace

void SeedMrzs05M(TRelayEmulator& relay, bool firmware51) {
    Put(relay, 0, {kName05M[0], kName05M[1], kName05M[2], kName05M[3]});
    relay.Registers[4] = firmware51 ? 0x0501 : 0x0500;
    // Feeder "Фидер 12" in code page 1251, the earlier character in the low byte.
    Put(relay, 512, {0xE8D4, 0xE5E4, 0x20F0, 0x3231, 0, 0, 0, 0});

    Put(relay, 64,
        {
            1250,                     // 64 Iust1 5 A (x 0.004)
            2500,                     // 65 Iust2 2.5 A (x 0.001)
            50,                       // 66 Tust1 0.5 s
            120,                      // 67 TUst2 1.2 s
            30,                       // 68 acceleration 0.3 s
            50,                       // 69 acceleration input time 0.5 s
            150,                      // 70 reclose 1.5 s
            1000,                     // 71 reclose blocking 2: 10 s
            500,                      // 72 reclose blocking 1: 5 s
            20,                       // 73 3I0 20 mA (firmware 5.0)
            80,                       // 74 3I0 time 0.8 s (firmware 5.0)
            1,                        // 75 stage 1 on
            1,                        // 76 stage 2 on
            0,                        // 77 acceleration on closing off
            1,                        // 78 accelerated stage 2 on
            2,                        // 79 dependent stage 2
            1,                        // 80 3I0 stage on (firmware 5.0)
            1,                        // 81 reclose on
            1,                        // 82 reclose from stage 1
            0,                        // 83 not from stage 2
            0x05,                     // 84 inputs 1 and 3 of character 1
            0x02,                     // 85 input 2 of state 0
            11,   6, 21, 26, 11, 11,  // 86..91 delays 0.02, 0.01, 0.04, 0.05, 0.02, 0.02 s
            1,                        // 92 inverse defined function
            20,                       // 93 its pause 0.2 s
            15,                       // 94 its operate time 0.15 s
            0x07,                     // 95 МТЗ, АПВ and ЗЗ present
            30,                       // 96 TA0
            100,                      // 97 TV
            6000,                     // 98 TA 600 (x 0.1)
        });
    if (firmware51) {
        // Registers of the older firmware hold something else now.
        relay.Registers[73] = 999;
        relay.Registers[74] = 999;
        relay.Registers[80] = 1;
        Put(relay, 99,
            {
                25,    // 99 3I0 25 mA
                1500,  // 100 3U0 15 V
                70,    // 101 directional stage 0.7 s
                90,    // 102 3I0 time 0.9 s
                110,   // 103 3U0 time 1.1 s
                0,     // 104 backward
                1,     // 105 directional stage on
                1,     // 106 3I0 stage on
                1,     // 107 3U0 stage on
            });
    }

    // Function masks. Inputs: 1 "Блок. МТЗ 1" (bit 1) and "Сброс индикации" (bit 4), 2
    // "Положение ВВ" (bit 8).
    Put(relay, 256, {0x0012, 0x0100, 0, 0, 0, 0});
    // Signal words (low word first) by the firmware's bits: output 1 "Сраб. МТЗ 1" and "Сраб.
    // МТЗ 2", output 2 "Аварийное откл.", output 3 "Неисправность"; LED 1 "Сраб. ПО МТЗ 1",
    // LED 2 "Сраб. АПВ"; the defined function from "Сраб. ПО МТЗ 2".
    const auto word = [](std::initializer_list<int> bits) {
        uint32_t w = 0;
        for (int b : bits) w |= 1u << b;
        return w;
    };
    const uint32_t outputs[5] = {firmware51 ? word({11, 12}) : word({10, 11}),
                                 firmware51 ? word({18}) : word({17}),
                                 firmware51 ? word({14}) : word({13}), 0, 0};
    const uint32_t leds[6] = {
        firmware51 ? word({15}) : word({14}), firmware51 ? word({10}) : word({9}), 0, 0, 0, 0};
    for (int n = 0; n < 5; ++n)
        Put(relay, uint16_t(262 + 2 * n), {uint16_t(outputs[n]), uint16_t(outputs[n] >> 16)});
    for (int n = 0; n < 6; ++n)
        Put(relay, uint16_t(272 + 2 * n), {uint16_t(leds[n]), uint16_t(leds[n] >> 16)});
    const uint32_t ofunc = firmware51 ? word({16}) : word({15});
    Put(relay, 284, {uint16_t(ofunc), uint16_t(ofunc >> 16)});
}

void SeedMrzs05L(TRelayEmulator& relay) {
    Put(relay, 6, {kName05L[0], kName05L[1], kName05L[2], kName05L[3]});
    relay.Registers[10] = 0x0203;
    const struct {
        uint16_t reg, value;
    } settings[] = {
        {301, 650},
        {307, 40},
        {311, 4},
        {312, 320},
        {318, 90},
        {322, 60},
        {323, 25},
        {330, 175},
        {336, 250},
        {381, 40},
        {382, 110},
        {391, 300},
        {392, 60},
        {428, 30},
        {429, 25},
        {430, 50},
        {433, 1200},
        {434, 600},
        {435, 200},
        {440, 400},
        {441, 50},
        {445, 10},
        {446, 20},
        {447, 15},
        {461, 0x03},
        {462, 0x04},
        {463, 0x03},
        {464, 0x05},
        {465, 0x20},
        {471, 20},
        {472, 40},  // inputs 1 and 2 are of character 1: 20, 40 or 60 ms
        {473, 0},
        {474, 50},
        {475, 5},
        {487, 10},
        {488, 0},
        {489, 20},
        {490, 0},
        {491, 5},
        {495, 15},
        {496, 15},
        {497, 30},
        {498, 15},
        {499, 15},
        {550, 0x1F},    // every stage, acceleration on closing,
                        // accelerated stage 2
        {552, 0x21},    // 3I0 stage on, relay type "УСЗ-2"
        {553, 1},       // ЗОП on
        {554, 1},       // АЧР / ЧАПВ on
        {557, 0x07},    // reclose on, from stages 1 and 2
        {558, 0x0B},    // breaker failure on, from stages 1 and 3
        {560, 0x060F},  // every protection present
        {2032, 10},     // 0.2 s before the fault
        {2033, 75},     // 1.5 s of the fault
    };
    for (const auto& s : settings) relay.Registers[s.reg] = s.value;
    // Lists: the codes of the assigned functions in the order of the list's rows, then 0.
    Put(relay, 1000, {60176, 60219});         // input 1: "ОФ 1", "Сброс реле"
    Put(relay, 1008, {60214});                // input 2: "Положение ВВ"
    Put(relay, 1128, {60002, 60017, 60033});  // output 1: the three stages
    Put(relay, 1144, {60145, 60065});         // output 2: "Сраб. АПВ", "Сраб. ЗОП"
    Put(relay, 1208, {60216});                // output 6: "Неисправность"
    Put(relay, 1352, {60003});                // LED 1: "Сраб. ПО МТЗ 1"
    Put(relay, 1392, {60161, 60162});  // LED 6: "Сраб. УРОВ 1", "Сраб. УРОВ 2"
    Put(relay, 1480, {60001});         // defined function 1, list 1: "Блок. МТЗ 1"
    Put(relay, 1496, {60026});         // its list 2: "Блок. ускор. МТЗ"
    Put(relay, 1576, {60210});         // defined function 3, list 1: "Блок. вкл. ВВ"
    Put(relay, 1864, {60208});         // button 1: "Вкл. ВВ"
    Put(relay, 1880, {60219, 60209});  // button 3: "Сброс реле", "Откл. ВВ"
    Put(relay, 2000, {60002, 60017, 60033, 60065});  // analog recorder starts
    Put(relay, 2036, {60224, 60145});  // discrete recorder: "Работа ан. рег.", "Сраб. АПВ"
}

std::vector<uint16_t> Mrzs05MWrittenRegisters(bool firmware51) {
    std::vector<uint16_t> regs;
    for (uint16_t r = 64; r <= (firmware51 ? 107 : 98); ++r)
        if (!firmware51 || (r != 73 && r != 74 && r != 80)) regs.push_back(r);
    for (uint16_t r = 256; r <= 285; ++r) regs.push_back(r);
    for (uint16_t r = 512; r <= 519; ++r) regs.push_back(r);
    return regs;
}

std::vector<uint16_t> Mrzs05LWrittenRegisters() {
    std::vector<uint16_t> regs = {301, 307, 311, 312, 318, 322, 323, 330, 336, 381, 382,  391, 392,
                                  428, 429, 430, 433, 434, 435, 440, 441, 445, 446, 447,  461, 462,
                                  463, 464, 465, 550, 552, 553, 554, 557, 558, 560, 2032, 2033};
    for (uint16_t r = 471; r <= 475; ++r) regs.push_back(r);
    for (uint16_t r = 487; r <= 491; ++r) regs.push_back(r);
    for (uint16_t r = 495; r <= 499; ++r) regs.push_back(r);
    for (const auto& [from, to] : {std::pair{1000, 1039},
                                   {1128, 1223},
                                   {1352, 1399},
                                   {1480, 1719},
                                   {1864, 1887},
                                   {2000, 2031},
                                   {2036, 2067}})
        for (int r = from; r <= to; ++r) regs.push_back(static_cast<uint16_t>(r));
    return regs;
}

void CopyMrzsIdentity(const TRelayEmulator& from, TRelayEmulator& to, bool variant05L) {
    const uint16_t first = variant05L ? 6 : 0;
    const uint16_t last = variant05L ? 10 : 4;
    for (uint16_t r = first; r <= last; ++r) to.Registers[r] = from.Registers[r];
}
