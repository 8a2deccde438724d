#pragma once
// Register spaces of the two MRZS relays holding plausible settings, written register by
// register from the relays' maps (independently of the program's encoders), so that a read
// can be checked against the values below and a write against the registers.
//
// MRZS-05M, firmware 5.0 or 5.1: name "МРЗС-05М", feeder "Фидер 12"; stage 1 5 A / 0.5 s,
// stage 2 2.5 A / 1.2 s dependent, accelerated stage 2 0.3 s (input time 0.5 s), reclose
// 1.5 s with blocking times 5 s and 10 s, ratios TA 600, TV 100, TA0 30; 3I0 20 mA / 0.8 s
// (firmware 5.0) or 25 mA / 0.9 s with 3U0 15 V / 1.1 s and a backward directional stage of
// 0.7 s (firmware 5.1); six inputs with delays 0.02, 0.01, 0.04, 0.05, 0.02, 0.02 s; the
// functions of inputs 1 and 2, outputs 1..3, LEDs 1 and 2 and the defined function.
//
// MRZS-05L, firmware 2.3: name "МРЗС-05Л"; every protection present; stage 1 6.5 A / 0.4 s,
// inputs 1 and 2 of character 1 with delays 0.02 and 0.04 s (every value one the pages show),
// stage 2 3.2 A / 0.9 s dependent, stage 3 1.75 A / 2.5 s, 3I0 40 mA / 1.1 s, negative
// sequence 0.3 / 0.6 s, breaker failure 0.3 A / 0.25 s / 0.5 s, reclose 2 s; lists of inputs
// 1 and 2, outputs 1, 2 and 6, LEDs 1 and 6, defined functions 1 and 3, buttons 1 and 3 and
// both recorders.

#include <cstdint>
#include <vector>

#include "RelayEmulator.h"

/// The MRZS-05M's registers: 0..4, 64..107, 256..285, 512..519.
void SeedMrzs05M(TRelayEmulator& relay, bool firmware51);
/// The MRZS-05L's registers: 6..10, 301..560, 1000..2067.
void SeedMrzs05L(TRelayEmulator& relay);

/// The registers a full settings write of the variant covers (the read-only name and version
/// registers left out).
std::vector<uint16_t> Mrzs05MWrittenRegisters(bool firmware51);
std::vector<uint16_t> Mrzs05LWrittenRegisters();
/// Copies the name and version registers (which no write touches) from one relay to another.
void CopyMrzsIdentity(const TRelayEmulator& from, TRelayEmulator& to, bool variant05L);
