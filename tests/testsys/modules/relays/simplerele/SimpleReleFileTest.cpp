// The object files of the simple-relay modules (.smr, .vtr, .crr, .frr): layout, round trips
// byte for byte, the versions each reader takes, foreign, damaged and missing files, and a
// failed write.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cmath>
#include <cstring>

#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"
#include "testsys/modules/relays/DataCurrentRele.h"
#include "testsys/modules/relays/DataFreqRele.h"
#include "testsys/modules/relays/DataSimpleRele.h"
#include "testsys/modules/relays/DataVoltageRele.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// The bytes are copied out rather than read through a cast pointer, because a file offset need not
// be aligned for a double. There is no bounds check, so the caller must make sure that at + 8
// stays within the buffer.
double F64At(const Bytes& b, size_t at) {
    double x;
    std::memcpy(&x, b.data() + at, 8);
    return x;
}

int32_t I32At(const Bytes& b, size_t at) {
    int32_t x;
    std::memcpy(&x, b.data() + at, 4);
    return x;
}

// Gives a relay values that later tests look for again in the file or in a reloaded object, so
// changing one here means changing the matching expectations. Kind becomes skCurrent whatever
// class is passed in. LawPadding and FlagPadding are left alone, and tests that care about those
// bytes set them afterwards.
void Fill(TDataSimpleRele& r) {
    r.Config.NameStation = "ПС Южная";
    r.Config.NameControl = "Иванов";
    r.SetPickup = 61.5;
    r.SetKReturn = 0.92;
    r.SetPickupTime = 0.05;
    r.SetDropoutTime = 0.04;
    r.ParamRele = {"РП-23", "KL1", "Шкаф 7", "220 В"};
    r.Frequency = 49.5;
    r.IsAC = 1;
    r.Kind = skCurrent;
    r.Connection = 3;
    r.Contact = 6;
    r.Law = clLinear;
    r.RampTime = 7.25;
    r.ValueBegin = 1.5;
    r.ValueEnd = 12.75;
    r.PauseTime = 1.5;
    r.ExperimentCount = 3;
    r.MeasureDropout = false;
    r.BounceFilter = true;
    r.BounceTime = 12;
    r.FixedVoltage = 88;
}

// GoogleTest builds a new fixture for each test, so the message list and the temporary folder are
// not carried over from one test to the next.
class SimpleReleFile : public ::testing::Test {
protected:
    // The range table lives outside the fixture, so it is assigned anew before each test.
    void SetUp() override { DeviceRangeTable = MakeDeviceRangeTable(); }

    /// The file with its version text replaced and the configuration's primary part cut out
    /// when `layout1` (the configuration layout of the older versions).
    static Bytes WithVersion(Bytes file, const char* version, bool layout1) {
        // All six bytes are cleared first so that a shorter text leaves no tail of the old one.
        // The longest version used here, "V1.10", takes five bytes and still keeps a terminating
        // zero; the title, which starts at byte 11, is not touched.
        std::memset(file.data() + 4, 0, 6);
        std::memcpy(file.data() + 4, version, std::strlen(version));
        if (layout1) {
            // Four empty names, then three doubles; the primary flag and the two primary
            // nominal values (17 bytes) follow.
            const size_t at = 131 + 4 * 4 + 24;
            file.erase(file.begin() + long(at), file.begin() + long(at + 17));
        }
        return file;
    }

    ScriptedMessages messages;
    TempDir dir;
};

