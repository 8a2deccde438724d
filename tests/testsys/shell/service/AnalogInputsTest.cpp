// Threshold words and the analog-input messages, alone and on the wire.

#include <cmath>

#include "tests/testsys/shell/service/ServiceFixture.h"

// Pins down how a threshold becomes a 16-bit word, how that word is placed in the condition,
// output and step messages, and which of these messages really go out for a given input count. The
// first tests call the message builders directly and compare literal bytes. The fixture tests then
// send through the emulated link and use the same builders for the expected stream, so they check
// order and selection rather than encoding. Inputs are numbered from 0 in the configuration but
// from 1 in the panel callbacks.
TEST(AnalogThresholdWord, SignMagnitudeWithinFifteenBits) {
    struct Case {
        double T;
        int input;
        bool divide10;
        uint16_t word;
    };
    // A threshold is multiplied by 64 and rounded to at most 0x7FFF. Zero and positive values set
    // the top bit, and negative ones are the magnitude xor 0x7FFF with that bit clear. On current
    // inputs (3 to 5) the "/ 10" switch makes the factor 6.4.
    const Case cases[] = {
        {-1.5, 0, false, 0x7F9F},  // 96 xor 0x7FFF
        {10.0, 3, true, 0x8040},   // 64 with "/ 10"
        {10.0, 3, false, 0x8280},  // 640 without
        {10.0, 0, true, 0x8280},   // "/ 10" means nothing on a voltage input
        {0.0, 0, false, 0x8000},
        {1.0 / 128, 1, false, 0x8000},  // 0.5: halves to even
        {3.0 / 128, 1, false, 0x8002},  // 1.5
        {51.2, 5, false, 0x8CCD},       // 3276.8
        // The limits stay apart from zero and from each other.
        {512.0, 0, false, 0xFFFF},
        {-512.0, 2, false, 0x0000},
        {512.0, 4, true, 0x8CCD},  // 3276.8
        {1e9, 0, false, 0xFFFF},
        {-1e9, 0, false, 0x0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.T);
        EXPECT_EQ(AnalogThresholdWord(c.T, c.input, c.divide10), c.word);
    }
    // 512 * 64 is 32768, one more than fifteen bits hold. It is held at 32767, because otherwise
    // the limit would run into the sign bit. A value that is not a number is sent as zero.
    EXPECT_NE(AnalogThresholdWord(512, 0, false), AnalogThresholdWord(0, 0, false));
    EXPECT_EQ(AnalogThresholdWord(std::nan(""), 0, false), 0x8000);
}

// The limit is 512, except for a current input without "/ 10", where it is a tenth of that.
TEST(AnalogThresholdLimit, VoltagesAndTenfoldCurrents) {
    EXPECT_EQ(AnalogThresholdLimit(0, false), 512);
    EXPECT_EQ(AnalogThresholdLimit(2, true), 512);
    EXPECT_EQ(AnalogThresholdLimit(3, true), 512);
    EXPECT_DOUBLE_EQ(AnalogThresholdLimit(5, false), 51.2);
}

TEST(AnalogMessages, ConditionsFunctionsAnglesOutputsAndSteps) {
    TAnalogInputConfig cfg{};
    // Input 1: start condition enabled, mode 2; the others off.
    cfg[0].Conditions[acStartDevice] = {true, -1.5, 0, 2};
    // The second byte is 0 for a disabled condition and otherwise mode + 1, here 3. The threshold
    // word 0x7F9F follows with its low byte first.
    EXPECT_EQ(AnalogConditionMessage(cfg, 0, acStartDevice), (Bytes{0x35, 3, 0x9F, 0x7F}));
    EXPECT_EQ(AnalogConditionMessage(cfg, 0, acStopDevice), (Bytes{0x36, 0, 0, 0}));
    EXPECT_EQ(AnalogConditionMessage(cfg, 5, acFixTime), (Bytes{0x84, 0, 0, 0}));
    // The regime condition has no message of its own, as it travels in the step list. An input
    // index past the last one, 5, also gives an empty message.
    EXPECT_TRUE(AnalogConditionMessage(cfg, 0, acStopRegime).empty());
    EXPECT_TRUE(AnalogConditionMessage(cfg, 6, acStartDevice).empty());

    cfg[3].Functions[4] = true;
    cfg[3].Angles[1] = true;
    // The command byte says on (0x60) or off (0x61) for this input, and the next byte is the
    // function index. Angles share these commands: index 5 announces an angle, and a third byte
    // names the other input.
    EXPECT_EQ(AnalogFunctionMessage(cfg, 3, 4), (Bytes{0x60, 4}));
    EXPECT_EQ(AnalogFunctionMessage(cfg, 3, 0), (Bytes{0x61, 0}));
    EXPECT_EQ(AnalogAngleMessage(cfg, 3, 1), (Bytes{0x60, 5, 1}));
    EXPECT_EQ(AnalogAngleMessage(cfg, 3, 2), (Bytes{0x61, 5, 2}));

    // Outputs 2 and 8 started by input 4 ("/ 10": 10 A -> 64, 5 A -> 32).
    cfg[3].Divide10 = true;
    cfg[3].Conditions[acStartOutput] = {true, 10.0, -5.0, 1};
    std::array<bool, 8> outputs{};
    outputs[1] = outputs[7] = true;
    Bytes expected{0x67};
    for (int i = 0; i < 8; ++i) {
        // Every output takes five bytes: mode + 1, then both threshold words, low byte first. With
        // "/ 10", -5 A gives 32, and 32 xor 0x7FFF is 0x7FDF. Outputs not started by this input
        // are five zeros, so the message is always 41 bytes long.
        const Bytes part = outputs[i] ? Bytes{2, 0x40, 0x80, 0xDF, 0x7F} : Bytes(5, 0);
        expected.insert(expected.end(), part.begin(), part.end());
    }
    EXPECT_EQ(AnalogOutputsMessage(cfg, 3, outputs), expected);

    EXPECT_EQ(AnalogStepListMessage(cfg, 1, {}), (Bytes{0x48, 0}));
    cfg[1].Conditions[acStopRegime] = {true, 2.0, 0, 0};
    // After the count come four bytes per step: the step number, mode + 1 and the threshold word.
    // 2.0 * 64 is 128, hence 0x8080.
    EXPECT_EQ(AnalogStepListMessage(cfg, 1, {3, 7}),
              (Bytes{0x48, 2, 3, 1, 0x80, 0x80, 7, 1, 0x80, 0x80}));
    // The count is a single byte, so a list of 300 steps is announced as 255.
    EXPECT_EQ(AnalogStepListMessage(cfg, 1, std::vector<int>(300, 1))[1], 255);
}

