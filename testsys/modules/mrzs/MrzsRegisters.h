#pragma once
// The register maps of the MRZS relays, both ways: which register holds which setting, with its
// scale, bit layout and text encoding. Pure functions between register values and
// TMrzsDeviceSettings; the relay exchange (MrzsExchange.h) sequences the requests.
//
// Scales: a setting x with scale s is the register value v times s (v unsigned 16-bit);
// written, v = x / s rounded to the nearest integer. A value that does not fit a register
// (negative, above 65535, not a number) is refused by the encoders, so that nothing wrong is
// ever written.
//
// MRZS-05M (firmware text "5.1" or other; "5.10" and "5.2" are other):
//   0..3    device name, 8 bytes, high byte of register 0 first, through DeviceTextChar
//   4       firmware version: high byte major, low byte minor
//   64..98  settings (64..107 with firmware 5.1, without 73, 74 and 80)
//   256..285 function masks (function 30 / 31): inputs 1..6, relay outputs 1..5 and LEDs 1..6
//           as 32-bit signal words (low word first), the defined function's sources
//   512..519 feeder name, 16 bytes, the earlier character in the low byte
// The MRZS-05M maps carry 6 binary inputs, 5 relay outputs, 6 LEDs and one defined function.
//
// MRZS-05L: device name 6..9, version 10, settings 301..560, function lists 1000..2067 (each
// list a run of registers holding the codes of its assigned functions, 0 after the last), the
// analog recorder's times 2032 and 2033. The relay is read whole into a register image.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "testsys/modules/mrzs/MrzsDeviceSettings.h"

/// One byte of a relay text as it is shown: below 0x80 unchanged, else 64 added in 8-bit
/// arithmetic (0x80..0xBF become the Cyrillic letters 0xC0..0xFF of code page 1251).
uint8_t DeviceTextChar(uint8_t b);

// ---- MRZS-05M ----

/// The flag at a position of an output's or LED's list (the function number 0..24) in a
/// signal word; a function without a bit under the firmware reads as off.
bool SignalBit05M(int position, int32_t word, bool firmware51);
/// The same for a position 0..19 of the defined function's source list.
bool OFuncSignalBit05M(int position, int32_t word, bool firmware51);
/// Sets the position's bit in the word when the flag is set (and the function has a bit).
void SetSignalBit05M(int position, bool flag, int32_t& word, bool firmware51);
void SetOFuncSignalBit05M(int position, bool flag, int32_t& word, bool firmware51);

/// The registers the MRZS-05M settings block covers: 35 from 64, or 44 with firmware 5.1.
inline int SettingsCount05M(bool firmware51) {
    return firmware51 ? 44 : 35;
}

/// Registers 0..4 (five words): name and firmware version.
void DecodeIdentity05M(std::span<const uint16_t> regs, TMrzsDeviceSettings& s);
/// Registers 512..519: the feeder name, bytes as they are.
void DecodeFeeder05M(std::span<const uint16_t> regs, TMrzsDeviceSettings& s);
/// The settings block from register 64 (SettingsCount05M words). Without firmware 5.1 the
/// 3U0 and directional settings become 0 and off, the direction forward.
void DecodeSettings05M(std::span<const uint16_t> regs, bool firmware51, TMrzsDeviceSettings& s);
/// Registers 256..285: the lists of inputs 1..6, outputs 1..5, LEDs 1..6 and the defined
/// function (the variant's other items are left alone).
void DecodeMasks05M(std::span<const uint16_t> regs, bool firmware51, TMrzsDeviceSettings& s);

/// The value of a register of the MRZS-05M write (64..107, 256..285, 512..519); nothing when
/// the setting does not fit or the register is none of them.
std::optional<uint16_t> EncodeRegister05M(const TMrzsDeviceSettings& s, uint16_t reg,
                                          bool firmware51);
/// The registers of the full settings write in their order: 64..98 (firmware 5.1: 64..72,
/// 75..79, 81..107), 256..285, 512..519.
std::vector<uint16_t> WriteRegisters05M(bool firmware51);

// ---- MRZS-05L ----

inline constexpr size_t kMrzsImageSize = 3001;  ///< registers 0..3000

