// The sample and output packers: codes, byte order, limits, coefficients and the way back.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphlib/core/NumericUtils.h"
#include "platform/EventLoop.h"
#include "tests/support/ScopedValue.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/link/TestSetPacking.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// Packs known outputs and reads the raw bytes back, so each expectation checks the wire format and
// not just a round trip. Samples are six signed 16-bit codes written at a moving byte position;
// phasor blocks are a flag byte followed by eight bytes per output. CodeAt and ChannelOf decode
// these independently of the library's UnpackSample and DecodeACOutputBlock, which are tested
// against the same bytes. Outputs run Ua, Ub, Uc, Ia, Ib, Ic, so indexes below 3 are voltages and
// the rest currents. Calibration and the link's CT direction are state outside the packers that
// CurrentOutputScaling picks up.
int16_t CodeAt(const Bytes& d, size_t k) {
    return static_cast<int16_t>(d[2 * k] | (d[2 * k + 1] << 8));
}

// The amplitudes of sines of 125 and 25 effective, which give code 32767. One code is therefore
// about 0.0054 on a voltage and 0.00108 on a current, and the tolerances below follow from these
// steps.
const double kPeakU = 125 * std::sqrt(2.0);
const double kPeakI = 25 * std::sqrt(2.0);

}  // namespace

// Each row drives one output and leaves the other five at 0. Codes are rounded to the nearest, so
// 1.0 on a voltage is 185.36 and gives 185, while 1.0 on a current is 926.79 and gives 927. Values
// beyond the peak stop at 32767 or -32767, so -32768 does not appear, and NaN becomes 0.
TEST(PackSample, CodesOfTheSixOutputs) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double value;
        int channel;
        int16_t code;
    } rows[] = {
        {0, 0, 0},          {kPeakU, 0, 32767}, {-kPeakU, 1, -32767}, {1000, 2, 32767},
        {-1000, 2, -32767}, {kPeakI, 3, 32767}, {-kPeakI, 5, -32767}, {1.0, 3, 927},
        {1.0, 0, 185},      {175, 0, 32438},    {12.5, 4, 11585},     {nan, 1, 0},
    };
    for (const auto& r : rows) {
        double v[6] = {};
        v[r.channel] = r.value;
        Bytes data;
        int pos = 0;
        // The vector starts empty and the position at 0; the packer makes the room itself and
        // moves the position on by the twelve bytes of one sample.
        PackSample(TOutputScaling{}, data, pos, v[0], v[1], v[2], v[3], v[4], v[5]);
        ASSERT_EQ(data.size(), 12u);
        EXPECT_EQ(pos, 12);
        EXPECT_EQ(CodeAt(data, r.channel), r.code) << r.value << " on " << r.channel;
    }
}

TEST(PackSample, LittleEndianAtThePositionAndGrowsShortData) {
    Bytes data(12, 0xEE);
    int pos = 12;
    // The position counts bytes, not samples. Output k lands at 12 + 2 * k, so the last current, k
    // = 5, fills bytes 22 and 23.
    PackSample(TOutputScaling{}, data, pos, kPeakU, 0, 0, 0, 0, -kPeakI);
    ASSERT_EQ(data.size(), 24u);
    EXPECT_EQ(pos, 24);
    EXPECT_EQ(data[11], 0xEE);  // the sample before stays
    EXPECT_EQ(data[12], 0xFF);  // 32767 = FF 7F
    EXPECT_EQ(data[13], 0x7F);
    EXPECT_EQ(data[22], 0x01);  // -32767 = 01 80
    EXPECT_EQ(data[23], 0x80);
}

TEST(PackSample, NeverProducesTheEndMarkerFrame) {
    // Six codes of -1 would be twelve FF bytes.
    const double u = -1.0 / TOutputScaling{}.DacFactorUPeak;
    const double i = -1.0 / TOutputScaling{}.DacFactorIPeak;
    Bytes data;
    int pos = 0;
    PackSample(TOutputScaling{}, data, pos, u, u, u, i, i, i);
    EXPECT_NE(data, Bytes(12, 0xFF));
    // The packer breaks the pattern by sending 0 for the first output only, which costs that
    // output one code step; the second still carries its -1.
    EXPECT_EQ(CodeAt(data, 0), 0);
    EXPECT_EQ(CodeAt(data, 1), -1);
}

