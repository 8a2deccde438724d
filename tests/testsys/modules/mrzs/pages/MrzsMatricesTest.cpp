// The ranking matrices without the window: availability, the per-column limits of the
// MRZS-05L, clearing always allowed, the defined function that is no source of itself.

#include <gtest/gtest.h>

#include "testsys/modules/mrzs/MrzsMatrices.h"
#include "testsys/modules/mrzs/ObjMRZC.h"

TEST(MrzsMatrices, ShapesAndHeadings) {
    EXPECT_EQ(MrzsMatrixRows(TMrzsMatrix::Inputs, kMrzsVariant05M), 9);
    EXPECT_EQ(MrzsMatrixColumns(TMrzsMatrix::Inputs, kMrzsVariant05M), 8);
    EXPECT_EQ(MrzsMatrixRows(TMrzsMatrix::Relays, kMrzsVariant05L), 37);
    EXPECT_EQ(MrzsMatrixColumns(TMrzsMatrix::OFunc05L, kMrzsVariant05L), 15);
    EXPECT_EQ(MrzsMatrixColumns(TMrzsMatrix::OFunc05L, kMrzsVariant05M), 0);
    EXPECT_EQ(MrzsMatrixRows(TMrzsMatrix::AnalogReg, kMrzsVariant05L), 36);
    EXPECT_EQ(MrzsMatrixColumnHeading(TMrzsMatrix::Inputs, 0), "ДВ 01");
    EXPECT_EQ(MrzsMatrixColumnHeading(TMrzsMatrix::Relays, 5), "Р 06");
    EXPECT_EQ(MrzsMatrixColumnHeading(TMrzsMatrix::Buttons, 2), "Ф 3");
    EXPECT_EQ(MrzsMatrixRowHeading(TMrzsMatrix::Relays, kMrzsVariant05L, 0), "ОФ 1");
}

TEST(MrzsMatrices, AColumnOfTheMrzs05LRefusesAFunctionBeyondItsLimit) {
    TObjMRZC o(kMrzsVariant05L);
    o.EnabledMSZ = o.APV = o.ACHR_CHAPV = o.PRVV = o.ZOP = o.NZZ = true;
    int set = 0;
    for (int row = 0; row < 17 && set < 8; ++row)
        if (MrzsToggleMatrixCell(o, TMrzsMatrix::Inputs, row, 0)) ++set;
    ASSERT_EQ(o.CountInputFunctions(0), 8);
    EXPECT_FALSE(MrzsToggleMatrixCell(o, TMrzsMatrix::Inputs, 16, 0));  // a ninth
    EXPECT_TRUE(MrzsToggleMatrixCell(o, TMrzsMatrix::Inputs, 0, 0));    // clearing one
    EXPECT_TRUE(MrzsToggleMatrixCell(o, TMrzsMatrix::Inputs, 16, 0));   // then the ninth
    // The MRZS-05M has no limit on its relay outputs.
    TObjMRZC m(kMrzsVariant05M);
    m.EnabledMSZ = m.APV = m.NZZ = m.ACHR_CHAPV = true;
    for (int row = 0; row < 25; ++row)
        EXPECT_TRUE(MrzsToggleMatrixCell(m, TMrzsMatrix::Relays, row, 0));
    EXPECT_EQ(m.CountOutputFunctions(0), 25);
}

TEST(MrzsMatrices, UnavailableRowsCanBeClearedButNotSet) {
    TObjMRZC o(kMrzsVariant05M);
    o.EnabledMSZ = true;
    ASSERT_TRUE(MrzsToggleMatrixCell(o, TMrzsMatrix::Relays, 1, 2));  // "Сраб. МТЗ 1"
    o.EnabledMSZ = false;
    EXPECT_FALSE(MrzsMatrixCellAvailable(o, TMrzsMatrix::Relays, 1, 2));
    EXPECT_TRUE(MrzsMatrixCell(o, TMrzsMatrix::Relays, 1, 2));  // switching off clears nothing
    EXPECT_TRUE(MrzsToggleMatrixCell(o, TMrzsMatrix::Relays, 1, 2));
    EXPECT_FALSE(MrzsToggleMatrixCell(o, TMrzsMatrix::Relays, 1, 2));
    EXPECT_TRUE(MrzsMatrixCellAvailable(o, TMrzsMatrix::Relays, 7, 2));  // "Аварийное откл."
    // The MRZS-05M's source list takes any row.
    EXPECT_TRUE(MrzsToggleMatrixCell(o, TMrzsMatrix::OFunc05M, 0, 0));
    // Outside the data cells nothing happens.
    EXPECT_FALSE(MrzsToggleMatrixCell(o, TMrzsMatrix::Relays, -1, 0));
    EXPECT_FALSE(MrzsToggleMatrixCell(o, TMrzsMatrix::Relays, 0, 7));
}

TEST(MrzsMatrices, ADefinedFunctionIsNoSourceOfItself) {
    TObjMRZC o(kMrzsVariant05L);
    // Row "ОФ 2" (1) under the columns of "ОФ 2" (3..5) is silver; under "ОФ 1" it is not.
    for (int c = 3; c < 6; ++c) {
        EXPECT_FALSE(MrzsMatrixCellAvailable(o, TMrzsMatrix::OFunc05L, 1, c));
        EXPECT_FALSE(MrzsToggleMatrixCell(o, TMrzsMatrix::OFunc05L, 1, c));
    }
    EXPECT_TRUE(MrzsToggleMatrixCell(o, TMrzsMatrix::OFunc05L, 1, 0));
    EXPECT_TRUE(o.OFunc[0].Sources[0][1]);
    EXPECT_TRUE(MrzsToggleMatrixCell(o, TMrzsMatrix::OFunc05L, 2, 4));  // ОФ 2's second list
    EXPECT_TRUE(o.OFunc[1].Sources[1][2]);
}
