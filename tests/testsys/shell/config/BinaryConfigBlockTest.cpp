// The binary-output and binary-input configuration blocks, byte for byte.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "testsys/shell/config/ConfigGeneral.h"

namespace {

// Checks the bytes that contact settings turn into: switching times become step counts, output
// modes become masks and an input table, and input actions become stop and start masks. The
// helpers supply relay delays in milliseconds and timed contacts in seconds, which the tests pass
// to the block builders or straight to the step functions. One step is 12/119000 s, so 0.1 s less
// a 4.8 ms delay gives 0.0952 * 119000 / 12 = 944.07, expected as 944.
TOutputRelayTimes DefaultDelays() {
    TOutputRelayTimes t;
    t.Operate.fill(4.8);
    t.Release.fill(5.8);
    return t;
}

// Copies rather than casts, because offset 22 is not a multiple of 4. There is no bounds check, so
// the block must reach at least four bytes past the offset.
int32_t I32At(const Bytes& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Three code bytes, the start mask, two 8-byte tables and two masks fill bytes 0 to 21. Eight
// 4-byte counts follow, so the second set starts at 22 + 32 = 54 and ends at 86.
constexpr size_t kSwitchStepsAt = 22;
constexpr size_t kBackStepsAt = 54;

TContact TimedOutput(bool enabled, int state, double t, double p) {
    TContact c;
    c.Enabled = enabled;
    c.State = state;
    c.Mode = OutputModeTime;
    c.Value = t;
    c.Pulse = p;
    return c;
}

}  // namespace

TEST(BinaryOutputConfigBlock, NothingEnabledStillCarriesTheTimes) {
    MasContact48 outs;
    // Disabling an output clears its mask bits but not its two counts, so the masks alone tell
    // whether the times apply.
    outs[0] = TimedOutput(false, 0, 0.1, 0.05);
    const Bytes b = BinaryOutputConfigBlock(outs, DefaultDelays());
    ASSERT_EQ(b.size(), kBinaryOutputConfigSize);
    Bytes head = {0x03, 0x00, 0x21};
    head.insert(head.end(), 16, 0x00);
    head.insert(head.end(), {0x22, 0x00, 0x00});
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 22), head);
    EXPECT_EQ(I32At(b, kSwitchStepsAt), 944);
    EXPECT_EQ(I32At(b, kBackStepsAt), 1430);
    for (int i = 1; i < 8; ++i) {
        EXPECT_EQ(I32At(b, kSwitchStepsAt + 4 * i), 0);
        EXPECT_EQ(I32At(b, kBackStepsAt + 4 * i), 0);
    }
}

TEST(BinaryOutputConfigBlock, TimedOutputTwo) {
    MasContact48 outs;
    outs[1] = TimedOutput(true, 0, 0.1, 0.05);
    const Bytes b = BinaryOutputConfigBlock(outs, DefaultDelays());
    EXPECT_EQ(b[1], 0x00);   // start mask
    EXPECT_EQ(b[20], 0x02);  // time mask
    EXPECT_EQ(b[21], 0x02);  // pulse mask
    EXPECT_EQ(I32At(b, kSwitchStepsAt + 4), 944);
    EXPECT_EQ(I32At(b, kBackStepsAt + 4), 1430);
    // Little-endian on the wire: 944 = 0x03B0.
    EXPECT_EQ(b[kSwitchStepsAt + 4], 0xB0);
    EXPECT_EQ(b[kSwitchStepsAt + 5], 0x03);
}

TEST(OutputSwitchSteps, Cases) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        TContact out;
        int32_t on, back;
    };
    TContact driven = TimedOutput(true, 0, 0.1, 0.05);
    driven.Mode = OutputModeBinaryInput;
    // Results below zero and NaN give 0, while infinity stops at the largest int32. One day is
    // 86400 * 119000 / 12 = 856800000 steps, and the 4.8 ms delay takes off 47.6, which rounds to
    // 48.
    const std::vector<Case> cases = {
        {"start open", TimedOutput(true, 0, 0.1, 0.05), 944, 1430},
        // Starting closed, the contact first opens (release delay), then closes (operate).
        {"start closed", TimedOutput(true, 1, 0.1, 0.05), 934, 1440},
        {"time shorter than the delay", TimedOutput(true, 0, 0.003, 0), 0, 0},
        {"time equal to the delay", TimedOutput(true, 0, 0.0048, 0), 0, 0},
        {"no pulse", TimedOutput(true, 0, 0.1, 0), 944, 0},
        {"negative pulse", TimedOutput(true, 0, 0.1, -1), 944, 0},
        {"pulse end before the delay", TimedOutput(true, 0, 0.001, 0.002), 0, 0},
        {"other mode", driven, 0, 0},
        {"no number", TimedOutput(true, 0, nan, nan), 0, 0},
        {"beyond what the counter holds", TimedOutput(true, 0, inf, 1), 2147483647, 2147483647},
        {"one day", TimedOutput(true, 0, 86400, 0), 856800000 - 48, 0},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(OutputSwitchSteps(k.out, 4.8, 5.8), k.on) << k.what;
        EXPECT_EQ(OutputSwitchBackSteps(k.out, 4.8, 5.8), k.back) << k.what;
    }
}