TEST(PackSample, CalibrationCoefficientsScaleAndComeOutAgain) {
    TOutputScaling s;
    // KD multiplies before the conversion: 100 * 1.01 is sent as 101, and 10 * 0.98 as 9.8.
    // UnpackSample must divide by the same KD, or the first output would come back as 101.
    s.KD = {1.01, 1, 1, 0.98, 1, 1};
    Bytes data;
    int pos = 0;
    PackSample(s, data, pos, 100, -50, 0, 10, -5, 0.001);
    EXPECT_EQ(CodeAt(data, 0), static_cast<int16_t>(std::lround(101 * s.DacFactorUPeak)));
    EXPECT_EQ(CodeAt(data, 3), static_cast<int16_t>(std::lround(9.8 * s.DacFactorIPeak)));
    const auto back = UnpackSample(s, data.data());
    const double expected[6] = {100, -50, 0, 10, -5, 0.001};
    // Rounding loses at most half a code, about 0.0027 on a voltage. The 0.001 on the last current
    // is 0.93 of a code, so it is sent as 1 and comes back as 0.00108.
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(back[k], expected[k], 0.006) << k;
}

namespace {

// One output as it stands in a block: the magnitude is unsigned and scaled to 65536 at 125 or 25,
// the angle is signed in hundredths of a degree, and the frequency is in thousandths of a hertz.
struct ACChannelBytes {
    uint16_t magnitude;
    int16_t angle;
    uint32_t frequency;
};

// The 1 skips the flag byte, so output 5 takes bytes 41 to 48. The frequency bytes are widened
// before the shift because a top byte of 0x80 or more would not fit a signed int shifted by 24.
ACChannelBytes ChannelOf(const Bytes& b, int k) {
    const uint8_t* p = b.data() + 1 + 8 * k;
    return {
        static_cast<uint16_t>(p[0] | (p[1] << 8)), static_cast<int16_t>(p[2] | (p[3] << 8)),
        uint32_t(p[4]) | (uint32_t(p[5]) << 8) | (uint32_t(p[6]) << 16) | (uint32_t(p[7]) << 24)};
}

// A symmetrical three-phase set with the currents 30 degrees behind their voltages and one
// frequency for all outputs.
TOutputPhasors Balanced(double u, double i, double f) {
    TOutputPhasors p;
    p.Magnitude = {u, u, u, i, i, i};
    p.Angle = {0, -120, 120, -30, -150, 90};
    p.Frequency.fill(f);
    return p;
}

}  // namespace

TEST(PackVectorOutput, FirstOutputCarriesMagnitudesAbsoluteAnglesAndFrequencies) {
    Bytes data;
    // 200 would scale to 104858, which does not fit 16 bits, so it must stop at 65535 instead of
    // wrapping. The angle 240 - 360 is the -120 the set had already, sent as -12000.
    auto p = Balanced(57.735, 5, 50);
    p.Magnitude[2] = 200;  // above the limit
    p.Angle[1] = 240;      // brought into (-180, 180]
    p.Frequency[1] = 60;   // ignored without a frequency per output
    PackVectorOutput(TOutputScaling{}, false, 0, p, {}, data);
    ASSERT_EQ(data.size(), ACOutputBlockSize);
    EXPECT_EQ(data[0], 0);
    EXPECT_EQ(ChannelOf(data, 0).magnitude, 30270);  // 57.735 * 65536 / 125
    EXPECT_EQ(ChannelOf(data, 2).magnitude, 65535);
    EXPECT_EQ(ChannelOf(data, 3).magnitude, 13107);  // 5 * 65536 / 25
    EXPECT_EQ(ChannelOf(data, 1).angle, -12000);
    EXPECT_EQ(ChannelOf(data, 3).angle, -3000);
    EXPECT_EQ(ChannelOf(data, 1).frequency, 50000u);

    p.Frequency[1] = 60;
    // The same phasors with a frequency per output: the flag byte tells the receiver so, and
    // output 1 now keeps its own 60.
    PackVectorOutput(TOutputScaling{}, true, 0, p, {}, data);
    EXPECT_EQ(data[0], OutputFlagPerPhaseFrequency);
    EXPECT_EQ(ChannelOf(data, 1).frequency, 60000u);
    EXPECT_EQ(ChannelOf(data, 0).frequency, 50000u);
}

