#pragma once
// MRZS relays set up for the automatic test, written register by register from the relays'
// maps: every protection present and switched on, short times, the binary inputs wired to the
// test set's outputs 1..5 (no delay), and the watched functions spread over the relay outputs
// so that no step sees another function's change on the output it watches.
//
// MRZS-05L, firmware 2.3: stages 6 A / 0.5 s, 3 A / 0.8 s (acceleration 0.3 s, window 0.5 s),
// 1.5 A / 1.2 s; 3I0 40 mA / 0.6 s; negative sequence 0.3 / 0.4 s; breaker failure 0.5 A /
// 0.3 s / 0.6 s; reclose 1 s, blocking 1 s, started by all stages; every stage starts the
// breaker failure.
//   inputs:  1 "Положение ВВ", "Блок. МТЗ 1"; 2 "Блок. ускор. МТЗ", "Стат. блк."; 3 "АЧР /
//            ЧАПВ"; 4 "Пуск УРОВ от ДВ"; 5 "Блок. ЗОП"
//   outputs: 1 "Сраб. ПО МТЗ 1", "Сраб. ПО 3I0", "Сраб. ПО ЗОП"; 2 "Сраб. ПО МТЗ 2", "Сраб.
//            3I0", "Сраб. ЗОП"; 3 "Сраб. ПО МТЗ 3"; 4 the three stage trips and "Сраб. ПО
//            УРОВ"; 5 "Сраб. АПВ", "Сраб. УРОВ 1"; 6 "Блок. ускор. МТЗ", "Стат. блк.", "АЧР /
//            ЧАПВ", "Сраб. УРОВ 2"
//
// MRZS-05M, firmware 5.1: stages 6 A / 0.5 s and 3 A / 0.8 s (acceleration as above); 3I0
// 40 mA / 0.6 s, 3U0 15 V / 0.9 s, forward directional stage 0.7 s; reclose 1 s from both
// stages.
//   inputs:  1 "Положение ВВ"; 2 "Блок. МТЗ 1"; 3 "Блок. МТЗ 2"; 4 "Блок. ЗЗ"; 5 "АЧР / ЧАПВ"
//   outputs: 1 the start organs of stage 1, 3I0, 3U0 and the directional stage; 2 those of
//            stage 2 and the trips of 3I0, 3U0 and the directional stage; 3 the stage trips;
//            4 "Сраб. АПВ"; 5 "АЧР / ЧАПВ"

#include <cstdint>
#include <vector>

class TRelayEmulator;

void SeedTestRelay05L(TRelayEmulator& relay);
void SeedTestRelay05M(TRelayEmulator& relay);

/// The registers of the relay's settings that a run may change and must give back.
std::vector<uint16_t> TestRelayRegisters(int variant);
