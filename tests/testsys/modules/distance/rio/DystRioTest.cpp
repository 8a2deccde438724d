// The RIO exchange of the distance object: the dialect of a file, the PROTECTIONDEVICE and
// TESTOBJECT imports of the settings and zones, the PROTECTIONDEVICE export, and an export read
// back giving the same settings; a value that is no number names the file and the line and
// leaves the object as it was.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/CodePage.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"
#include "testsys/modules/distance/ImpendansZona.h"
#include "testsys/modules/distance/ObjDyst.h"
#include "testsys/modules/distance/ParamDyst.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// The literals here are UTF-8 while the import takes the bytes of a file in code page 1251, hence
// the conversion. The name relay.rio is not opened; it is what an error message shows as the file.
bool Import(TObjDyst& o, const std::string& text, int32_t kind) {
    const std::string bytes = ToCp1251(text);
    return o.ImportRioText(bytes, kind, "relay.rio");
}

const char* const kDevice = R"(BEGIN PROTECTIONDEVICE
  DEVICE         Терминал линии 110
  SUBSTATION     ПС Северная
  FEEDER         ВЛ-110 Южная
  RATING         110.000, 1.000, 50.000
  MAX            120.000, 20.000
  ITEST          2.500
  TOL-T          0.050, 5.000
  TOL-Z          5.000, 0.100
  CURRGROUND     BUS
  LINEANGLE      78.000
  KL             0.700, -0.100
  KS             0.500, 0.000
  ZS             0.300, 3.000
  BEGIN ZONE
    NAME           Z1
    TIME1          0.020
    TIMEM          0.010
    BEGIN TRIPCHAR
      START          0.000, 0.000
      LINE           6.928, 4.000
      ARC            8.000, 30.000, 120.000, CCW
      CLOSE
    END TRIPCHAR
    BEGIN TRIPCHAR-EARTH
      START          -1.000, -1.000
      LINE           6.000, -1.000
      LINE           6.000, 7.000
      CLOSE
    END TRIPCHAR-EARTH
  END ZONE
  BEGIN ZONE-OVERREACH
    NAME           Z2
    TIMEM          0.400
    BEGIN TRIPCHAR
       CIRCLEP 5.000, 75.000, 5.000
    END TRIPCHAR
  END ZONE
END PROTECTIONDEVICE
)";

}  // namespace

// GetRioKind looks for the first BEGIN line with a block name it knows and passes over others such
// as DEVICE. Leading blanks are accepted, but a tab between BEGIN and the name is not. A file that
// cannot be read gives false, the same answer as a file without a known block.
TEST(DystRio, TheDialectIsTheFirstKnownBlock) {
    TempDir dir;
    struct Case {
        const char* text;
        bool known;
        int32_t kind;
    };
    for (const Case& c :
         {Case{"BEGIN DEVICE\nEND DEVICE\nBEGIN TESTOBJECT\n", true, 1},
          Case{"  BEGIN PROTECTIONDEVICE\n", true, 0}, Case{"BEGIN\tTESTOBJECT\n", false, 0},
          Case{"nothing here\n", false, 0}}) {
        WriteFileAtomic(dir.File("k.rio"), std::string(c.text));
        // Starts at -1, which is no dialect, so a call that left the value alone cannot pass for
        // kind 0.
        int32_t kind = -1;
        EXPECT_EQ(TObjDyst::GetRioKind(dir.File("k.rio"), kind), c.known) << c.text;
        if (c.known) EXPECT_EQ(kind, c.kind) << c.text;
    }
    int32_t kind = 0;
    EXPECT_FALSE(TObjDyst::GetRioKind(dir.File("none.rio"), kind));
    TObjDyst o;
    EXPECT_FALSE(o.LoadRioProtectionDevice(dir.File("none.rio")));
}