// The references point at the angles the outputs currently run at. The packer subtracts them from
// the new angles when the block is a change, then writes the new angles back, so one set of
// references must serve successive blocks in the order they are sent.
TEST(PackVectorOutput, ChangeCarriesPhaseStepsAndUpdatesTheRunningAngles) {
    std::array<double, 6> running{};
    std::array<double*, 6> refs{};
    for (int k = 0; k < 6; ++k) refs[k] = &running[k];
    Bytes data;
    auto p = Balanced(57.735, 1, 50);
    // The first block must come before the change: it fills the running angles from which the next
    // block's steps are counted.
    PackVectorOutput(TOutputScaling{}, false, 0, p, refs, data);
    EXPECT_EQ(running[1], -120);  // the output now runs at the sent angles

    p.Angle[0] = 15;
    p.Angle[4] = 170;  // -150 -> 170: a step of -40 the short way round
    // Output 4 goes from -150 to 170, which is 320 and wraps to -40, sent as -4000. The running
    // angle becomes the set 170, not -190, so it stays in range for the next step. Output 2 keeps
    // its angle and gets a step of 0.
    PackVectorOutput(TOutputScaling{}, false, 1, p, refs, data);
    EXPECT_EQ(data[0], OutputFlagLive);
    EXPECT_EQ(ChannelOf(data, 0).angle, 1500);
    EXPECT_EQ(ChannelOf(data, 4).angle, -4000);
    EXPECT_EQ(ChannelOf(data, 2).angle, 0);
    EXPECT_EQ(running[0], 15);
    EXPECT_EQ(running[4], 170);

    // A change whose angles and running angles are all 0 (the synchronizer) turns nothing.
    std::array<double, 6> zeros{};
    std::array<double*, 6> zeroRefs{};
    for (int k = 0; k < 6; ++k) zeroRefs[k] = &zeros[k];
    TOutputPhasors sync = Balanced(100, 0, 50.5);
    sync.Angle.fill(0);
    // Fresh zero references are needed here: against the running angles above, output 0 would be
    // turned by -15.
    PackVectorOutput(TOutputScaling{}, true, 1, sync, zeroRefs, data);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(ChannelOf(data, k).angle, 0);
    EXPECT_EQ(ChannelOf(data, 0).frequency, 50500u);
}

TEST(PackVectorOutput, CalibrationEntersAndDecodingTakesItOut) {
    TOutputScaling s;
    s.K = {1.02, 1, 1, 0.99, 1, 1};
    s.KFi = {0.5, 0, 0, -1.25, 0, 0};
    s.KF = 1.001;
    Bytes data;
    const auto p = Balanced(57.735, 2, 50);
    // K multiplies magnitudes, KFi adds degrees and KF multiplies frequency: 0 + 0.5 gives 50, -30
    // - 1.25 gives -3125, and 50 * 1.001 gives 50050.
    PackVectorOutput(s, false, 0, p, {}, data);
    EXPECT_EQ(ChannelOf(data, 0).magnitude,
              static_cast<uint16_t>(std::lround(57.735 * 1.02 * s.DacFactorU)));
    EXPECT_EQ(ChannelOf(data, 0).angle, 50);
    EXPECT_EQ(ChannelOf(data, 3).angle, -3125);
    EXPECT_EQ(ChannelOf(data, 0).frequency, 50050u);

    // Decoding needs the scaling the block was packed with. The tolerances cover the rounding: a
    // voltage step is about 0.0019, an angle step 0.01 and a frequency step 0.001.
    const TACOutputBlock b = DecodeACOutputBlock(s, data.data());
    EXPECT_FALSE(b.Live);
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(b.Phasors.Magnitude[k], p.Magnitude[k], 0.002) << k;
        EXPECT_NEAR(b.Phasors.Angle[k], p.Angle[k], 0.006) << k;
        EXPECT_NEAR(b.Phasors.Frequency[k], 50, 0.001) << k;
    }
}