// The strings make the front of the body variable in length, so the fixed part is addressed
// backwards from the end of the file. It is 128 bytes long, from Frequency at n - 128 to
// SetDropoutTime in the last eight bytes.
TEST_F(SimpleReleFile, LayoutOfTheBody) {
    TDataSimpleRele r;
    Fill(r);
    // Recognisable bytes in the two padding fields show that they are written out as they stand
    // and not replaced by zeros.
    r.LawPadding = {1, 2, 3, 4};
    r.FlagPadding = {9, 8, 7, 6, 5, 4, 3};
    const Bytes b = r.SaveToData();
    // An ASSERT, because the offsets below are unsigned: with a shorter buffer n - 128 could wrap
    // round and the reads would leave the buffer.
    ASSERT_GE(b.size(), 131u + 128u);
    EXPECT_EQ(std::memcmp(b.data(), SimpleReleHeader().Bytes.data(), 131), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()), 3), "SMR");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 4)), "V1.5");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 11)), "Data of simple rele");
    const size_t n = b.size();
    EXPECT_EQ(F64At(b, n - 128), 49.5);
    EXPECT_EQ(I32At(b, n - 120), 1);
    EXPECT_EQ(I32At(b, n - 116), skCurrent);
    EXPECT_EQ(I32At(b, n - 112), 3);
    EXPECT_EQ(I32At(b, n - 108), 6);
    EXPECT_EQ(I32At(b, n - 104), clLinear);
    // Five 32-bit values end at n - 100. These four bytes bring RampTime to n - 96, a multiple of
    // eight from the start of the fixed part.
    EXPECT_EQ(Bytes(b.begin() + long(n - 100), b.begin() + long(n - 96)), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(F64At(b, n - 96), 7.25);
    EXPECT_EQ(F64At(b, n - 88), 1.5);
    EXPECT_EQ(F64At(b, n - 80), 12.75);
    EXPECT_EQ(F64At(b, n - 72), 1.5);
    EXPECT_EQ(I32At(b, n - 64), 3);
    // Five one-byte flags and seven padding bytes make twelve, so the next double starts at n -
    // 48. The single 0 among the flags matches MeasureDropout, which Fill sets to false.
    EXPECT_EQ(Bytes(b.begin() + long(n - 60), b.begin() + long(n - 48)),
              (Bytes{1, 0, 1, 1, 1, 9, 8, 7, 6, 5, 4, 3}));
    EXPECT_EQ(F64At(b, n - 48), 12);
    EXPECT_EQ(F64At(b, n - 40), 88);
    EXPECT_EQ(F64At(b, n - 32), 61.5);
    EXPECT_EQ(F64At(b, n - 24), 0.92);
    EXPECT_EQ(F64At(b, n - 16), 0.05);
    EXPECT_EQ(F64At(b, n - 8), 0.04);
    // The four relay strings precede the fixed part: "РП-23" is 5 bytes in code page 1251.
    EXPECT_EQ(I32At(b, n - 128 - 4 - 5 - 4 - 6 - 4 - 3 - 4 - 5), 5);
}

