/*
 * Holds the constant relay tables and the lookups into them. A function number indexes kFunctions,
 * a step kind indexes kSteps, and a matrix row indexes the function list chosen by list kind and
 * variant, so the order of entries is itself data. The row lookups go through MrzsListFunctions,
 * which gives a view of the list; one reads the function at a row and the other searches for a
 * function's row. Lookups that find nothing answer with -1, nullptr or an empty view, and the
 * returned pointers and views stay valid for the whole program because the tables are static.
 */
#include "testsys/modules/mrzs/MrzsTables.h"

#include <algorithm>

namespace {

// clang-format off
constexpr TMrzsVariantInfo kVariants[2] = {
    // name        ext     in rel led of btn inRows outRows ofRows ofLists btnRows recRows plan
    {"МРЗС-05М", ".mrz", 8, 7, 6, 1, 3, 9,  25, 20, 1, 0, 0,  21},
    {"МРЗС-05Л", ".mrl", 5, 6, 6, 5, 3, 17, 37, 37, 3, 9, 36, 39},
};

using G = TMrzsGroup;
// The position is the function number, two entries to a line: "Сраб. МТЗ 3" is 37. The lists below
// and the step table refer to these numbers, so inserting or moving an entry would shift their
// meaning.
constexpr TMrzsFunctionInfo kFunctions[kMrzsFunctionCount] = {
    {"Сраб. ПО МТЗ 1", G::MSZ, 60003},     {"Сраб. МТЗ 1", G::MSZ, 60002},
    {"Сраб. ПО МТЗ 2", G::MSZ, 60018},     {"Сраб. МТЗ 2", G::MSZ, 60017},
    {"Блок. ускор. МТЗ", G::MSZ, 60026},   {"Блок. МТЗ 1", G::MSZ, 60001},
    {"Блок. МТЗ 2", G::MSZ, 0},            {"Аварийное откл.", G::None, 0},
    {"Сраб. АПВ", G::APV, 60145},          {"АЧР / ЧАПВ", G::ACHR, 60080},
    {"Сраб. ПО ЗЗ", G::NZZ, 0},            {"Сраб. ЗЗ", G::NZZ, 0},
    {"Сектор ЗЗ", G::NZZ, 0},              {"Блок. ЗЗ", G::NZZ, 0},
    {"Сраб. ПО 3U0", G::NZZ, 0},           {"Сраб. 3U0", G::NZZ, 0},
    {"Сраб. ПО 3I0", G::NZZ, 60051},       {"Сраб. 3I0", G::NZZ, 60052},
    {"Опред. функция", G::None, 0},        {"Блок. вкл. ВВ", G::None, 60210},
    {"Работа БО", G::None, 60212},         {"Работа БВ", G::None, 60213},
    {"Сброс индикации", G::None, 60218},   {"Неисправность", G::None, 60216},
    {"Положение ВВ", G::None, 60214},      {"ОФ 1", G::None, 60176},
    {"ОФ 2", G::None, 60177},              {"ОФ 3", G::None, 60178},
    {"ОФ 4", G::None, 60179},              {"ОФ 5", G::None, 60180},
    {"Сброс реле", G::None, 60219},        {"Вкл. ВВ", G::None, 60208},
    {"Откл. ВВ", G::None, 60209},          {"Неиспр. авар.", G::None, 60217},
    {"Работа ан. рег.", G::None, 60224},   {"Работа д. рег.", G::None, 60225},
    {"Сраб. ПО МТЗ 3", G::MSZ, 60034},     {"Сраб. МТЗ 3", G::MSZ, 60033},
    {"Стат. блк.", G::APV, 60144},         {"Пуск УРОВ от ДВ", G::PRVV, 60160},
    {"Сраб. ПО УРОВ", G::PRVV, 60163},     {"Сраб. УРОВ 1", G::PRVV, 60161},
    {"Сраб. УРОВ 2", G::PRVV, 60162},      {"Блок. ЗОП", G::ZOP, 60064},
    {"Сраб. ПО ЗОП", G::ZOP, 60066},       {"Сраб. ЗОП", G::ZOP, 60065},
};

// In these lists the position is the matrix row and the value the function number. Each length
// must equal the row count in kVariants, here 9 input rows for the MRZS-05M.
constexpr int8_t kInput05M[] = {4, 5, 6, 9, 13, 18, 19, 22, 24};
constexpr int8_t kInput05L[] = {25, 26, 27, 28, 29, 19, 22, 30, 24, 31, 32, 5, 4, 38, 9, 39, 43};
// Row and function number coincide in this list, so functions from 25 up cannot be assigned to an
// output of this variant.
constexpr int8_t kOutput05M[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
// Holds exactly the 37 functions whose DeviceCode is not 0; a function without a code has no row
// here.
constexpr int8_t kOutput05L[] = {25, 26, 27, 28, 29, 19, 22, 30, 24, 31, 32, 23, 33,
                                 34, 35, 20, 21, 5,  4,  0,  1,  2,  3,  36, 37, 16,
                                 17, 38, 8,  9,  39, 40, 41, 42, 43, 44, 45};
// The output list of this variant without functions 5, 6, 18, 20 and 21, which leaves 20 rows, so
// a row number from one list must not be used in the other.
constexpr int8_t kOFunc05M[] = {0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 22,
                                23, 24};
constexpr int8_t kButtons[] = {25, 26, 27, 28, 29, 22, 30, 31, 32};
// The output list without "Работа ан. рег." (34) and without "Работа д. рег." (35).
constexpr int8_t kAnalogReg[] = {25, 26, 27, 28, 29, 19, 22, 30, 24, 31, 32, 23,
                                 33, 35, 20, 21, 5,  4,  0,  1,  2,  3,  36, 37,
                                 16, 17, 38, 8,  9,  39, 40, 41, 42, 43, 44, 45};
// Dropping one entry moves the later rows up: function 20 is row 15 in the output list but row 14
// in both recorder lists.
constexpr int8_t kDiscretReg[] = {25, 26, 27, 28, 29, 19, 22, 30, 24, 31, 32, 23,
                                  33, 34, 20, 21, 5,  4,  0,  1,  2,  3,  36, 37,
                                  16, 17, 38, 8,  9,  39, 40, 41, 42, 43, 44, 45};

using T = TMrzsStepTime;
using S = TMrzsStart;
// The position is the step kind, so the empty entry for 11 has to stay or the kinds from 12 on
// would shift. The numbers in braces and the three after them are functions: kind 21 waits for 1
// in phase 1, then 8 in phase 2, and drives no input. For the "Plus" limits the seconds are added
// to a setting: kind 9 with a stage time of 0.5 s runs 3.5 s, long enough for an unblocked stage
// to show itself.
constexpr TMrzsStepKindInfo kSteps[kMrzsStepKindCount] = {
    {"Срабатывание МТЗ-1", {0, -1, -1}, -1, -1, -1, T::TMSZ, 0, S::IBegin},
    {"Возврат МТЗ-1", {0, -1, -1}, -1, -1, -1, T::TMSZ, 0, S::IEnd},
    {"Срабатывание МТЗ-2", {2, -1, -1}, -1, -1, -1, T::TMSZ, 0, S::IBegin},
    {"Возврат МТЗ-2", {2, -1, -1}, -1, -1, -1, T::TMSZ, 0, S::IEnd},
    {"Срабатывание МТЗ-3", {36, -1, -1}, -1, -1, -1, T::TMSZ, 0, S::IBegin},
    {"Возврат МТЗ-3", {36, -1, -1}, -1, -1, -1, T::TMSZ, 0, S::IEnd},
    {"Временная характеристика МТЗ", {1, 3, 37}, -1, -1, -1, T::MaxTime, 0, S::IEnd},
    {"Ускорение МТЗ-2", {3, -1, -1}, -1, -1, 24, T::Fixed, 35, S::IEnd},
    {"Ускоренная МТЗ-2", {3, -1, -1}, -1, -1, -1, T::Fixed, 35, S::IEnd},
    {"Блокировка МТЗ-1", {1, -1, -1}, -1, -1, 5, T::Tust1Plus, 3, S::IEnd},
    {"Блокировка МТЗ-2", {3, -1, -1}, -1, -1, 6, T::TUst2Plus, 3, S::IEnd},
    {"", {-1, -1, -1}, -1, -1, -1, T::Fixed, 0, S::None},
    {"Срабатывание по 3I0", {16, -1, -1}, -1, -1, -1, T::T3I0, 0, S::IBegin},
    {"Возврат по 3I0", {16, -1, -1}, -1, -1, -1, T::T3I0, 0, S::IEnd},
    {"Срабатывание по 3U0", {14, -1, -1}, -1, -1, -1, T::T3U0, 0, S::UBegin},
    {"Возврат по 3U0", {14, -1, -1}, -1, -1, -1, T::T3U0, 0, S::UEnd},
    {"Срабатывание / возврат ЗЗ", {10, -1, -1}, -1, -1, -1, T::TPausePOrgan, 0, S::Sweep},
    {"Время срабатывания по 3I0", {17, -1, -1}, -1, -1, -1, T::Fixed, 35, S::IEnd},
    {"Время срабатывания по 3U0", {15, -1, -1}, -1, -1, -1, T::Fixed, 35, S::UEnd},
    {"Время срабатывания ЗЗ", {11, -1, -1}, -1, -1, -1, T::Fixed, 35, S::Directional},
    {"Блокировка ЗЗ", {10, -1, -1}, -1, -1, 13, T::Tust3I0Plus, 3, S::Directional},
    {"Время срабатывания АПВ от МТЗ-1", {-1, -1, -1}, 1, 8, -1, T::Reclose, 0, S::IEnd},
    {"Время срабатывания АПВ от МТЗ-2", {-1, -1, -1}, 3, 8, -1, T::Reclose, 0, S::IEnd},
    {"Время срабатывания АПВ от МТЗ-3", {-1, -1, -1}, 37, 8, -1, T::Reclose, 0, S::IEnd},
    {"Время срабатывания АПВ от АЧР", {-1, -1, -1}, 9, 8, 9, T::Reclose, 0, S::None},
    {"Срабатывание ПО ЗОП", {44, -1, -1}, -1, -1, -1, T::TI2, 0, S::IBegin},
    {"Время срабатывания ЗОП", {45, -1, -1}, -1, -1, -1, T::Fixed, 35, S::IEnd},
    {"Блокировка ЗОП", {44, -1, -1}, -1, -1, 43, T::TustZOPPlus, 3, S::IEnd},
    {"Срабатывание ПО УРОВ", {40, -1, -1}, -1, -1, 39, T::TIPRVV, 0, S::IBegin},
    {"Время срабатывания УРОВ 1 от МТЗ-1", {-1, -1, -1}, 40, 41, -1, T::Fixed, 35, S::IEnd},
    {"Время срабатывания УРОВ 1 от МТЗ-2", {-1, -1, -1}, 40, 41, -1, T::Fixed, 35, S::IEnd},
    {"Время срабатывания УРОВ 1 от МТЗ-3", {-1, -1, -1}, 40, 41, -1, T::Fixed, 35, S::IEnd},
    {"Время срабатывания УРОВ 1 от ДВ", {-1, -1, -1}, 40, 41, 39, T::Fixed, 35, S::IEnd},
    {"Время срабатывания УРОВ 2 от МТЗ-1", {-1, -1, -1}, 40, 42, -1, T::Fixed, 35, S::IEnd},
    {"Время срабатывания УРОВ 2 от МТЗ-2", {-1, -1, -1}, 40, 42, -1, T::Fixed, 35, S::IEnd},
    {"Время срабатывания УРОВ 2 от МТЗ-3", {-1, -1, -1}, 40, 42, -1, T::Fixed, 35, S::IEnd},
    {"Время срабатывания УРОВ 2 от ДВ", {-1, -1, -1}, 40, 42, 39, T::Fixed, 35, S::IEnd},
    {"Блокировка ускорения", {4, -1, -1}, -1, -1, 4, T::TUst2Plus, 3, S::IEnd},
    {"Блокировка АПВ", {38, -1, -1}, -1, -1, 38, T::Fixed, 8, S::IEnd},
};
// clang-format on

}  // namespace

const TMrzsVariantInfo& MrzsVariant(int variant) {
    return kVariants[variant == kMrzsVariant05L ? 1 : 0];
}

const TMrzsFunctionInfo* MrzsFunction(TMRZCFunction function) {
    // Both bounds are checked because -1 is in use as "no function" and must not reach the array.
    if (function < 0 || function >= kMrzsFunctionCount) return nullptr;
    return &kFunctions[function];
}

TMRZCFunction MrzsFunctionFromDeviceCode(uint16_t code) {
    // Code 0 has to be refused before the search: several entries carry 0 as "no code", and the
    // loop would return the first of them, function 6.
    if (code == 0) return -1;
    for (int f = 0; f < kMrzsFunctionCount; ++f)
        if (kFunctions[f].DeviceCode == code) return f;
    return -1;
}

// The result is a view of a static array, so nothing is copied and its size is the number of rows.
std::span<const int8_t> MrzsListFunctions(TMrzsList list, int variant) {
    const bool l = variant == kMrzsVariant05L;
    switch (list) {
        case TMrzsList::Input:
            // The arrays differ in length and so in type; the casts give both branches of the
            // conditional one common type.
            return l ? std::span<const int8_t>(kInput05L) : std::span<const int8_t>(kInput05M);
        case TMrzsList::Output:
        case TMrzsList::Led:
            return l ? std::span<const int8_t>(kOutput05L) : std::span<const int8_t>(kOutput05M);
        case TMrzsList::OFunc:
            // A defined function on the MRZS-05L takes its sources from the output list, so a
            // change to that list changes these rows as well.
            return l ? std::span<const int8_t>(kOutput05L) : std::span<const int8_t>(kOFunc05M);
        // The button and recorder lists are the same for both variants.
        case TMrzsList::Button:
            return kButtons;
        case TMrzsList::AnalogReg:
            return kAnalogReg;
        case TMrzsList::DiscretReg:
            return kDiscretReg;
    }
    // Reached only by a value outside the enumeration; the empty view makes both row lookups
    // answer -1.
    return {};
}

TMRZCFunction MrzsListRowFunction(TMrzsList list, int variant, int row) {
    const auto rows = MrzsListFunctions(list, variant);
    // The sign is tested before the cast, which would turn a negative row into a huge index. Input
    // row 2 is function 27 on the MRZS-05L and 6 on the MRZS-05M.
    if (row < 0 || static_cast<size_t>(row) >= rows.size()) return -1;
    return rows[static_cast<size_t>(row)];
}

int MrzsListFunctionRow(TMrzsList list, int variant, TMRZCFunction function) {
    const auto rows = MrzsListFunctions(list, variant);
    const auto it = std::find(rows.begin(), rows.end(), function);
    // The end test must come first, since the distance to end() is the list's size and would look
    // like a row. Function 22 is input row 7 on the MRZS-05M but row 6 on the MRZS-05L.
    return it == rows.end() || function < 0 ? -1 : static_cast<int>(it - rows.begin());
}

const TMrzsStepKindInfo* MrzsStepKind(TMRZCStepKind kind) {
    // Kind 11 is within the range and yields its empty entry, not nullptr, so a caller that must
    // skip it has to test for it.
    if (kind < 0 || kind >= kMrzsStepKindCount) return nullptr;
    return &kSteps[kind];
}

std::string MrzsFirmwareText(uint16_t version) {
    // The bytes are printed without padding: 0x0501 gives "5.1", 0x050A gives "5.10" and 0x0510
    // gives "5.16". Adding a leading zero would break the exact comparison with "5.1".
    return std::to_string(version >> 8) + "." + std::to_string(version & 0xFF);
}
