// The DC ramp without a test set: one step of an output, the synthesis of a ramp, the ramp as a
// composite step, symmetric editing, the stream, the run result and the protocol page.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "testsys/regimes/RegimGeneratorDC.h"
#include "testsys/shell/link/TestSetPacking.h"
#include "testsys/shell/report/ReportLayout.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/settings/Settings.h"

namespace {

class RegimGeneratorDCTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = DefaultSettings();
        SetDefaultCalibration(Calibration);
        DeviceRangeTable = MakeDeviceRangeTable();
        for (TDiagramDirect* d : {static_cast<TDiagramDirect*>(ramp.StartDiagram.get()),
                                  static_cast<TDiagramDirect*>(ramp.EndDiagram.get()),
                                  static_cast<TDiagramDirect*>(ramp.CurrentDiagram.get())})
            d->SetMaxRange();
    }

    static void Set(TDiagramDirect& d, size_t i, double signedValue) {
        TVectorDirect* v = d.Vectors()[i];
        v->SetValue(signedValue);
        v->SetSign(signedValue < 0 ? -1 : 1);
    }

    TRegimGeneratorDC ramp;
};

}  // namespace

TEST(RampStep, StepsTowardsTheEndAndStopsThere) {
    struct Row {
        double start, end, from, speed, dt;
        bool simulate, reachedBefore;
        double to;  // signed result
        bool reached;
    };
    const Row rows[] = {
        {5, -5, 5, 2, 1, true, false, 3, false},    // falling
        {5, -5, 1, 2, 1, true, false, -1, false},   // through zero: the sign turns
        {5, -5, -4, 2, 1, true, false, -5, false},  // simulation never sets reached
        {5, -5, -4, 2, 1, false, false, -5, true},  // live: the end sets reached
        {0.5, -0.3, 0.5, 1, 1, false, false, -0.3, true},
        {-2, 3, -2, 1, 0.5, false, false, -1.5, false},  // rising
        {1, 1, 1, 1, 1, false, false, 1, true},          // start = end: reached at once
        {5, -5, 1, 2, 1, false, true, 1, true},          // live and reached: nothing moves
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.start << " -> " << r.end << " from " << r.from);
        double value = std::fabs(r.from);
        int sign = r.from < 0 ? -1 : 1;
        bool reached = r.reachedBefore;
        TRegimGeneratorDC::StepValue(r.start < 0 ? -1 : 1, r.end < 0 ? -1 : 1, std::fabs(r.start),
                                     std::fabs(r.end), r.speed, r.dt, r.simulate, value, sign,
                                     reached);
        EXPECT_NEAR(sign * value, r.to, 1e-12);
        EXPECT_EQ(reached, r.reached);
    }
}

TEST(RampSynthesis, SamplesRunToTheEndValueAndStayThere) {
    MasReal times, values;
    ASSERT_TRUE(
        TRegimGeneratorDC::SynthesizeRamp(1, -1, 5, 5, 2, 0, 7, 1, false, 0, times, values));
    EXPECT_EQ(values, (MasReal{5, 3, 1, -1, -3, -5, -5, -5}));
    EXPECT_EQ(times.size(), 8u);

    // A limit below the start value starts the ramp at the limit.
    TRegimGeneratorDC::SynthesizeRamp(1, 1, 10, 20, 1, 0, 3, 1, true, 4, times, values);
    EXPECT_EQ(values, (MasReal{4, 4, 4, 4}));

    // Start equal to end: a constant; no usable step: the one sample at the start.
    TRegimGeneratorDC::SynthesizeRamp(-1, -1, 2, 2, 1, 0, 2, 1, false, 0, times, values);
    EXPECT_EQ(values, (MasReal{-2, -2, -2}));
    TRegimGeneratorDC::SynthesizeRamp(1, 1, 2, 3, 1, 0, 2, 0, false, 0, times, values);
    EXPECT_EQ(times, (MasReal{0}));
    // An end before the start: nothing.
    TRegimGeneratorDC::SynthesizeRamp(1, 1, 2, 3, 1, 1, 0, 0.1, false, 0, times, values);
    EXPECT_TRUE(times.empty());
    // A ramp longer than the synthesis can hold is cut and says so.
    EXPECT_FALSE(TRegimGeneratorDC::SynthesizeRamp(1, 1, 0, 175, 0.01, 0, 17500, 0.001, false, 0,
                                                   times, values));
    EXPECT_EQ(times.size(), kMaxRampSamples);
}

