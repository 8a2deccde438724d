// The fault model: defaults, the 236-byte stream, copying, primary/secondary scaling and its
// protocol page.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/EventLoop.h"
#include "testsys/modules/distance/FormReportModel.h"
#include "testsys/modules/distance/ParamDyst.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/link/DataModuleCom.h"

namespace {

// Copies the bytes out because not every double is aligned: those after the 4-byte fault type at
// 184 start at 188.
double F64At(const Bytes& b, size_t offset) {
    double v;
    std::memcpy(&v, b.data() + offset, 8);
    return v;
}

int32_t I32At(const Bytes& b, size_t offset) {
    int32_t v;
    std::memcpy(&v, b.data() + offset, 4);
    return v;
}

// A model with a distinct value in every field.
TParamDyst Distinct() {
    // With no two numbers alike, two fields swapped in Write, Read or Assign cannot cancel out
    // unnoticed. A new field needs its own value here.
    TParamDyst m;
    m.EA = 1.5;
    m.EAAngle = 2.5;
    m.ZS = {3.5, 4.5};
    m.KS = {5.5, 6.5};
    m.ZSForCurrent = {7.5, 8.5};
    m.EarthModel = kEarthModelRERL;
    // Reserved bytes count up from 0xA0 to 0xB3, so a shift or a change of order within the 20
    // bytes is visible.
    for (size_t i = 0; i < m.Reserved1.size(); ++i) m.Reserved1[i] = static_cast<uint8_t>(0xA0 + i);
    m.KL = {9.5, 10.5};
    m.RERL = 11.5;
    m.XEXL = 12.5;
    m.LineAngle = 13.5;
    m.CTDirection = kCTToBusbars;
    m.Reserved2 = 0x11223344;
    m.FixedKind = kFixedSourceZ;
    m.FixedPadding = 0x55667788;
    m.SetCurrent = 14.5;
    m.RealCurrent = 15.5;
    m.SetVoltage = 16.5;
    m.RealVoltage = 17.5;
    m.FixedZS = 18.5;
    m.FaultType = kFaultCN;
    m.ZTest = {19.5, 20.5};
    m.StepR = 21.5;
    m.StepX = 22.5;
    m.StepZ = 23.5;
    m.StepAngle = 24.5;
    return m;
}

Bytes Stream(const TParamDyst& m) {
    ByteWriter w;
    m.Write(w);
    return w.Take();
}

}  // namespace

TEST(ParamDyst, NewModelHasTheDefaults) {
    const TParamDyst m;
    EXPECT_EQ(m.EA, 57.74);
    EXPECT_EQ(m.EAAngle, 0);
    EXPECT_EQ(m.ZS, (TComplex{0, 0}));
    EXPECT_EQ(m.KS, (TComplex{1, 0}));
    EXPECT_EQ(m.EarthModel, kEarthModelKL);
    EXPECT_EQ(m.KL, (TComplex{0, 0}));
    EXPECT_EQ(m.RERL, 0);
    EXPECT_EQ(m.XEXL, 0);
    EXPECT_EQ(m.LineAngle, 75);
    EXPECT_EQ(m.CTDirection, kCTIntoLine);
    EXPECT_EQ(m.FixedKind, kFixedCurrent);
    EXPECT_EQ(m.SetCurrent, 2.0);
    EXPECT_EQ(m.FaultType, kFaultABC);
    EXPECT_EQ(m.StepR, 0.1);
    EXPECT_EQ(m.StepX, 0.1);
    EXPECT_EQ(m.StepZ, 0.1);
    EXPECT_EQ(m.StepAngle, 1.0);
    const Bytes b = Stream(m);
    // Offsets 68 to 87, 132 to 135 and 140 to 143 are the reserved and padding fields. They are
    // written as they stand, so they must start at zero for new models to give the same bytes each
    // time.
    for (size_t i = 68; i < 88; ++i) EXPECT_EQ(b[i], 0) << i;
    for (size_t i = 132; i < 136; ++i) EXPECT_EQ(b[i], 0) << i;
    for (size_t i = 140; i < 144; ++i) EXPECT_EQ(b[i], 0) << i;
}