// Follows one file through the import: the head lines go to the configuration and the model, the
// zone blocks to the zone lists, where a characteristic of lines and arcs becomes a polyline and
// CIRCLEP an ellipse.
TEST(DystRio, AProtectionDeviceFileGivesSettingsAndPairedZones) {
    TObjDyst o;
    ASSERT_TRUE(Import(o, kDevice, kDystRioProtectionDevice));
    const TConfigGeneral& c = *o.Config;
    EXPECT_EQ(c.NameDevice, "Терминал линии 110");
    EXPECT_EQ(c.NameStation, "ПС Северная");
    EXPECT_EQ(c.NameFider, "ВЛ-110 Южная");
    // RATING gives the phase-to-phase voltage while the range holds the phase voltage: 110 / √3 is
    // about 63.5 V. The limit from MAX is taken over without this division, 120 stays 120.
    EXPECT_NEAR(c.RangeAC.URange.Default, 110 / std::sqrt(3.0), 1e-9);
    EXPECT_EQ(c.RangeAC.IRange.Default, 1);
    EXPECT_EQ(c.FreqNom, 50);
    EXPECT_EQ(c.RangeAC.URange.Max, 120);
    EXPECT_EQ(c.RangeAC.IRange.Max, 20);
    const TParamDyst& m = *o.Model;
    EXPECT_EQ(m.SetCurrent, 2.5);
    EXPECT_EQ(m.CTDirection, kCTToBusbars);
    EXPECT_EQ(m.LineAngle, 78);
    EXPECT_EQ(m.KL, (TComplex{0.7, -0.1}));
    EXPECT_EQ(m.KS, (TComplex{0.5, 0}));
    EXPECT_EQ(m.ZS, (TComplex{0.3, 3}));
    // The file gave kL: the loops are computed with it.
    EXPECT_EQ(m.EarthModel, kEarthModelKL);

    const TZonaData& z = o.Impedance->Zones;
    // The absolute time tolerance, the first field of TOL-T, serves both directions. In TOL-Z the
    // absolute value is the second field, so 0.1 and not 5 is expected for ZTolAbs.
    EXPECT_EQ(z.TTolPlus, 0.05);
    EXPECT_EQ(z.TTolMinus, 0.05);
    EXPECT_EQ(z.TTolRel, 5);
    EXPECT_EQ(z.ZTolAbs, 0.1);
    // The single Z1 block gives two polylines, since it has a phase and an earth characteristic.
    // The earth one gets the suffix -E, the single-phase loop and the time of TIME1 (0.02); the
    // phase one takes TIMEM (0.01).
    ASSERT_EQ(z.PolyLines.size(), 2u);
    EXPECT_EQ(z.PolyLines[0]->Name, "Z1");
    EXPECT_EQ(z.PolyLines[0]->FaultLoop, kFaultLoopPhaseToPhase);
    EXPECT_EQ(z.PolyLines[0]->TripTime, 0.01);
    EXPECT_EQ(z.PolyLines[1]->Name, "Z1-E");
    EXPECT_EQ(z.PolyLines[1]->FaultLoop, kFaultLoopSinglePhase);
    EXPECT_EQ(z.PolyLines[1]->TripTime, 0.02);
    // The arc from 30 to 120 degrees counter-clockwise passes 75 degrees.
    const auto& arc = std::get<TArcPoint>(z.PolyLines[0]->Elements[2]);
    EXPECT_NEAR(arc.X1, 8 * std::cos(75 * M_PI / 180), 1e-9);
    EXPECT_NEAR(arc.Y2, 8 * std::sin(120 * M_PI / 180), 1e-9);
    ASSERT_EQ(z.Ellipses.size(), 1u);
    // The block name ZONE-OVERREACH sets the zone type; the block is still closed by a plain END
    // ZONE.
    EXPECT_EQ(z.Ellipses[0]->ZoneType, kZoneExtended);
    // CIRCLEP has its centre 5 ohm from the origin at 75 degrees and a radius of 5, so the circle
    // passes through the origin: reach 5 + 5 = 10, offset 0.
    EXPECT_EQ(z.Ellipses[0]->Reach, 10);
    EXPECT_EQ(z.Ellipses[0]->Offset, 0);
    EXPECT_TRUE(o.RioLimits.Empty());  // nothing to say
}

