#pragma once
// The port numbers of the exchange-port dialog and the devices they name (SerialPortDevicePath):
// 1..99 the computer's own COM ports, 101..199 USB adapters, 201..299 USB CDC ACM devices, each
// opened directly. 100 and 200 name nothing and are refused as they are typed.

#include <string>
#include <string_view>

#include "graphlib/core/ValidatedEdit.h"

/// The highest number that names a device.
inline constexpr int kMaxPortNumber = 299;

/// Which numbers name which devices, as the dialog's note and the message of a number that names
/// none say it.
inline constexpr const char* kPortNumbersText =
    "1–99 — COM-порты /dev/ttyS0–98, 101–199 — переходники USB–COM /dev/ttyUSB0–98, "
    "201–299 — устройства USB CDC /dev/ttyACM0–98";
/// The message of a number that names no device: "Номер порта 100 не называет устройства: " and
/// kPortNumbersText.
inline constexpr const char* kPortNumberNamesNothingText =
    "Номер порта %d не называет устройства: ";
std::string PortNumberNamesNothingText(int number);

/// The number typed into the dialog: a whole number from 1 to kMaxPortNumber that names a device
/// (the range messages of the integer edits otherwise, or PortNumberNamesNothingText); what is
/// refused gives `previous` back.
TIntEditResult ValidatePortNumber(std::string_view text, int previous);