TEST_F(RegimGeneratorDCTest, CompositeStepLastsForTheSlowestOutput) {
    Set(*ramp.StartDiagram, 0, 10);
    Set(*ramp.EndDiagram, 0, -10);  // 20 V at 4 V/s: 5 s
    Set(*ramp.StartDiagram, 3, 1);
    Set(*ramp.EndDiagram, 3, 3);  // 2 A at 1 A/s: 2 s
    ramp.dUdt = 4;
    ramp.dIdt = 1;
    double tEnd = 0;
    MasReal times;
    MatrReal samples;
    ASSERT_TRUE(ramp.CalcSamples(1, 0.5, 8, 2.5, tEnd, times, samples));
    EXPECT_DOUBLE_EQ(tEnd, 6);
    ASSERT_EQ(times.size(), 11u);
    ASSERT_EQ(samples.size(), 6u);
    EXPECT_EQ(samples[0], (MasReal{8, 6, 4, 2, 0, -2, -4, -6, -8, -8, -8}));  // limited at 8
    EXPECT_DOUBLE_EQ(samples[3][2], 2);
    EXPECT_DOUBLE_EQ(samples[3][10], 2.5);  // limited at 2.5

    Bytes data;
    PackDCRampSamples(samples, data);
    ASSERT_EQ(data.size(), 11 * 12u);
    const auto first = UnpackSample(CurrentOutputScaling(), data.data() + 12 * 10);
    EXPECT_NEAR(first[0], 8, 0.01);  // negated
    EXPECT_NEAR(first[3], -2.5, 0.002);
}

TEST_F(RegimGeneratorDCTest, ACompositeStepFromAndToTheSameValuesIsOneSample) {
    double tEnd = -1;
    MasReal times;
    MatrReal samples;
    ramp.CalcSamples(2, 0.001, 100, 10, tEnd, times, samples);
    EXPECT_DOUBLE_EQ(tEnd, 2);
    EXPECT_EQ(times, (MasReal{2}));
}

TEST_F(RegimGeneratorDCTest, SymmetricModeTiesEachGroupToTheEditedOutput) {
    TDiagramDirectGenerator& start = *ramp.StartDiagram;
    start.RampMode = rmdcSymmetric;
    Set(start, 1, -12);
    start.ApplyCoupling(start.Ub.get());
    EXPECT_DOUBLE_EQ(start.Ua->Signed(), -12);
    EXPECT_DOUBLE_EQ(start.Uc->Signed(), -12);
    EXPECT_DOUBLE_EQ(start.Ia->Signed(), 0);
    start.RampMode = rmdcIndependent;
    Set(start, 0, 4);
    start.ApplyCoupling(start.Ua.get());
    EXPECT_DOUBLE_EQ(start.Ub->Signed(), -12);
    ramp.CurrentDiagram->ApplyCoupling(ramp.CurrentDiagram->Ua.get());  // couples nothing

    Set(*ramp.EndDiagram, 0, 7);
    Set(*ramp.EndDiagram, 3, -2);
    ramp.MakeSymmetric(1);
    EXPECT_DOUBLE_EQ(start.Ub->Signed(), 4);
    EXPECT_DOUBLE_EQ(start.Uc->Signed(), 4);
    EXPECT_DOUBLE_EQ(ramp.EndDiagram->Uc->Signed(), 7);
    EXPECT_DOUBLE_EQ(ramp.EndDiagram->Ic->Signed(), -2);
    EXPECT_FALSE(ramp.EndDiagram->Updating);
}