// Values that are numbers but out of range do not stop the import. They are replaced, and
// RioLimits lists the line, the value in the file and the value used.
TEST(DystRio, ANegativeZoneTimeIsNoExpectedTimeAndIsSaid) {
    std::string text = kDevice;
    // The length 20 covers the keyword, its ten spaces and the number; the line break stays, so
    // the line numbers in the messages hold.
    text.replace(text.find("TIME1          0.020"), 20, "TIME1          -0.600");
    text.replace(text.find("ITEST          2.500"), 20, "ITEST          30");
    TObjDyst o;
    ASSERT_TRUE(Import(o, text, kDystRioProtectionDevice));
    const TZonaData& z = o.Impedance->Zones;
    ASSERT_EQ(z.PolyLines.size(), 2u);
    EXPECT_EQ(z.PolyLines[1]->Name, "Z1-E");
    // TIME1 belongs to the earth characteristic, so the replaced time is found in Z1-E and not in
    // Z1.
    EXPECT_EQ(z.PolyLines[1]->TripTime, 0);
    EXPECT_EQ(o.Model->SetCurrent, 2);  // beyond the test set
    EXPECT_EQ(o.RioLimits.Replaced, (std::vector<std::string>{"строка 7: ITEST, поле 1: 30 → 2",
                                                              "строка 17: TIME1 -0.600 → 0"}));
}

// With both kinds of earth data in one file the ratios win over KL. A file with neither ends with
// the ratio model too, whereas KL alone, as in the test above, selects the kL model.
TEST(DystRio, RatiosOfTheLineGiveTheirEarthModel) {
    TObjDyst o;
    ASSERT_TRUE(Import(o,
                       "BEGIN PROTECTIONDEVICE\nKL 0.5, 0\nRE/RL 0.8\nXE/XL 1.2\n"
                       "END PROTECTIONDEVICE\n",
                       kDystRioProtectionDevice));
    EXPECT_EQ(o.Model->EarthModel, kEarthModelRERL);
    EXPECT_EQ(o.Model->RERL, 0.8);
    EXPECT_EQ(o.Model->XEXL, 1.2);
    TObjDyst none;
    ASSERT_TRUE(
        Import(none, "BEGIN PROTECTIONDEVICE\nEND PROTECTIONDEVICE\n", kDystRioProtectionDevice));
    EXPECT_EQ(none.Model->EarthModel, kEarthModelRERL);
}

