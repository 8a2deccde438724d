#include "tests/emulators/mrzs/MrzsTestRelays.h"

#include <initializer_list>

#include "RelayEmulator.h"

namespace {

void Put(TRelayEmulator& relay, uint16_t first, std::initializer_list<uint16_t> values) {
    for (uint16_t v : values) relay.Registers[first++] = v;
}

uint32_t Word(std::initializer_list<int> bits) {
    uint32_t w = 0;
    for (int b : bits) w |= 1u << b;
    return w;
}

}  // namespace

void SeedTestRelay05L(TRelayEmulator& relay) {
    Put(relay, 6, {0x8C90, 0x8791, 0x2D30, 0x358B});  // МРЗС-05Л
    relay.Registers[10] = 0x0203;
    // The switches: 550 every stage, acceleration on closing, accelerated stage 2; 552 the
    // 3I0 stage; 553 the negative sequence; 554 АЧР / ЧАПВ; 557 the reclose, from every
    // stage; 558 the breaker failure, from every stage; 560 every protection present.
    const struct {
        uint16_t reg, value;
    } settings[] = {
        {301, 600},  {307, 50},  {311, 0},   {312, 300},  {318, 80},   {322, 50},     {323, 30},
        {330, 150},  {336, 120}, {381, 40},  {382, 60},   {391, 300},  {392, 40},     {428, 50},
        {429, 30},   {430, 60},  {433, 100}, {434, 100},  {435, 100},  {440, 400},    {441, 50},
        {445, 10},   {446, 20},  {447, 15},  {461, 0},    {462, 0x1F}, {463, 0},      {464, 0},
        {465, 0},    {495, 15},  {496, 15},  {497, 15},   {498, 15},   {499, 15},     {550, 0x1F},
        {552, 0x01}, {553, 1},   {554, 1},   {557, 0x0F}, {558, 0x0F}, {560, 0x060F}, {2032, 10},
        {2033, 50},
    };
    for (const auto& s : settings) relay.Registers[s.reg] = s.value;
    // Lists: codes in the order of the list's rows.
    Put(relay, 1000, {60214, 60001});  // "Положение ВВ", "Блок. МТЗ 1"
    Put(relay, 1008, {60026, 60144});  // "Блок. ускор. МТЗ", "Стат. блк."
    Put(relay, 1016, {60080});         // "АЧР / ЧАПВ"
    Put(relay, 1024, {60160});         // "Пуск УРОВ от ДВ"
    Put(relay, 1032, {60064});         // "Блок. ЗОП"
    Put(relay, 1128, {60003, 60051, 60066});
    Put(relay, 1144, {60018, 60052, 60065});
    Put(relay, 1160, {60034});
    Put(relay, 1176, {60002, 60017, 60033, 60163});
    Put(relay, 1192, {60145, 60161});
    Put(relay, 1208, {60026, 60144, 60080, 60162});
    Put(relay, 2000, {60002, 60017});  // the analog recorder starts on the stage trips
}

void SeedTestRelay05M(TRelayEmulator& relay) {
    Put(relay, 0, {0x8C90, 0x8791, 0x2D30, 0x358C});  // МРЗС-05М
    relay.Registers[4] = 0x0501;
    Put(relay, 512, {0xE8D4, 0xE5E4, 0x20F0, 0x0033, 0, 0, 0, 0});  // "Фидер 3"
    Put(relay, 64,
        {
            1500,                      // 64 Iust1 6 A
            3000,                      // 65 Iust2 3 A
            50,                        // 66 Tust1 0.5 s
            80,                        // 67 TUst2 0.8 s
            30,                        // 68 acceleration 0.3 s
            50,                        // 69 its window 0.5 s
            100,                       // 70 reclose 1 s
            100,                       // 71 blocking 2
            100,                       // 72 blocking 1
            0,    0,                   // 73, 74: other firmware
            1,    1,                   // 75, 76 stages on
            1,    1,                   // 77, 78 acceleration on closing, accelerated stage 2
            1,                         // 79 independent stage 2
            0,                         // 80 other firmware
            1,                         // 81 reclose on
            1,    1,                   // 82, 83 reclose from both stages
            0,                         // 84 character 0
            0x3F,                      // 85 every input of state 0
            1,    1,   1,    1, 1, 1,  // 86..91 no delay
            0,    0,   15,             // 92..94 the defined function
            0x07,                      // 95 МТЗ, АПВ and ЗЗ present
            50,   100, 4000,           // 96..98 TA0, TV, TA 400
            40,                        // 99 3I0 40 mA
            1500,                      // 100 3U0 15 V
            70,                        // 101 directional stage 0.7 s
            60,                        // 102 3I0 time 0.6 s
            90,                        // 103 3U0 time 0.9 s
            1,                         // 104 forward
            1,    1,   1,              // 105..107 directional, 3I0 and 3U0 stages on
        });
    // Inputs: "Положение ВВ" (bit 8), "Блок. МТЗ 1" (1), "Блок. МТЗ 2" (2), "Блок. ЗЗ" (9),
    // "АЧР / ЧАПВ" (3).
    Put(relay, 256, {0x0100, 0x0002, 0x0004, 0x0200, 0x0008, 0});
    // Outputs by the bits of firmware 5.1.
    const uint32_t outputs[5] = {Word({15, 20, 19, 22}), Word({16, 25, 24, 23}), Word({11, 12}),
                                 Word({10}), Word({3})};
    for (int n = 0; n < 5; ++n)
        Put(relay, uint16_t(262 + 2 * n), {uint16_t(outputs[n]), uint16_t(outputs[n] >> 16)});
}

std::vector<uint16_t> TestRelayRegisters(int variant) {
    std::vector<uint16_t> regs;
    if (variant == 1) {
        for (uint16_t r = 300; r <= 560; ++r) regs.push_back(r);
        for (uint16_t r = 1000; r <= 2067; ++r) regs.push_back(r);
    } else {
        for (uint16_t r = 64; r <= 107; ++r) regs.push_back(r);
        for (uint16_t r = 256; r <= 285; ++r) regs.push_back(r);
    }
    return regs;
}