/// Reads the settings from a register image of the relay (registers 0..3000).
void DecodeImage05L(std::span<const uint16_t> image, TMrzsDeviceSettings& s);

/// The first register of the function list that holds reg; -1 for a register of no list.
int ListHead05L(uint16_t reg);
/// Whether reg is the first register of a list.
inline bool IsListHead05L(uint16_t reg) {
    return ListHead05L(reg) == reg;
}

/// The value of a settings register of the MRZS-05L (not a list register); nothing when the
/// setting does not fit or the register is not in the map.
std::optional<uint16_t> EncodeSettingsRegister05L(const TMrzsDeviceSettings& s, uint16_t reg);
/// The code a list register gets: that of the list's s-th assigned function (s counted from
/// the list's first register), 0 past the last. Functions whose protection is absent count as
/// not assigned.
uint16_t EncodeListRegister05L(const TMrzsDeviceSettings& s, uint16_t reg);
/// The lists that assign more functions than they have registers (the relay would lose the
/// rest): their first registers.
std::vector<uint16_t> OverfullLists05L(const TMrzsDeviceSettings& s);

/// The registers of the full MRZS-05L write in their order: the settings, the switches of the
/// protections present, the recorder times, then every list register twice (the first pass
/// clears the lists through their first registers, the second writes the codes).
std::vector<uint16_t> WriteQueue05L(const TMrzsDeviceSettings& s);
/// The register whose write starts the second pass.
inline constexpr uint16_t kPassSwitchRegister05L = 2036;

/// A list of the MRZS-05L map by its first register: its kind, its item (from 1) and, for a
/// defined function, which of its three source lists (from 1; 0 for the other kinds).
struct TMrzsListRef05L {
    TMrzsList Kind = TMrzsList::Input;
    int Item = 0;
    int Source = 0;
    uint16_t Length = 0;  ///< registers
};
/// The list whose first register is head; nothing for another register.
std::optional<TMrzsListRef05L> ListOf05L(uint16_t head);
/// The first registers of every list of the map, in register order.
std::vector<uint16_t> ListHeads05L();

/// What a write of `s` (WriteQueue05L) broken off after `confirmed` values left in the relay's
/// lists that the write fills (the value after them, which the relay may have taken too,
/// counted where it clears a list). The first pass clears each list through its first
/// register; the second writes the codes: a list cleared and not yet written again reads
/// empty, one written in part holds its first new codes before its old ones. `before` holds
/// the relay's registers as they were when the write began, where known (a read, and the
/// writes the relay confirmed since): a list written in part whose old codes complete it as
/// the write meant (the same functions) is not named; without them every one is.
struct TMrzsCutLists05L {
    std::vector<uint16_t> Empty;    ///< first registers, in register order
    std::vector<uint16_t> Partial;  ///< the same
    size_t Filled = 0;              ///< the lists the write fills (with at least one code)
};
TMrzsCutLists05L CutLists05L(const TMrzsDeviceSettings& s, size_t confirmed,
                             const std::map<uint16_t, uint16_t>& before = {});

// ---- values a write after a read would change ----

/// Registers the relay holds one way and a write after the read would put another: what the
/// program cannot show as it is (a delay its list does not offer, a code no function has, a
/// bit no setting has) and changes when it shows it.
struct TMrzsChangedValue {
    uint16_t Register = 0;          ///< the first register
    std::vector<uint16_t> Relay;    ///< what the relay holds from there (a list: up to its end)
    std::vector<uint16_t> Written;  ///< what a write puts there (a list: its codes)
    bool List = false;              ///< a function list of the MRZS-05L (Register its head)
};
/// The MRZS-05L: the image read against what WriteQueue05L(s) writes. A list counts as changed
/// when the codes it holds up to its end differ from those written, their order aside.
std::vector<TMrzsChangedValue> ChangedOnWrite05L(std::span<const uint16_t> image,
                                                 const TMrzsDeviceSettings& s);
/// The MRZS-05M: the registers read (register → value) against what WriteRegisters05M writes.
std::vector<TMrzsChangedValue> ChangedOnWrite05M(const std::map<uint16_t, uint16_t>& read,
                                                 const TMrzsDeviceSettings& s, bool firmware51);