TEST(DystRio, ATestObjectFileGivesItsBlocks) {
    const char* const text =
        "BEGIN TESTOBJECT\n"
        "BEGIN DEVICE\n\tNAME\t\"Реле\"\n\tVNOM 100\nEND DEVICE\n"
        "BEGIN DISTANCE\n"
        "ACTIVE yes\nLINEANGLE 400\nPTCONN BUS\nCTSTARTPOINT BUS\nIMPPRIM TRUE\n"
        "KL 0.8, 10\nTCBTRIP 5000\nPERC52B 40\nKM 0.2, 20\n"
        "BEGIN ZONE\nLABEL \"Z1\"\nTYPE NONTRIPPING\nFAULTLOOP L1L2L3\nTRIPTIME 0.1\nINDEX 2.5\n"
        "ACTIVE TRUE\n"
        "BEGIN SHAPE\nLINE 0, 0, 0\nLINE 4, 0, 90\nLINE 4, 3, 180\nLINE 0, 3, 270\nEND SHAPE\n"
        "END ZONE\n"
        "BEGIN ZONE\nLABEL \"Z2\"\nFAULTLOOP LN\n"
        "BEGIN SHAPE\nARC 1, 1, 3, 0, 360, CCW\nEND SHAPE\nEND ZONE\n"
        "END DISTANCE\n"
        "BEGIN DEFAULTS\nTESTMODE CONSTVOLT\nITEST 1000\nVTEST 40\nTREF SOMEWHERE\n"
        "FAULTINCMODE ZERO\nZS 2, 400\nKSISKL yes\nEND DEFAULTS\n"
        "END TESTOBJECT\n";
    TObjDyst o;
    ASSERT_TRUE(Import(o, text, kDystRioTestObject));
    const TParamDyst& m = *o.Model;
    EXPECT_EQ(m.LineAngle, 75);  // outside -360..360
    EXPECT_EQ(m.CTDirection, kCTToBusbars);
    EXPECT_EQ(m.EarthModel, kEarthModelKL);
    // In this dialect KL is a magnitude and an angle: 0.8 at 10 degrees gives a real part of about
    // 0.788. The PROTECTIONDEVICE import above takes its two KL fields as real and imaginary part.
    EXPECT_NEAR(m.KL.Re, 0.8 * std::cos(10 * M_PI / 180), 1e-12);
    EXPECT_EQ(m.FixedKind, kFixedVoltage);
    EXPECT_EQ(m.SetCurrent, 2.0);  // 1000 A is beyond the test set
    EXPECT_EQ(m.SetVoltage, 40);
    // Of ZS 2, 400 just the angle is replaced, so the magnitude 2 remains: 2 * cos 75° is about
    // 0.518.
    EXPECT_NEAR(m.ZS.Re, 2 * std::cos(75 * M_PI / 180), 1e-12);
    const TDystRioSettings& s = o.Rio;
    EXPECT_TRUE(s.DistanceActive);
    EXPECT_EQ(s.PTConnection, "BUS");
    EXPECT_EQ(s.BreakerTripTime, 0.1);
    EXPECT_EQ(s.Perc52B, 40);
    EXPECT_EQ(s.MutualModel, kMutualKM);
    EXPECT_EQ(s.MutualMagnitude, 0.2);
    // SOMEWHERE is no known reference and falls back to FAULT, while the known word ZERO of the
    // next check is taken as it stands.
    EXPECT_EQ(s.TimeReference, "FAULT");
    EXPECT_EQ(s.FaultIncMode, "ZERO");
    EXPECT_TRUE(s.KSIsKL);
    EXPECT_TRUE(o.Impedance->ZonesPrimary);
    EXPECT_NEAR(o.Config->RangeAC.URange.Default, 100 / std::sqrt(3.0), 1e-9);

    const TZonaData& z = o.Impedance->Zones;
    ASSERT_EQ(z.PolyLines.size(), 1u);
    EXPECT_EQ(z.PolyLines[0]->Name, "Z1");
    EXPECT_EQ(z.PolyLines[0]->ZoneType, kZoneNonTripping);
    EXPECT_EQ(z.PolyLines[0]->FaultLoop, kFaultLoopThreePhase);
    // INDEX 2.5 becomes the whole number 2, and this is not listed among the replaced values
    // below.
    EXPECT_EQ(z.PolyLines[0]->Index, 2);
    // The LINE entries here hold a point and a direction, not an end point. The four sides run at
    // 0, 90, 180 and 270 degrees and enclose a rectangle of 4 by 3 ohm.
    EXPECT_EQ(z.PolyLines[0]->Elements.size(), 4u);
    // A shape of one arc is a circle; the zone values carry over to the next zone block.
    ASSERT_EQ(z.Ellipses.size(), 1u);
    EXPECT_EQ(z.Ellipses[0]->Name, "Z2");
    EXPECT_EQ(z.Ellipses[0]->FaultLoop, kFaultLoopSinglePhase);
    // Z2 has no ACTIVE line of its own; the TRUE comes from the block of Z1.
    EXPECT_TRUE(z.Ellipses[0]->Active);
    // The entries stand in the order of the file, and the field number appears for ZS, where one
    // value out of two was replaced.
    EXPECT_EQ(o.RioLimits.Replaced, (std::vector<std::string>{
                                        "строка 8: LINEANGLE 400 → 75",
                                        "строка 13: TCBTRIP 5000 → 0.1",
                                        "строка 40: ITEST 1000 → 2",
                                        "строка 42: TREF SOMEWHERE → FAULT",
                                        "строка 44: ZS, поле 2: 400 → 75",
                                    }));
}

TEST(DystRio, AValueThatIsNoNumberNamesTheLineAndChangesNothing) {
    ScriptedMessages messages;
    TObjDyst o;
    o.Model->SetCurrent = 1.5;
    const std::string text =
        "BEGIN PROTECTIONDEVICE\nDEVICE Новое\nITEST 3\nBEGIN ZONE\nNAME Z1\nTIMEM 0.1\n"
        "BEGIN TRIPCHAR\nSTART 0, 0\nLINE 1, 0\nCLOSE\nEND TRIPCHAR\nEND ZONE\n"
        "ZS 1;5, 2\nEND PROTECTIONDEVICE\n";
    EXPECT_FALSE(Import(o, text, kDystRioProtectionDevice));
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0], "Ошибка чтения данных с файла <relay.rio>!\nСтрока 13: ZS");
    // 1.5 is neither the 3 in the file nor the 2 used as a replacement, so it shows that the value
    // set before the import survived.
    EXPECT_EQ(o.Model->SetCurrent, 1.5);
    EXPECT_EQ(o.Config->NameDevice, "");
    EXPECT_TRUE(o.Impedance->Zones.PolyLines.empty());
}

