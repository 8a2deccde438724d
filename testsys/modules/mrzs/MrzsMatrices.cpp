/*
 * Turns a cell of a ranking matrix into one flag of a TObjMRZC and decides whether that flag may
 * be switched. The column selects a flag list inside the object and the row is the index into that
 * list; the same row is translated to a signal function for headings and the availability test. A
 * matrix that the variant does not show has zero rows and columns, so lookups in it end in
 * nullptr, -1 or false. A toggle passes bounds, availability and column limit, in that order,
 * before it sets anything.
 */
#include "testsys/modules/mrzs/MrzsMatrices.h"

#include <algorithm>

#include "testsys/modules/mrzs/ObjMRZC.h"

namespace {

using M = TMrzsMatrix;

bool L(int variant) {
    return variant == kMrzsVariant05L;
}

// Both source-list matrices rank the same function list; they differ in their columns.
TMrzsList ListOf(TMrzsMatrix m) {
    switch (m) {
        case M::Inputs:
            return TMrzsList::Input;
        case M::Relays:
            return TMrzsList::Output;
        case M::Leds:
            return TMrzsList::Led;
        case M::OFunc05M:
        case M::OFunc05L:
            return TMrzsList::OFunc;
        case M::Buttons:
            return TMrzsList::Button;
        case M::AnalogReg:
            return TMrzsList::AnalogReg;
        case M::DiscretReg:
            return TMrzsList::DiscretReg;
    }
    return TMrzsList::Input;
}

/// Whether the variant shows the matrix at all.
bool Has(TMrzsMatrix m, int variant) {
    switch (m) {
        case M::OFunc05M:
            return !L(variant);
        case M::OFunc05L:
        case M::Buttons:
        case M::AnalogReg:
        case M::DiscretReg:
            return L(variant);
        default:
            return true;
    }
}

}  // namespace

const char* MrzsMatrixName(TMrzsMatrix m) {
    static constexpr const char* kNames[kMrzsMatrixCount] = {
        "sgBinarInFunc", "sgReleOutFunc", "sgLampIndicatorFunc", "sgOFunc",
        "sgSourceOFunc", "sgFButtons",    "sgFuncAnalogRegistr", "sgFuncDiscretRegistr"};
    // The enumerator value is the index, so the names must stay in the order of TMrzsMatrix.
    return kNames[static_cast<int>(m)];
}

int MrzsMatrixRows(TMrzsMatrix m, int variant) {
    if (!Has(m, variant)) return 0;
    return static_cast<int>(MrzsListFunctions(ListOf(m), variant).size());
}

int MrzsMatrixColumns(TMrzsMatrix m, int variant) {
    if (!Has(m, variant)) return 0;
    switch (m) {
        case M::Inputs:
            return MRZSInputCount(variant);
        case M::Relays:
            return MRZSRelayCount(variant);
        case M::Leds:
            return MRZSLedCount(variant);
        case M::OFunc05L:
            // Three source lists per defined function: five functions give columns 0 to 14.
            return 3 * MRZSDefinedFunctionCount(variant);
        case M::Buttons:
            return MRZSButtonCount(variant);
        default:
            // Reached by the single-column matrices: the one source list and the two recorders.
            return 1;
    }
}

std::string MrzsMatrixColumnHeading(TMrzsMatrix m, int column) {
    const std::string n = std::to_string(column + 1);
    switch (m) {
        case M::Inputs:
            return "ДВ 0" + n;
        case M::Relays:
            return "Р 0" + n;
        case M::Leds:
            return "СД 0" + n;
        case M::Buttons:
            return "Ф " + n;
        default:
            return "";
    }
}

int MrzsMatrixRowFunction(TMrzsMatrix m, int variant, int row) {
    if (row < 0 || row >= MrzsMatrixRows(m, variant)) return -1;
    return MrzsListRowFunction(ListOf(m), variant, row);
}

std::string MrzsMatrixRowHeading(TMrzsMatrix m, int variant, int row) {
    std::string name;
    TObjMRZC::GetFunctionName(MrzsMatrixRowFunction(m, variant, row), name);
    return name;
}