TEST_F(SimpleReleFile, EachObjectRoundTripsByteForByte) {
    std::vector<std::unique_ptr<TDataSimpleRele>> objects;
    objects.push_back(std::make_unique<TDataSimpleRele>());
    objects.push_back(std::make_unique<TDataVoltageRele>());
    objects.push_back(std::make_unique<TDataCurrentRele>());
    objects.push_back(std::make_unique<TDataFreqRele>());
    // The order must match that of objects, since index i pairs a writer with a reader and each
    // class has its own header tag.
    std::vector<std::unique_ptr<TDataSimpleRele>> fresh;
    fresh.push_back(std::make_unique<TDataSimpleRele>());
    fresh.push_back(std::make_unique<TDataVoltageRele>());
    fresh.push_back(std::make_unique<TDataCurrentRele>());
    fresh.push_back(std::make_unique<TDataFreqRele>());
    for (size_t i = 0; i < objects.size(); ++i) {
        TDataSimpleRele& r = *objects[i];
        Fill(r);
        // Non-zero padding makes the comparison stricter: the second file can equal the first only
        // if the reader keeps these bytes and the writer puts them back.
        r.LawPadding = {0xAA, 0, 0, 0x55};
        r.FileName = dir.File("relay" + std::to_string(i));
        ASSERT_TRUE(r.SaveToFile());
        const auto saved = ReadWholeFile(r.FileName);
        ASSERT_TRUE(saved);
        EXPECT_EQ(*saved, r.SaveToData());

        TDataSimpleRele& back = *fresh[i];
        back.FileName = r.FileName;
        ASSERT_TRUE(back.LoadFromFile()) << i;
        EXPECT_EQ(back.FileName, r.FileName);
        EXPECT_EQ(back.ParamRele, r.ParamRele);
        EXPECT_EQ(back.Config.NameStation, "ПС Южная");
        EXPECT_EQ(back.Contact, 6);
        EXPECT_EQ(back.BounceTime, 12);
        EXPECT_EQ(back.LawPadding, r.LawPadding);
        back.FileName = dir.File("again" + std::to_string(i));
        ASSERT_TRUE(back.SaveToFile());
        // Comparing whole files also covers the fields that have no expectation of their own
        // above.
        EXPECT_EQ(ReadWholeFile(back.FileName), saved) << i;
    }
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(SimpleReleFile, HeadersOfTheFourFiles) {
    const struct {
        const TDataFileHeader& header;
        const char *tag, *version, *title;
    } cases[] = {
        {SimpleReleHeader(), "SMR", "V1.5", "Data of simple rele"},
        {VoltageReleHeader(), "VTR", "V1.3", "Data of voltage rele"},
        {CurrentReleHeader(), "CRR", "V1.8", "Data of current rele"},
        {FreqReleHeader(), "FRR", "V1.3", "Data of frequency rele"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.header.Tag(), c.tag);
        EXPECT_EQ(c.header.VersionText(), c.version);
        EXPECT_EQ(c.header.Title(), c.title);
        // The last 40 bytes of the 131-byte header are zero in all four formats.
        for (size_t k = 91; k < 131; ++k) EXPECT_EQ(c.header.Bytes[k], 0);
    }
}

TEST_F(SimpleReleFile, VersionsEachReaderTakes) {
    struct Case {
        int object;  // 0 smr, 1 vtr, 2 crr, 3 frr
        const char* version;
        bool layout1;
        bool accepted;
    } cases[] = {
        {0, "V1.5", false, true},  {0, "V1.4", true, true},    {0, "V1.3", true, false},
        {0, "V2.0", false, false}, {0, "V2.5", false, false},  {0, "V0.9", false, false},
        {0, "Vx.5", false, false}, {0, "V1.10", false, false}, {1, "V1.3", false, true},
        {1, "V1.2", true, true},   {1, "V1.1", true, false},   {2, "V1.8", false, true},
        {2, "V1.7", true, true},   {2, "V1.6", true, false},   {2, "V1.10", false, false},
        {3, "V1.2", true, true},   {3, "V1.1", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.object << " " << c.version);
        // The count checked at the end of the loop is per case, so messages from the previous case
        // must go first.
        messages.Clear();
        auto make = [&]() -> std::unique_ptr<TDataSimpleRele> {
            switch (c.object) {
                case 1:
                    return std::make_unique<TDataVoltageRele>();
                case 2:
                    return std::make_unique<TDataCurrentRele>();
                case 3:
                    return std::make_unique<TDataFreqRele>();
                default:
                    return std::make_unique<TDataSimpleRele>();
            }
        };
        auto written = make();
        Fill(*written);
        // Differs from the 110000 a new object holds, so the check below can tell a value that was
        // read from one that was kept.
        written->Config.UPrimNom = 35000;
        const Bytes file = WithVersion(written->SaveToData(), c.version, c.layout1);
        auto read = make();
        read->FileName = "obj.file";
        EXPECT_EQ(read->LoadFromData(file), c.accepted);
        EXPECT_EQ(read->FileName.empty(), !c.accepted);
        if (c.accepted) {
            EXPECT_EQ(read->ValueEnd, 12.75);
            EXPECT_EQ(read->SetDropoutTime, 0.04);
            // The older layout has no primary values: the object keeps its own.
            EXPECT_EQ(read->Config.UPrimNom, c.layout1 ? 110000 : 35000);
        } else {
            // A refused version leaves ValueEnd as a newly made object of the same class has it,
            // not the 12.75 from the file.
            EXPECT_EQ(read->ValueEnd, make()->ValueEnd);
        }
        // A version that is not read is said, naming the file.
        ASSERT_EQ(messages.Count(), c.accepted ? 0u : 1u);
        if (!c.accepted) EXPECT_NE(messages.Texts()[0].find(" <obj.file>!\n"), std::string::npos);
    }
}

TEST_F(SimpleReleFile, ForeignHeaderGivesTheObjectsOwnDefaultsAndIsSaid) {
    TDataSimpleRele smr;
    Fill(smr);
    const Bytes file = smr.SaveToData();
    TDataFreqRele f;
    // These three are moved away from their defaults so that the reset after the refusal can be
    // seen.
    f.Connection = 4;
    f.IsAC = 0;
    f.RampTime = 9;
    f.FileName = dir.File("a.frr");
    EXPECT_FALSE(f.LoadFromData(file));
    EXPECT_EQ(f.Kind, skFrequency);
    EXPECT_EQ(f.IsAC, 1);
    EXPECT_EQ(f.Connection, 0);
    EXPECT_EQ(f.RampTime, 5);
    EXPECT_EQ(f.ValueBegin, 50);
    EXPECT_EQ(f.ValueEnd, 45);
    EXPECT_EQ(f.FixedVoltage, 100);
    EXPECT_TRUE(f.FileName.empty());
    // The message shows only the last part of the path, and it still has the name although
    // FileName is empty after the call.
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Ошибка чтения данных реле частоты <a.frr>!\n"
                                       "Файл не является файлом данных этого модуля."});
}