TEST_F(ServiceFixture, WholeConfigurationFollowsTheInputCount) {
    AnalogInputConfig[0].Conditions[acFixTime] = {true, 100.0, 0, 0};
    AnalogInputConfig[1].Functions[1] = true;
    AnalogInputConfig[2].Angles[0] = true;
    AnalogInputConfig[3].Conditions[acStartDevice] = {true, 1.0, 0, 0};  // beyond the count
    AnalogInputCount = 3;
    std::vector<std::string> cleared;
    link->AnalogInputPanel = [&](int, int, const std::string& t) { cleared.push_back(t); };

    SendAnalogInputConfig(true);
    Bytes expected;
    for (int c = 0; c < 3; ++c) {
        // For each input the conditions go first, then the functions, then the angles. That makes
        // 12 + 10 + 9 = 31 bytes per input and 93 for three.
        for (int b : {0, 1, 2}) {
            const Bytes m = AnalogConditionMessage(AnalogInputConfig, c, b);
            expected.insert(expected.end(), m.begin(), m.end());
        }
        for (int j = 0; j < 5; ++j) {
            const Bytes m = AnalogFunctionMessage(AnalogInputConfig, c, j);
            expected.insert(expected.end(), m.begin(), m.end());
        }
        for (int j = 0; j < 3; ++j) {
            const Bytes m = AnalogAngleMessage(AnalogInputConfig, c, j);
            expected.insert(expected.end(), m.begin(), m.end());
        }
    }
    const Bytes sent = Sent();
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(sent.size(), 3 * (3 * 4 + 5 * 2 + 3 * 3));
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 0x65), 0);  // nothing for input 4
    EXPECT_EQ(cleared.size(), 36u);  // the analog-inputs window was emptied

    // The emulator took the commands: input 2 now measures its variable component.
    std::vector<std::string> shown;
    link->AnalogInputPanel = [&](int input, int column, const std::string& t) {
        shown.push_back(std::to_string(input) + "/" + std::to_string(column) + "=" + t);
    };
    link->SendByte(CmdMultimeterRead);
    // Sent() is called for its side effect: it lets the emulator's reply arrive and drops the
    // request byte from the next comparison.
    Sent();
    EXPECT_EQ(shown, std::vector<std::string>{"2/1=0.000"});

    // Without the measuring functions only the conditions go out.
    AnalogFunctionsAvailable = false;
    SendAnalogInputConfig(false);
    EXPECT_EQ(Sent().size(), 3u * 3 * 4);
}

// With no inputs, both calls send nothing. With one input, an empty step list is still sent with a
// count of zero.
TEST_F(ServiceFixture, OutputsAndStepsAreNotSentWithoutInputs) {
    AnalogInputCount = 0;
    SendAnalogInputOutputs(0, {true});
    SendAnalogInputStepList(0, {1});
    EXPECT_TRUE(Sent().empty());
    AnalogInputCount = 1;
    SendAnalogInputStepList(0, {});
    EXPECT_EQ(Sent(), (Bytes{0x38, 0}));
}

TEST_F(ServiceFixture, AnalogConfigurationAfterTheDialogNeedsTheLink) {
    SendAnalogInputConfigOrReport();
    EXPECT_FALSE(Sent().empty());
    link->Connected = false;
    SendAnalogInputConfigOrReport();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(
        messages.Texts(),
        std::vector<std::string>{
            "Нет связи с устройством! Изменение режимов по аналоговым входам не было выполнено!"});
}