// Both scalings share the 1.5 degree correction, so the only difference between their blocks is
// the turn of the currents.
TEST(OutputScaling, CurrentsTowardsTheBusbarsGoOutTurnedAndComeBackAsSet) {
    TOutputScaling turned;
    turned.TurnCurrents = true;
    turned.KFi = {0, 0, 0, 1.5, 0, 0};
    TOutputScaling plain = turned;
    plain.TurnCurrents = false;

    // A block: the currents' absolute angles 180° on, the voltages and magnitudes as they are;
    // decoding with the same scaling gives the phasors back.
    auto p = Balanced(57.735, 2, 50);
    Bytes block, asSet;
    PackVectorOutput(turned, false, 0, p, {}, block);
    PackVectorOutput(plain, false, 0, p, {}, asSet);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(ChannelOf(block, k).magnitude, ChannelOf(asSet, k).magnitude) << k;
        // The turn adds to the correction and the sum is wrapped: output 3 gives -30 + 1.5 + 180 =
        // 151.5, while output 5 gives 270 and goes out as -90.
        const double angle = NormalizeAngle180(p.Angle[k] + plain.KFi[k] + (k < 3 ? 0 : 180));
        EXPECT_EQ(ChannelOf(block, k).angle, std::lround(angle * 100)) << k;
        EXPECT_NEAR(DecodeACOutputBlock(turned, block.data()).Phasors.Angle[k], p.Angle[k], 0.006);
    }
    // A change carries the same phase steps either way.
    std::array<double, 6> running{};
    std::array<double*, 6> refs{};
    for (size_t k = 0; k < 6; ++k) refs[k] = &running[k];
    PackVectorOutput(turned, false, 0, p, refs, block);
    p.Angle[3] = 10;
    PackVectorOutput(turned, false, 1, p, refs, block);
    // From -30 to 10 is 40, since the correction and the turn cancel in a difference. The running
    // angle holds the set 10, without either of them, so it stays comparable with the next set
    // angle.
    EXPECT_EQ(ChannelOf(block, 3).angle, 4000);
    EXPECT_EQ(running[3], 10);

    // A sample: the currents negated, the voltages not; unpacked as set.
    Bytes sample, plainSample;
    int pos = 0;
    PackSample(turned, sample, pos, 100, -50, 10, 5, -3, 0.5);
    // The first packing left the position at 12; the second sample has its own vector and must
    // start at 0 for the codes to be compared at equal indexes.
    pos = 0;
    PackSample(plain, plainSample, pos, 100, -50, 10, 5, -3, 0.5);
    for (size_t k = 0; k < 6; ++k)
        EXPECT_EQ(CodeAt(sample, k), k < 3 ? CodeAt(plainSample, k) : -CodeAt(plainSample, k)) << k;
    const auto back = UnpackSample(turned, sample.data());
    EXPECT_NEAR(back[1], -50, 0.01);
    EXPECT_NEAR(back[4], -3, 0.002);

    // The program's scaling follows the link's CT direction.
    VirtualEventLoop loop;
    // The scaling is asked for without naming the link, so it finds the direction itself, and a
    // change of CTDirection shows at the very next call.
    TDataModuleCom link(&loop);
    EXPECT_FALSE(CurrentOutputScaling().TurnCurrents);
    link.CTDirection = 1;
    EXPECT_TRUE(CurrentOutputScaling().TurnCurrents);
}

TEST(PackVectorOutput, ArgumentOrderOfTheRegimeCode) {
    double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    Bytes data;
    // The order is easy to mistake: the first output's running angle stands before the magnitudes,
    // the other five after the frequencies. Magnitudes, angles and frequencies each run through
    // the voltages, then the currents. The values differ so that a swap shows. The expected
    // figures rely on coefficients of 1 and currents not turned, because this overload takes no
    // scaling.
    PackVectorOutput(false, 0, a, 10, 20, 30, 1, 2, 3, 0, -120, 120, 10, -110, 130, 50, 50, 50, 50,
                     50, 50, b, c, d, e, f, data);
    EXPECT_EQ(ChannelOf(data, 1).magnitude, static_cast<uint16_t>(std::lround(20 * 65536.0 / 125)));
    EXPECT_EQ(ChannelOf(data, 4).magnitude, static_cast<uint16_t>(std::lround(2 * 65536.0 / 25)));
    EXPECT_EQ(ChannelOf(data, 5).angle, 13000);
    EXPECT_EQ(b, -120);
    EXPECT_EQ(f, 130);
}