// Constructing a model has a side effect: it sets the link's CTDirection back to 0. The model is
// not handed the link, so it must reach it through shared state. The link has to exist and hold 1
// before the model is created, or the test would prove nothing.
TEST(ParamDyst, CreationResetsTheLinksCTDirection) {
    VirtualEventLoop loop;
    TDataModuleCom link(&loop);
    link.CTDirection = 1;
    TParamDyst m;
    EXPECT_EQ(link.CTDirection, 0);
}

// Fixes the layout byte by byte. Integers at 64, 128, 132, 136, 140 and 184 and the 20 reserved
// bytes at 68 break up the runs of doubles. The last double starts at 228 and ends at 236, the
// stream size. Moving a field would make stored models unreadable.
TEST(ParamDyst, StreamPutsEveryFieldAtItsOffset) {
    const Bytes b = Stream(Distinct());
    ASSERT_EQ(b.size(), TParamDyst::kStreamSize);
    struct Field {
        size_t offset;
        double value;
    };
    const Field doubles[] = {{0, 1.5},    {8, 2.5},    {16, 3.5},   {24, 4.5},   {32, 5.5},
                             {40, 6.5},   {48, 7.5},   {56, 8.5},   {88, 9.5},   {96, 10.5},
                             {104, 11.5}, {112, 12.5}, {120, 13.5}, {144, 14.5}, {152, 15.5},
                             {160, 16.5}, {168, 17.5}, {176, 18.5}, {188, 19.5}, {196, 20.5},
                             {204, 21.5}, {212, 22.5}, {220, 23.5}, {228, 24.5}};
    for (const Field& f : doubles) EXPECT_EQ(F64At(b, f.offset), f.value) << f.offset;
    EXPECT_EQ(I32At(b, 64), kEarthModelRERL);
    EXPECT_EQ(b[68], 0xA0);
    // The last of the 20 reserved bytes: 68 + 19 = 87.
    EXPECT_EQ(b[87], 0xA0 + 19);
    EXPECT_EQ(I32At(b, 128), kCTToBusbars);
    EXPECT_EQ(I32At(b, 132), 0x11223344);
    EXPECT_EQ(I32At(b, 136), kFixedSourceZ);
    EXPECT_EQ(static_cast<uint32_t>(I32At(b, 140)), 0x55667788u);
    EXPECT_EQ(I32At(b, 184), kFaultCN);
}

TEST(ParamDyst, ReadGivesBackTheSameBytesReservedIncluded) {
    const Bytes written = Stream(Distinct());
    TParamDyst m;
    ByteReader r(written);
    m.Read(r);
    // A model is followed by other data in a record, so the reader must stop exactly behind it.
    EXPECT_EQ(r.Position(), TParamDyst::kStreamSize);
    EXPECT_EQ(Stream(m), written);

    TParamDyst copy;
    // Assign has to carry the reserved fields too; otherwise a copied model would be saved with
    // different bytes than its source.
    copy.Assign(m);
    EXPECT_EQ(Stream(copy), written);
}

TEST(ParamDyst, ShortStreamLeavesTheModelAsItWas) {
    const Bytes full = Stream(Distinct());
    const Bytes before = Stream(TParamDyst{});
    // Apart from the empty stream, each cut is one byte short of the end of a field: 63 in
    // ZSForCurrent, 135 in Reserved2, 183 in FixedZS and 235 in StepAngle. By then earlier fields
    // have been parsed, so they must not have been stored in the model yet.
    for (size_t cut : {size_t{0}, size_t{63}, size_t{135}, size_t{183}, size_t{235}}) {
        TParamDyst m;
        ByteReader r(full.data(), cut);
        EXPECT_THROW(m.Read(r), ReadError) << cut;
        EXPECT_EQ(Stream(m), before) << cut;
    }
}

// Bad numbers are replaced one by one and do not make the read fail. Zero is used even where the
// default differs: EA becomes 0, not 57.74.
TEST(ParamDyst, NumbersThatAreNotFiniteReadAsZero) {
    Bytes b = Stream(Distinct());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::memcpy(b.data() + 0, &nan, 8);    // EA
    std::memcpy(b.data() + 152, &inf, 8);  // RealCurrent
    std::memcpy(b.data() + 196, &nan, 8);  // X of the test point
    TParamDyst m;
    ByteReader r(b);
    m.Read(r);
    EXPECT_EQ(m.EA, 0);
    EXPECT_EQ(m.RealCurrent, 0);
    // Only the imaginary part at 196 was NaN; the real part beside it keeps 19.5.
    EXPECT_EQ(m.ZTest, (TComplex{19.5, 0}));
    EXPECT_EQ(m.SetCurrent, 14.5);
}