TEST(BinaryOutputConfigBlock, MasksAndInputTable) {
    MasContact48 outs;
    for (int i : {0, 2}) {  // outputs 1 and 3 driven by binary input 2
        outs[i].Enabled = true;
        outs[i].Mode = OutputModeBinaryInput;
        outs[i].Value = 1;
    }
    outs[2].State = 1;
    outs[7].Enabled = true;  // output 8 by input 8, start closed
    outs[7].Mode = OutputModeBinaryInput;
    outs[7].Value = 7;
    outs[7].State = 1;
    outs[4].Mode = OutputModeBinaryInput;  // disabled: not in the table
    outs[4].Value = 1;
    outs[5].Enabled = true;  // a reference that is no input: no place in the table
    outs[5].Mode = OutputModeBinaryInput;
    outs[5].Value = 9;
    outs[6].Enabled = true;  // by an analog input: in no binary mask
    outs[6].Mode = OutputModeAnalogInput;
    outs[6].Value = 2;

    const Bytes b = BinaryOutputConfigBlock(outs, DefaultDelays());
    Bytes table(8, 0);
    // The row is the input and the bits are the outputs it drives: input 2 drives outputs 1 and 3,
    // so bits 0 and 2 give 0x05.
    table[1] = 0x05;
    table[7] = 0x80;
    EXPECT_EQ(b[1], 0x84);
    EXPECT_EQ(Bytes(b.begin() + 3, b.begin() + 11), table);
    EXPECT_EQ(Bytes(b.begin() + 11, b.begin() + 19), table);
    EXPECT_EQ(b[20], 0x00);
    EXPECT_EQ(b[21], 0x00);
    for (size_t k = kSwitchStepsAt; k < kBinaryOutputConfigSize; ++k) EXPECT_EQ(b[k], 0) << k;

    // The second argument is the zero-based input index compared with Value, so 2 finds output 7
    // and 1 finds none.
    EXPECT_EQ(AnalogInputOutputFlags(outs, 2),
              (std::array<bool, 8>{false, false, false, false, false, false, true, false}));
    EXPECT_EQ(AnalogInputOutputFlags(outs, 1), (std::array<bool, 8>{}));
}

TEST(BinaryOutputConfigBlock, DelaysArePerOutput) {
    MasContact48 outs;
    outs[0] = TimedOutput(true, 0, 0.1, 0);
    outs[6] = TimedOutput(true, 0, 0.1, 0);
    TOutputRelayTimes t = DefaultDelays();
    // The remaining 0.09 s is 892.5 steps, a tie that would go to the even 892 if it were exact.
    // The expected 893 rests on the floating-point difference landing slightly above it, so
    // reordering the arithmetic can change the result.
    t.Operate[6] = 10.0;
    const Bytes b = BinaryOutputConfigBlock(outs, t);
    EXPECT_EQ(I32At(b, kSwitchStepsAt), 944);
    EXPECT_EQ(I32At(b, kSwitchStepsAt + 24), 893);  // Round(0.09 / step)
}

TEST(OutputSwitchSteps, HalvesRoundToEven) {
    EXPECT_EQ(OutputSwitchSteps(TimedOutput(true, 0, 30.0 / 119000, 0), 0, 0), 2);  // 2.5 steps
    EXPECT_EQ(OutputSwitchSteps(TimedOutput(true, 0, 42.0 / 119000, 0), 0, 0), 4);  // 3.5 steps
}

TEST(BinaryInputConfigBlock, StopAndStartMasks) {
    MasContact8 ins;
    for (int i : {0, 7}) {
        ins[i].Enabled = true;
        ins[i].Action = InputActionStopDevice;
    }
    ins[3].Enabled = true;
    ins[3].Action = InputActionStartDevice;
    ins[1].Enabled = true;
    ins[1].Action = InputActionStopRegime;
    ins[2].Enabled = true;
    ins[2].Action = InputActionRecordTime;
    ins[5].Action = InputActionStopDevice;  // disabled
    // Each mask appears twice after its code. Inputs 1 and 8 give 0x81 and input 4 gives 0x08; the
    // other two actions and the disabled input set no bit.
    EXPECT_EQ(BinaryInputConfigBlock(ins), (Bytes{0x23, 0x81, 0x81, 0x24, 0x08, 0x08}));
    EXPECT_EQ(BinaryInputConfigBlock(MasContact8{}), (Bytes{0x23, 0, 0, 0x24, 0, 0}));
}