TEST_F(RegimGeneratorDCTest, StreamRoundTripsAndRefusesUnusableSpeeds) {
    ramp.FileName = "Ramp DC";
    ramp.dUdt = 2.5;
    ramp.dIdt = 0.25;
    ramp.StartDiagram->RampMode = rmdcIndependent;
    Set(*ramp.StartDiagram, 2, -30);
    Set(*ramp.EndDiagram, 4, 6);
    ByteWriter w;
    ramp.Write(w);

    TRegimGeneratorDC back;
    ByteReader r(w.Data());
    back.Read(r);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(back.EndDiagram->RampMode, rmdcIndependent);  // the start's mode goes to both
    ByteWriter again;
    back.Write(again);
    EXPECT_EQ(again.Data(), w.Data());

    // Speeds of 0, below the minimum or not a number would make an endless ramp.
    Bytes bad = w.Data();
    const size_t speeds = 4 + ramp.FileName.size();
    const double zero = 0, nan = std::nan("");
    std::memcpy(&bad[speeds], &zero, 8);
    std::memcpy(&bad[speeds + 8], &nan, 8);
    ByteReader rb(bad);
    back.Read(rb);
    EXPECT_DOUBLE_EQ(back.dUdt, kMinRampSpeed);
    EXPECT_DOUBLE_EQ(back.dIdt, kMinRampSpeed);

    // A cut stream leaves the ramp as it was.
    Bytes cut = w.Data();
    cut.resize(cut.size() - 3);
    TRegimGeneratorDC untouched;
    untouched.dUdt = 9;
    ByteReader rc(cut);
    EXPECT_THROW(untouched.Read(rc), ReadError);
    EXPECT_DOUBLE_EQ(untouched.dUdt, 9);
    EXPECT_DOUBLE_EQ(untouched.StartDiagram->Uc->Value, 0);
}

TEST_F(RegimGeneratorDCTest, ResultRunsFromTheStartToWhereTheRunStopped) {
    Set(*ramp.StartDiagram, 0, 10);
    Set(*ramp.CurrentDiagram, 0, 7);  // the run stopped on the way
    ramp.dUdt = 1000;                 // 1 V per millisecond
    TConfigGeneral config;
    TDataResult result;
    ramp.FillResult(config, result, 0.01);
    ASSERT_EQ(result.Coords[0].size(), 11u);
    EXPECT_DOUBLE_EQ(result.Coords[0][0].Y, 10);
    EXPECT_DOUBLE_EQ(result.Coords[0][2].Y, 8);
    EXPECT_DOUBLE_EQ(result.Coords[0][10].Y, 7);
    EXPECT_DOUBLE_EQ(result.Coords[0][10].X, 0.01);
    EXPECT_DOUBLE_EQ(result.Coords[4][5].Y, 0);
    EXPECT_TRUE(result.Coords[6].empty());  // no effective values
}

TEST_F(RegimGeneratorDCTest, ProtocolPageShowsStartReachedAndSpeeds) {
    Set(*ramp.StartDiagram, 0, 10);
    Set(*ramp.CurrentDiagram, 5, -1.25);
    ramp.dUdt = 2;
    ramp.dIdt = 0.5;
    TConfigGeneral config;
    TReportPages pages;
    ramp.AddReport(nullptr, config, pages, "Модуль");
    ASSERT_EQ(pages.size(), 1u);
    const auto texts = PrepareReports({pages[0].get()}).Pages.at(0).Texts();
    for (const char* t : {"\"Изменение координат\"",
                          "Начальные координаты:", "Конечные координаты:", "Скорость:", "10.00 В",
                          "-1.250 А", "2.00 В/с", "0.50 А/с"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Комментарий:"), texts.end());
}