// A bad number in a shape costs just its zone, unlike a bad number in a setting, which rejects the
// whole file. Both dialects are checked, with NaN and with 1e999, which is too large for a double.
TEST(DystRio, AShapeValueThatIsNoFiniteNumberDropsItsZoneAndTheRestIsRead) {
    struct Case {
        int32_t kind;
        std::string text;
        std::string replaced;
    };
    // Z1 is the broken zone and Z2 the good one in both texts. In the second, the MHOSHAPE block
    // stands after END ZONE and belongs to the zone just closed, which is why the message names
    // Z1.
    const std::vector<Case> cases = {
        {kDystRioProtectionDevice,
         "BEGIN PROTECTIONDEVICE\nBEGIN ZONE\nNAME Z1\nBEGIN TRIPCHAR\nSTART 0, 0\nLINE NaN, 0\n"
         "LINE 1, 1\nCLOSE\nEND TRIPCHAR\nEND ZONE\nBEGIN ZONE\nNAME Z2\nBEGIN TRIPCHAR\n"
         "CIRCLEP 5, 75, 5\nEND TRIPCHAR\nEND ZONE\nITEST 3\nEND PROTECTIONDEVICE\n",
         "строка 6: LINE NaN, 0 → зона Z1 отброшена"},
        {kDystRioTestObject,
         "BEGIN TESTOBJECT\nBEGIN DISTANCE\nBEGIN ZONE\nLABEL \"Z1\"\nEND ZONE\n"
         "BEGIN MHOSHAPE\nANGLE 75\nREACH 1e999\nEND MHOSHAPE\nBEGIN ZONE\nLABEL \"Z2\"\n"
         "END ZONE\nBEGIN MHOSHAPE\nANGLE 75\nREACH 10\nEND MHOSHAPE\nEND DISTANCE\n"
         "BEGIN DEFAULTS\nITEST 3\nEND DEFAULTS\nEND TESTOBJECT\n",
         "строка 8: REACH 1e999 → зона Z1 отброшена"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replaced);
        ScriptedMessages messages;
        TObjDyst o;
        ASSERT_TRUE(Import(o, c.text, c.kind));
        // The dropped zone is told through RioLimits, not through a message, because the import as
        // a whole succeeds.
        EXPECT_EQ(messages.Count(), 0u);
        const TZonaData& z = o.Impedance->Zones;
        EXPECT_TRUE(z.PolyLines.empty());
        ASSERT_EQ(z.Ellipses.size(), 1u);
        EXPECT_EQ(z.Ellipses[0]->Name, "Z2");
        EXPECT_EQ(o.Model->SetCurrent, 3);  // read after the dropped zone
        EXPECT_EQ(o.RioLimits.Replaced, std::vector<std::string>{c.replaced});
    }
}