TEST(ParamDyst, FixedBlockIsOneRecord) {
    const TParamDyst m = Distinct();
    const TFixedParamBlock b = m.GetFixedBlock();
    ByteWriter w;
    b.Write(w);
    ASSERT_EQ(w.Size(), TFixedParamBlock::kSize);
    const Bytes whole = Stream(m);
    // The block is the same bytes as the model's stream from 136 up to the fault type at 184: two
    // integers and five doubles, 48 bytes. Both writers have to change together.
    EXPECT_TRUE(std::equal(w.Data().begin(), w.Data().end(), whole.begin() + 136));

    TParamDyst other;
    other.SetFixedBlock(b);
    EXPECT_EQ(other.GetFixedBlock(), b);
}

TEST(ParamDyst, PrimaryAndBackRestoresValuesAndKeepsSteps) {
    TConfigGeneral config;
    config.RangeAC.IRange.Default = 5.0;  // CT ratio 0.2 kA/A
    config.SetPrimaryMode(true);
    ASSERT_TRUE(config.Primary);
    const TParamDyst original = Distinct();
    TParamDyst m = original;

    // The switch multiplies because the configuration is already in primary mode; calling it twice
    // in the same mode would scale twice.
    m.SwitchPrimarySecondary(&config);
    EXPECT_DOUBLE_EQ(m.EA, original.EA * config.KU);
    EXPECT_DOUBLE_EQ(m.ZS.Im, original.ZS.Im * config.KZ);
    EXPECT_DOUBLE_EQ(m.SetCurrent, original.SetCurrent * config.KI);
    EXPECT_DOUBLE_EQ(m.RealVoltage, original.RealVoltage * config.KU);
    EXPECT_DOUBLE_EQ(m.FixedZS, original.FixedZS * config.KZ);
    EXPECT_DOUBLE_EQ(m.ZTest.Re, original.ZTest.Re * config.KZ);
    // Factors, angles, the derived source and the steps are not scaled.
    EXPECT_EQ(m.KS, original.KS);
    // KL, RERL and XEXL are ratios and have no primary or secondary form.
    EXPECT_EQ(m.KL, original.KL);
    EXPECT_EQ(m.RERL, original.RERL);
    EXPECT_EQ(m.EAAngle, original.EAAngle);
    EXPECT_EQ(m.LineAngle, original.LineAngle);
    EXPECT_EQ(m.ZSForCurrent, original.ZSForCurrent);
    EXPECT_EQ(m.StepZ, original.StepZ);

    config.SetPrimaryMode(false);
    // Now the same call divides by the factors. The results may differ in the last digits, while
    // the unscaled steps must match exactly.
    m.SwitchPrimarySecondary(&config);
    EXPECT_NEAR(m.EA, original.EA, 1e-12);
    EXPECT_NEAR(m.ZS.Re, original.ZS.Re, 1e-12);
    EXPECT_NEAR(m.RealCurrent, original.RealCurrent, 1e-12);
    EXPECT_NEAR(m.SetVoltage, original.SetVoltage, 1e-12);
    EXPECT_NEAR(m.ZTest.Im, original.ZTest.Im, 1e-12);
    EXPECT_EQ(m.StepR, original.StepR);

    // A value too large to scale stays finite.
    TParamDyst huge;
    // The largest double is about 1.797e308, so the product would overflow to infinity. The part
    // keeps its old value instead, since an infinite number would be read back from a file as
    // zero.
    huge.ZTest = {0, -1.7e308};
    config.SetPrimaryMode(true);
    huge.SwitchPrimarySecondary(&config);
    EXPECT_EQ(huge.ZTest.Im, -1.7e308);

    TParamDyst untouched = original;
    // Without a configuration there are no factors, and the call leaves the model alone.
    untouched.SwitchPrimarySecondary(nullptr);
    EXPECT_EQ(Stream(untouched), Stream(original));
}