TEST(CurrentOutputScaling, FollowsTheRangeTableAndTheCalibrationRecord) {
    ScopedValue keep(Calibration);
    // Starting from the defaults makes the untouched coefficients known, so K[0] can be expected
    // to be exactly 1.
    SetDefaultCalibration(Calibration);
    Calibration.KIb = 1.05;
    Calibration.KFiUc = 2.0;
    Calibration.KF = 0.999;
    Calibration.KDUa = 0.9;
    // Each named field must land at its output's index: Ib at 4, Uc at 2, Ua at 0. KD serves
    // samples and K serves phasor blocks, so Ua has 0.9 in one and 1 in the other.
    const TOutputScaling s = CurrentOutputScaling();
    EXPECT_EQ(s.DacFactorU, DacFactors.DacFactorU);
    EXPECT_EQ(s.DacFactorIPeak, DacFactors.DacFactorIPeak);
    EXPECT_EQ(s.K[4], 1.05);
    EXPECT_EQ(s.K[0], 1.0);
    EXPECT_EQ(s.KFi[2], 2.0);
    EXPECT_EQ(s.KF, 0.999);
    EXPECT_EQ(s.KD[0], 0.9);

    // The packers of the regime code take the coefficients as they are at the call.
    Bytes data;
    int pos = 0;
    PackSample(data, pos, 100, 0, 0, 0, 0, 0);
    EXPECT_EQ(CodeAt(data, 0), static_cast<int16_t>(std::lround(90 * DacFactors.DacFactorUPeak)));
}

// The result is a mask with bit k for output k, so all six outputs make 0x3F. An output counts as
// driven when it is nonzero somewhere in the stream.
TEST(StreamOutputs, TheOutputsADownloadDrivesWhenItPlays) {
    // A harmonic regime on Ua and Ib (the other outputs at zero throughout); a composite whose
    // steps drive Ua (an AC step), Ic (a DC step) and Ib (a waveform step); a composite whose
    // records do not decode, which may drive any output.
    constexpr uint8_t Ua = 1, Ib = 16, Ic = 32;
    Bytes wave;
    int pos = 0;
    for (int i = 0; i < 40; ++i) {
        const double v = std::sin(i * 0.3);
        PackSample(TOutputScaling{}, wave, pos, 50 * v, 0, 0, 0, 2 * v, 0);
    }
    // The first sample is all zeros, as sin(0) is 0, so the answer depends on looking past the
    // start of the stream.
    EXPECT_EQ(StreamOutputs(CmdWaveform, wave), Ua | Ib);
    EXPECT_EQ(StreamOutputs(CmdWaveformTimed, Bytes(120, 0)), 0);

    TOutputPhasors p;
    p.Magnitude[0] = 57.7;
    // All six outputs get a frequency but only Ua a magnitude; a frequency alone must not count as
    // driving an output.
    p.Frequency.fill(50);
    Bytes ac;
    PackVectorOutput(TOutputScaling{}, false, 0, p, {}, ac);
    Bytes dc;
    pos = 0;
    PackSample(TOutputScaling{}, dc, pos, 0, 0, 0, 0, 0, -3);
    Bytes waveOfIb;
    pos = 0;
    PackSample(TOutputScaling{}, waveOfIb, pos, 0, 0, 0, 0, 1, 0);
    const auto& end = WaveformEndSequence();
    const auto& trailer = CompositeWaveTrailer();
    // Each record opens with its kind: 0x55 for the AC block, 0x5A for the DC sample, 0xAA for the
    // waveform. The waveform has no sample count in front, so the end sequence closes it, which is
    // why PackSample must not produce that frame itself.
    Bytes composite{0x55};
    composite.insert(composite.end(), ac.begin(), ac.end());
    composite.insert(composite.end(), 12, 0);
    composite.push_back(0x5A);
    composite.insert(composite.end(), dc.begin(), dc.end());
    composite.insert(composite.end(), 12, 0);
    composite.push_back(0xAA);
    composite.insert(composite.end(), waveOfIb.begin(), waveOfIb.end());
    composite.insert(composite.end(), end.begin(), end.end());
    composite.insert(composite.end(), {0x01, 0x01});
    composite.insert(composite.end(), trailer.begin(), trailer.end());
    EXPECT_EQ(StreamOutputs(CmdCompositeRegime, composite), Ua | Ib | Ic);
    // Cut short, or a record of no kind: all six.
    EXPECT_EQ(StreamOutputs(CmdCompositeRegime, Bytes(composite.begin(), composite.end() - 40)),
              0x3F);
    // 0x77 is none of the three kinds, so the length of the record and what it drives cannot be
    // told.
    EXPECT_EQ(StreamOutputs(CmdCompositeRegime, Bytes{0x77, 0, 0}), 0x3F);
}