TEST(DystRio, TheExportWritesTheProtectionDeviceLines) {
    TObjDyst o;
    o.Config->NameDevice = "ДЗ";
    // Stored as phase voltage; the export multiplies by √3 again, so RATING shows 100.000.
    o.Config->RangeAC.URange.Default = 100 / std::sqrt(3.0);
    o.Model->EarthModel = kEarthModelRERL;
    o.Model->RERL = 0.75;
    TZonaData& z = o.Impedance->Zones;
    auto zone = [&](const char* name, int32_t loop, double t) {
        auto p = std::make_unique<TZonaPolyLine>();
        p->Name = name;
        p->FaultLoop = loop;
        p->TripTime = t;
        // The arc starts at (5, 0), 5 ohm from the origin, but its middle and end lie at 6.5 ohm.
        // An ARC line describes a circle around the origin, so the export has to write a straight
        // line to the end point instead.
        p->Elements = {TLinePoint{0, 0}, TLinePoint{5, 0},
                       TArcPoint{6.5 * std::cos(0.5), 6.5 * std::sin(0.5), 0, 6.5}};
        z.PolyLines.push_back(std::move(p));
    };
    zone("Z1", kFaultLoopPhaseToPhase, 0);
    zone("Z2", kFaultLoopPhaseToPhase, 0.3);
    // The name ties this polyline to Z1 although Z2 stands between them: the export joins both
    // into one ZONE block, with 0.05 as TIME1 and the 0 of Z1 as TIMEM.
    zone("Z1-E", kFaultLoopSinglePhase, 0.05);
    auto circle = std::make_unique<TZonaEllipse>();
    circle->Name = "Z3";
    circle->FaultLoop = kFaultLoopPhaseToPhase;
    circle->Reach = 10;
    circle->Angle = 75;
    z.Ellipses.push_back(std::move(circle));
    const std::string text = o.RioProtectionDeviceText();
    // The fragments are matched to the character, with spaces and CRLF line ends. The ones that
    // span several lines also fix the order of the lines inside a zone block.
    for (const char* line :
         {"BEGIN PROTECTIONDEVICE\r\n", "  DEVICE         ДЗ\r\n",
          "  RATING         100.000, 1.000, 50.000\r\n", "  I>>            0.000\r\n",
          "  CURRGROUND     LINE\r\n", "  RE/RL          0.750\r\n", "  IMPCORR        FALSE\r\n",
          // Z1 with its earth characteristic, Z2 without one.
          "  BEGIN ZONE\r\n    NAME           Z1\r\n    TIME1          0.050\r\n"
          "    TIMEM          0.000\r\n    BEGIN TRIPCHAR\r\n      START          0.000, 0.000\r\n",
          "    NAME           Z2\r\n    TIME1           0.000\r\n    TIMEM          0.300\r\n",
          // The arc from 5 to 6.5 ohm from the origin is no arc around it.
          "      LINE           0.000, 6.500\r\n      CLOSE\r\n",
          // The circle of the other list is written though the polyline at index 0 was.
          "       CIRCLEP 5.000, 75.000, 5.000\r\n", "END PROTECTIONDEVICE\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // The search starts at the name of Z2, so the earth block of Z1 before it does not count.
    EXPECT_EQ(text.find("BEGIN TRIPCHAR-EARTH", text.find("NAME           Z2")), std::string::npos);
}

// Goes through real files in both directions, so the code page and the dialect detection take part
// as well.
TEST(DystRio, AnExportReadBackGivesTheSameSettings) {
    TempDir dir;
    TObjDyst o;
    ASSERT_TRUE(Import(o, kDevice, kDystRioProtectionDevice));
    ASSERT_TRUE(o.SaveRioProtectionDevice(dir.File("out.rio")));
    int32_t kind = -1;
    ASSERT_TRUE(TObjDyst::GetRioKind(dir.File("out.rio"), kind));
    EXPECT_EQ(kind, kDystRioProtectionDevice);
    TObjDyst back;
    ASSERT_TRUE(back.LoadRioProtectionDevice(dir.File("out.rio")));
    EXPECT_EQ(back.Config->NameDevice, o.Config->NameDevice);
    // The rating passes through √3 and three decimals, so it returns with a small rounding error.
    // The limits and settings compared exactly have values that three decimals hold in full.
    EXPECT_NEAR(back.Config->RangeAC.URange.Default, o.Config->RangeAC.URange.Default, 1e-3);
    EXPECT_EQ(back.Config->RangeAC.URange.Max, o.Config->RangeAC.URange.Max);
    const TParamDyst& a = *o.Model;
    const TParamDyst& b = *back.Model;
    EXPECT_EQ(b.SetCurrent, a.SetCurrent);
    EXPECT_EQ(b.CTDirection, a.CTDirection);
    EXPECT_EQ(b.LineAngle, a.LineAngle);
    EXPECT_EQ(b.EarthModel, a.EarthModel);
    EXPECT_EQ(b.KL, a.KL);
    EXPECT_EQ(b.KS, a.KS);
    EXPECT_EQ(b.ZS, a.ZS);
    const TZonaData& za = o.Impedance->Zones;
    const TZonaData& zb = back.Impedance->Zones;
    EXPECT_EQ(zb.TTolPlus, za.TTolPlus);
    EXPECT_EQ(zb.ZTolRel, za.ZTolRel);
    ASSERT_EQ(zb.PolyLines.size(), za.PolyLines.size());
    ASSERT_EQ(zb.Ellipses.size(), za.Ellipses.size());
    for (size_t k = 0; k < za.PolyLines.size(); ++k) {
        const TZonaPolyLine& p = *za.PolyLines[k];
        const TZonaPolyLine& q = *zb.PolyLines[k];
        EXPECT_EQ(q.Name, p.Name);
        EXPECT_EQ(q.FaultLoop, p.FaultLoop);
        EXPECT_EQ(q.TripTime, p.TripTime);
        ASSERT_EQ(q.Elements.size(), p.Elements.size());
        // The outlines are built on scratch polylines, since p and q are const and BuildOutline
        // fills Points. Comparing points rather than elements allows for the coordinates having
        // been rounded to three decimals.
        TZonaPolyLine pc, qc;
        pc.Elements = p.Elements;
        qc.Elements = q.Elements;
        pc.BuildOutline(1, 75);
        qc.BuildOutline(1, 75);
        ASSERT_EQ(pc.Points.size(), qc.Points.size());
        for (size_t i = 0; i < pc.Points.size(); ++i) {
            EXPECT_NEAR(pc.Points[i].X, qc.Points[i].X, 2e-3);
            EXPECT_NEAR(pc.Points[i].Y, qc.Points[i].Y, 2e-3);
        }
    }
    EXPECT_EQ(zb.Ellipses[0]->Reach, za.Ellipses[0]->Reach);
    EXPECT_EQ(zb.Ellipses[0]->Angle, za.Ellipses[0]->Angle);
    EXPECT_EQ(zb.Ellipses[0]->Offset, za.Ellipses[0]->Offset);
    EXPECT_EQ(zb.Ellipses[0]->ZoneType, za.Ellipses[0]->ZoneType);
}

// CIRCLEP can describe just a circle, so the export writes this ellipse as an outline and the
// import returns a polyline.
TEST(DystRio, AnEllipseThatIsNoCircleKeepsItsShape) {
    TObjDyst o;
    auto e = std::make_unique<TZonaEllipse>();
    e->Name = "Z4";
    e->FaultLoop = kFaultLoopPhaseToPhase;
    e->Reach = 12;
    e->Angle = 70;
    // A reach of 12 gives half axes of 6 ohm along the 70 degree line and 6 * 0.5 = 3 ohm across
    // it.
    e->WidthRatio = 0.5;
    o.Impedance->Zones.Ellipses.push_back(std::move(e));
    TObjDyst back;
    ASSERT_TRUE(Import(back, o.RioProtectionDeviceText(), kDystRioProtectionDevice));
    ASSERT_EQ(back.Impedance->Zones.PolyLines.size(), 1u);
    TZonaPolyLine& p = *back.Impedance->Zones.PolyLines[0];
    TZonaEllipse& source = *o.Impedance->Zones.Ellipses[0];
    // A point well inside the ellipse's narrow side and one outside it.
    const double a = 70 * M_PI / 180;
    // r leads to the centre of the ellipse, and the shifts go at right angles to its axis: 2.5 is
    // inside the half width of 3 and 3.5 outside. A circle of radius 6 would contain the 3.5 point
    // too, so that check tells the two shapes apart.
    const double r = 6, wide = 2.5;
    EXPECT_TRUE(p.ContainsPoint(1, 70, r * std::cos(a), r * std::sin(a)));
    EXPECT_FALSE(p.ContainsPoint(1, 70, r * std::cos(a) - 3.5 * std::sin(a),
                                 r * std::sin(a) + 3.5 * std::cos(a)));
    EXPECT_EQ(source.ContainsPoint(1, 70, r * std::cos(a) - wide * std::sin(a),
                                   r * std::sin(a) + wide * std::cos(a)),
              p.ContainsPoint(1, 70, r * std::cos(a) - wide * std::sin(a),
                              r * std::sin(a) + wide * std::cos(a)));
}