TEST_F(SimpleReleFile, DamagedFileReportsAndChangesNothingHalfWay) {
    TDataCurrentRele written;
    Fill(written);
    const Bytes full = written.SaveToData();
    // Cut inside the strings, inside the fixed part, and one byte short.
    for (size_t cut : {size_t(140), full.size() - 60, full.size() - 1}) {
        messages = ScriptedMessages();
        TDataCurrentRele r;
        r.ParamRele = {"old", "old", "old", "old"};
        r.ValueEnd = 3;
        r.RampTime = 8;
        r.FileName = "/data/relays/cut.crr";
        EXPECT_FALSE(r.LoadFromData(Bytes(full.begin(), full.begin() + long(cut))));
        ASSERT_EQ(messages.Count(), 1u) << cut;
        EXPECT_EQ(messages.Texts()[0],
                  "Ошибка чтения данных токовых реле <cut.crr>!\nФайл короче, чем его содержимое.");
        // A failed read splits the fields: ParamRele and ValueEnd keep what the object had before,
        // while RampTime goes from 8 back to its default of 5.
        EXPECT_EQ(r.ParamRele.Type, "old");  // not half read
        EXPECT_EQ(r.ValueEnd, 3);
        EXPECT_EQ(r.RampTime, 5);  // the defaults
        EXPECT_TRUE(r.FileName.empty());
    }
}

TEST_F(SimpleReleFile, HostileValuesAreRefusedOrBroughtIntoRange) {
    TDataSimpleRele written;
    Fill(written);
    Bytes file = written.SaveToData();
    const size_t n = file.size();
    // Patches the same buffer in place. The size does not change, so n stays valid for the later
    // patches too.
    auto put32 = [&](size_t at, int32_t v) { std::memcpy(file.data() + at, &v, 4); };
    put32(n - 120, 7);   // IsAC
    put32(n - 116, -4);  // Kind
    put32(n - 112, 9);   // Connection
    put32(n - 108, 99);  // Contact
    put32(n - 104, 5);   // Law
    put32(n - 64, -2);   // ExperimentCount
    TDataSimpleRele r;
    ASSERT_TRUE(r.LoadFromData(file));
    // Out-of-range choices do not fail the load; each falls back to a fixed value, so 99 for
    // Contact becomes 0. ExperimentCount is clamped instead: -2 gives 1, and 2000000000 gives
    // kMaxExperimentCount.
    EXPECT_EQ(r.IsAC, 0);
    EXPECT_EQ(r.Kind, skVoltage);
    EXPECT_EQ(r.Connection, 0);
    EXPECT_EQ(r.Contact, 0);
    EXPECT_EQ(r.Law, clNonLinear);
    EXPECT_EQ(r.ExperimentCount, 1);
    put32(n - 64, 2000000000);
    ASSERT_TRUE(r.LoadFromData(file));
    EXPECT_EQ(r.ExperimentCount, kMaxExperimentCount);

    // A number that is no number makes the file damaged.
    const double nan = std::nan("");
    // Offset n - 96 is RampTime. Unlike the integers above, a NaN is not replaced but makes the
    // whole load fail with a message.
    std::memcpy(file.data() + n - 96, &nan, 8);
    r.FileName = "x.smr";
    EXPECT_FALSE(r.LoadFromData(file));
    EXPECT_EQ(
        messages.Texts().back(),
        "Ошибка чтения данных промежуточных реле <x.smr>!\nЗначение не является числом: nan.");
}

// Unlike a damaged file, a missing one does not reset the settings: RampTime stays 9 and no
// message is shown. The name is cleared, so the second call covers loading with an empty name.
TEST_F(SimpleReleFile, MissingFileLeavesTheObjectAndClearsTheName) {
    TDataVoltageRele r;
    r.RampTime = 9;
    r.FileName = dir.File("none.vtr");
    EXPECT_FALSE(r.LoadFromFile());
    EXPECT_EQ(r.RampTime, 9);
    EXPECT_TRUE(r.FileName.empty());
    EXPECT_FALSE(r.LoadFromFile());  // no name at all
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(SimpleReleFile, FailedWriteReportsAndKeepsWhatStandsThere) {
    TDataFreqRele r;
    Fill(r);
    // A folder stands where the file would go: nothing can replace it.
    const std::string target = dir.File("f.frr");
    ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
    // The file inside lets the test check that the failed save did not remove or empty the folder.
    WriteFileAtomic(target + "/keep", std::string("kept"));
    r.FileName = target;
    EXPECT_FALSE(r.SaveToFile());
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Texts()[0],
              "Ошибка записи данных реле частоты <f.frr>!\nНа месте файла папка с тем же именем.");
    EXPECT_EQ(ReadWholeFile(target + "/keep"), Bytes({'k', 'e', 'p', 't'}));
    // A failed save keeps FileName, whereas a failed load clears it.
    EXPECT_EQ(r.FileName, target);
}

TEST_F(SimpleReleFile, UnreadableFileReachesTheCaller) {
    TDataSimpleRele r;
    r.FileName = dir.Path();  // a folder: it exists but is no file
    // A path that exists but can't be opened as a file is neither reported as a message nor
    // returned as false, so callers of LoadFromFile must be ready for the exception.
    EXPECT_THROW(r.LoadFromFile(), FileOpenError);
}

}  // namespace