TEST(ParamDyst, ReportShowsTheModel) {
    TConfigGeneral config;
    TParamDyst m;
    m.ZS = {1, 1};
    m.KL = {0.5, 0};
    m.LineAngle = 80;
    TReportPages pages;
    // AddReport appends its page to the list. A null comment pointer leaves the comment band
    // disabled.
    m.AddReport(config, "(Дистанционная)", pages, nullptr);
    ASSERT_EQ(pages.size(), 1u);
    auto* p = dynamic_cast<TFormReportModel*>(pages[0].get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->rlbNameRegim->Text, "\"Модель\"");
    EXPECT_EQ(p->rlbNameModul->Text, "(Дистанционная)");
    EXPECT_FALSE(p->rbandComent->Enabled);
    EXPECT_EQ(p->rbandBinarTrip, nullptr);
    EXPECT_TRUE(p->rbandDetail->NewPageAfter);
    ASSERT_TRUE(p->rimSchema->Picture);
    EXPECT_FALSE(p->rimSchema->Picture->Ops.empty());

    const TReportItem& s = *p->rtabSystem;
    EXPECT_EQ(s.Columns[TFormReportModel::colEA].Header, "EA, В");
    EXPECT_EQ(s.Cells[0][TFormReportModel::colRS], "   1.000");
    // ZS is shown both ways: 1 + j1 has the real part 1.000, the magnitude √2 = 1.414 and the
    // angle 45 degrees. Impedances and factors are padded to eight characters, angles are not, so
    // the spaces are part of the expected text.
    EXPECT_EQ(s.Cells[0][TFormReportModel::colZS], "   1.414");
    EXPECT_EQ(s.Cells[0][TFormReportModel::colZSAngle], "45.000");
    EXPECT_EQ(s.Cells[0][TFormReportModel::colEA], "57.74");
    EXPECT_EQ(s.Cells[0][TFormReportModel::colEAAngle], "0.00");
    EXPECT_EQ(s.Cells[0][TFormReportModel::colKS], "   1.000");
    EXPECT_EQ(s.Cells[0][TFormReportModel::colKSAngle], "0.000");
    const TReportItem& l = *p->rtabLine;
    EXPECT_EQ(l.Cells[0][TFormReportModel::colKLRe], "   0.500");
    EXPECT_EQ(l.Cells[0][TFormReportModel::colXEXL], "   0.000");
    EXPECT_EQ(p->rlbTypModel->Text, "Модель KL");
    EXPECT_EQ(p->rlbAngleLine->Text, "80.00°");
    EXPECT_EQ(p->rlbDirectTA->Text, "В линию");
    // Laid out on paper: one sheet with the captions and values.
    const TPreparedReport prepared = PrepareReports({p});
    // Layout is checked apart from the page object, since a label can hold the right text and
    // still not reach the paper.
    ASSERT_EQ(prepared.Pages.size(), 1u);
    const std::vector<std::string> texts = prepared.Pages[0].Texts();
    for (const char* t :
         {"\"Модель\"", "Рассчетная схема:", "Система:", "Линия:", "Тип модели:", "Модель KL",
          "Угол линии:", "80.00°", "Направление трансформаторов тока:", "EA, В", "   1.414"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;

    config.SetPrimaryMode(true);
    m.EarthModel = kEarthModelRERL;
    m.CTDirection = kCTToBusbars;
    const std::vector<std::string> comment{"строка"};
    // The second page goes into the same list, so it is found at index 1. Primary mode changes the
    // unit in the header to kV, and the comment lines turn the comment band on.
    m.AddReport(config, "", pages, &comment);
    auto* q = dynamic_cast<TFormReportModel*>(pages[1].get());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->rtabSystem->Columns[TFormReportModel::colEA].Header, "EA, кВ");
    EXPECT_TRUE(q->rbandComent->Enabled);
    EXPECT_EQ(q->rmComent->Lines, comment);
    EXPECT_EQ(q->rlbTypModel->Text, "Модель RE/RL");
    EXPECT_EQ(q->rlbDirectTA->Text, "К шинам");
}
