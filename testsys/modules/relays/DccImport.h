#pragma once
// Reader of DCC text files: the inverse ("CHAR"), I2t ("CHARI2T") and table ("BEGIN TABLE")
// characteristics of the file's first current-device block ("BEGIN CURR-DEVICE" up to
// "END CURR-DEVICE"). One pass lists their names, another builds the one the user picked.
// Characteristics are numbered from 0 in file order: every CHAR or CHARI2T line of the device
// block and every table block counts one. Nothing here shows a message.
//
// The text is code page 1251; a line ends at CR, LF or CR LF. Tabs count as spaces, the
// keyword is the first word and compared exactly; fields are split at commas (a missing field
// is absent: the parameter keeps its value, a table point needs both); numbers take '.' as the
// decimal separator.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "testsys/modules/relays/CharacteristicKinds.h"

/// File filter of the import dialog.
inline constexpr const char* kDccFilter = "Формат DCC (*.dcc)|*.dcc";

/// The names of the file's characteristics in file order, one for each number the import
/// counts: a table block is listed under its (last) NAME line, or "Таблица N" without one.
std::vector<std::string> ListDccNames(std::string_view fileBytes);

/// The characteristic numbered `index`: a general inverse, an I2t or a table curve with its
/// parameters or points exactly as read; nullptr when the file holds no such number.
std::unique_ptr<TDataParentHIT> ImportDccCharacteristic(std::string_view fileBytes, int index);