int MrzsMatrixLimit(TMrzsMatrix m, int variant) {
    // Tested before the variant, because the recorders keep their limit on both variants.
    if (m == M::AnalogReg || m == M::DiscretReg) return 32;
    if (!L(variant)) return 0;
    switch (m) {
        case M::Inputs:
        case M::Leds:
        case M::Buttons:
            return 8;
        case M::Relays:
        case M::OFunc05L:
            return 16;
        default:
            return 0;
    }
}

TMrzsFlags* MrzsMatrixColumn(TObjMRZC& o, TMrzsMatrix m, int c) {
    // The column count is 0 for a matrix the variant lacks, so this test also keeps such a matrix
    // from reaching the object.
    if (c < 0 || c >= MrzsMatrixColumns(m, o.Variant)) return nullptr;
    const size_t k = size_t(c);
    switch (m) {
        case M::Inputs:
            return &o.ReleIn[k].Functions;
        case M::Relays:
            return &o.ReleOut[k].Functions;
        case M::Leds:
            return &o.LampIndicate[k].Functions;
        case M::OFunc05M:
            // The same storage as column 0 of the OFunc05L matrix.
            return &o.OFunc[0].Sources[0];
        case M::OFunc05L:
            // Column 7, for example, is 7 / 3 = 2 and 7 % 3 = 1: the second source list of the
            // third defined function.
            return &o.OFunc[k / 3].Sources[k % 3];
        case M::Buttons:
            return &o.FButtons[k].Functions;
        case M::AnalogReg:
            return &o.AnalogRegistrator.Starts;
        case M::DiscretReg:
            return &o.DiscretRegistrator.Starts;
    }
    return nullptr;
}

bool MrzsMatrixCell(const TObjMRZC& o, TMrzsMatrix m, int row, int column) {
    // The const_cast only lets the lookup be shared; the result is held as a pointer to const and
    // nothing is written through it.
    const TMrzsFlags* f = MrzsMatrixColumn(const_cast<TObjMRZC&>(o), m, column);
    // A flag list may be shorter than the matrix; rows past its end read as not set.
    return f && row >= 0 && size_t(row) < f->size() && (*f)[size_t(row)];
}

bool MrzsMatrixCellAvailable(const TObjMRZC& o, TMrzsMatrix m, int row, int column) {
    if (!o.IsFunctionEnabled(MrzsMatrixRowFunction(m, o.Variant, row))) return false;
    // A defined function is no source of its own (its first five rows are "ОФ 1".."ОФ 5").
    if (m == M::OFunc05L && row < MRZSDefinedFunctionCount(o.Variant) && column / 3 == row)
        return false;
    return true;
}

bool MrzsToggleMatrixCell(TObjMRZC& o, TMrzsMatrix m, int row, int column) {
    TMrzsFlags* f = MrzsMatrixColumn(o, m, column);
    if (!f || row < 0 || row >= MrzsMatrixRows(m, o.Variant)) return false;
    // The list has to grow before the element is taken, since a resize may move the storage. The
    // toggle relies on element access yielding a proxy, as std::vector<bool> does; with plain
    // elements, auto would copy and the write would not reach the list.
    if (size_t(row) >= f->size()) f->resize(size_t(MrzsMatrixRows(m, o.Variant)), false);
    auto cell = (*f)[size_t(row)];
    if (cell) {  // clearing is always allowed
        cell = false;
        return true;
    }
    // The MRZS-05M's source list of the defined function has no availability test.
    if (m != M::OFunc05M && !MrzsMatrixCellAvailable(o, m, row, column)) return false;
    const int limit = MrzsMatrixLimit(m, o.Variant);
    // The cell itself is still clear here and is not counted. With a limit of 8, the eighth
    // function is accepted and the ninth refused.
    if (limit > 0 && std::count(f->begin(), f->end(), true) >= limit) return false;
    cell = true;
    return true;
}
