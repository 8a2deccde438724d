// The zone library file (.LZN) and the zone-set block.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "graphlib/zones/ZonaData.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace {

// Checks how a TZonaData set survives storage, as a library file and as a block in a byte stream.
// The two makers supply zones whose fields mostly differ from the defaults, so a field lost on the
// way shows up in a comparison. SaveLibrary writes into a temporary folder, and the file is then
// loaded into a second set or examined and damaged as raw bytes. LoadLibrary replaces the zones
// and keeps the set's settings, while Read appends zones and takes over the stored settings. Both
// leave the set unchanged when the data is cut short.
std::unique_ptr<TZonaEllipse> MakeEllipse(const std::string& name) {
    auto e = std::make_unique<TZonaEllipse>();
    e->Name = name;
    e->Active = false;
    e->Colour = clRed;
    e->PenStyle = PenStyle::DashDot;
    e->Reach = 12.5;
    e->Angle = 75;
    e->Offset = 10;
    e->WidthRatio = 0.5;
    e->TripTime = 0.4;
    e->FaultLoop = 9;
    e->ZoneType = 1;
    e->ZTolRel = 1;
    e->ZTolAbs = 2;
    e->TTolPlus = 3;
    e->TTolMinus = 4;
    e->TTolRel = 5;
    e->ShowTolerance = true;  // not stored
    e->Index = 8;             // not stored
    return e;
}

// Holds one element of each kind, so both branches of the element storage are exercised. Active,
// PenStyle and the tolerances other than ZTolAbs stay at their defaults.
std::unique_ptr<TZonaPolyLine> MakePolyLine(const std::string& name) {
    auto p = std::make_unique<TZonaPolyLine>();
    p->Name = name;
    p->Colour = clBlue;
    p->TripTime = 1.5;
    p->FaultLoop = 0;
    p->ZoneType = 3;
    p->ZTolAbs = 0.25;
    p->Elements = {TLinePoint{1, 2}, TArcPoint{3, 4, 5, 6}};
    p->HighlightedElement = 1;  // not stored
    return p;
}

void ExpectSameEllipse(const TZonaEllipse& a, const TZonaEllipse& b) {
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Active, b.Active);
    EXPECT_EQ(a.Colour, b.Colour);
    EXPECT_EQ(a.PenStyle, b.PenStyle);
    EXPECT_EQ(a.Reach, b.Reach);
    EXPECT_EQ(a.Angle, b.Angle);
    EXPECT_EQ(a.Offset, b.Offset);
    EXPECT_EQ(a.WidthRatio, b.WidthRatio);
    EXPECT_EQ(a.TripTime, b.TripTime);
    EXPECT_EQ(a.FaultLoop, b.FaultLoop);
    EXPECT_EQ(a.ZoneType, b.ZoneType);
    EXPECT_EQ(a.ZTolRel, b.ZTolRel);
    EXPECT_EQ(a.ZTolAbs, b.ZTolAbs);
    EXPECT_EQ(a.TTolPlus, b.TTolPlus);
    EXPECT_EQ(a.TTolMinus, b.TTolMinus);
    EXPECT_EQ(a.TTolRel, b.TTolRel);
}

// A file that cannot be read gives an empty array, so the size checks fail on it instead of the
// helper throwing.
Bytes FileBytes(const std::string& path) {
    return ReadWholeFile(path).value_or(Bytes{});
}

void WriteBytes(const std::string& path, const Bytes& b) {
    WriteFileAtomic(path, b);
}

}  // namespace

TEST(ZoneLibrary, RoundTripKeepsZonesAndOrder) {
    TempDir dir;
    const std::string path = dir.File("zones.LZN");
    TZonaData set;
    set.Ellipses.push_back(MakeEllipse("Зона 1"));
    set.Ellipses.push_back(MakeEllipse("Z2"));
    set.PolyLines.push_back(MakePolyLine("П1"));
    ASSERT_TRUE(set.SaveLibrary(path));

    TZonaData read;
    // These values and the "old" ellipse exist before the load. Two ellipses afterwards, not
    // three, prove that loading replaces the zones, while the tolerance and the bounds must
    // survive it.
    read.ZTolRel = 9;
    read.Bounds = {1, 2, 3, 4};
    read.Ellipses.push_back(MakeEllipse("old"));
    EXPECT_EQ(read.LoadLibrary(path), OwnFileRead::Read);
    ASSERT_EQ(read.Ellipses.size(), 2u);
    ASSERT_EQ(read.PolyLines.size(), 1u);
    ExpectSameEllipse(*read.Ellipses[0], *set.Ellipses[0]);
    EXPECT_EQ(read.Ellipses[1]->Name, "Z2");
    // The source had true and 8 here. The loaded zone shows the values of a new object, which
    // proves that neither field travels through the file.
    EXPECT_FALSE(read.Ellipses[0]->ShowTolerance);
    EXPECT_EQ(read.Ellipses[0]->Index, 0);
    const TZonaPolyLine& p = *read.PolyLines[0];
    EXPECT_EQ(p.Name, "П1");
    EXPECT_EQ(p.Colour, clBlue);
    EXPECT_EQ(p.TripTime, 1.5);
    EXPECT_EQ(p.FaultLoop, 0);
    EXPECT_EQ(p.ZoneType, 3);
    EXPECT_EQ(p.ZTolAbs, 0.25);
    EXPECT_EQ(p.HighlightedElement, 0);
    ASSERT_EQ(p.Elements.size(), 2u);
    // std::get throws if the element is of the other kind, so these two lines check the stored
    // kind and the order of the elements as well as the coordinates.
    EXPECT_EQ(std::get<TLinePoint>(p.Elements[0]).Y, 2);
    EXPECT_EQ(std::get<TArcPoint>(p.Elements[1]).Y2, 6);
    // The set's own settings stay.
    EXPECT_EQ(read.ZTolRel, 9);
    EXPECT_EQ(read.Bounds, (TDrawBounds{1, 2, 3, 4}));
}

TEST(ZoneLibrary, RecordSizes) {
    TempDir dir;
    TZonaData set;
    ASSERT_TRUE(set.SaveLibrary(dir.File("empty.lzn")));
    // The header takes 131 bytes and each of the two zone counts takes 4, so 131 + 4 + 4 = 139.
    // The body offsets used further down start from 131.
    EXPECT_EQ(FileBytes(dir.File("empty.lzn")).size(), 139u);  // header + two counts

    set.Ellipses.push_back(MakeEllipse("E1"));
    ASSERT_TRUE(set.SaveLibrary(dir.File("e.lzn")));
    // An ellipse takes 4 bytes of name length, 2 of name and 94 of fields. The fields are 11
    // doubles (88 bytes) less the wide integers: 10 doubles (80), three 4-byte values (12) and two
    // single bytes (2).
    EXPECT_EQ(FileBytes(dir.File("e.lzn")).size(), 139u + 100u);

    set.ClearZones();
    auto p = std::make_unique<TZonaPolyLine>();
    p->Name = "P1";
    p->Elements = {TLinePoint{0, 0}, TArcPoint{1, 1, 2, 0}};
    set.PolyLines.push_back(std::move(p));
    ASSERT_TRUE(set.SaveLibrary(dir.File("p.lzn")));
    const Bytes b = FileBytes(dir.File("p.lzn"));
    // The 128 bytes are 4 + 2 for the name, 6 for active, colour and pen, 4 for the element count,
    // 20 for the line element, 36 for the arc and 56 for the times, types and tolerances.
    ASSERT_EQ(b.size(), 139u + 128u);
    // Header, then: no ellipses, one polyline named "P1" (cp1251), active, lime, solid, 2 elements.
    EXPECT_EQ(std::string(b.begin(), b.begin() + 3), "LZN");
    // The slice of 28 bytes covers both counts, the length and text of the name, active, colour,
    // pen, the element count and the kind of the first element, which is 0 for a line. Integers
    // are stored low byte first.
    const Bytes body(b.begin() + 131, b.begin() + 131 + 4 + 4 + 6 + 1 + 4 + 1 + 4 + 4);
    EXPECT_EQ(body, (Bytes{0, 0, 0,    0, 1, 0, 0, 0, 2, 0, 0, 0, 'P', '1',
                           1, 0, 0xFF, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0,   0}));
}

TEST(ZoneLibrary, ForeignOrDamagedFilesLeaveTheZonesAsTheyWere) {
    TempDir dir;
    TZonaData source;
    source.Ellipses.push_back(MakeEllipse("E1"));
    source.PolyLines.push_back(MakePolyLine("P1"));
    ASSERT_TRUE(source.SaveLibrary(dir.File("good.lzn")));
    const Bytes good = FileBytes(dir.File("good.lzn"));

    // Each variant starts from a fresh copy of the good bytes, so a row carries just its own
    // damage.
    auto variant = [&](const std::string& name, auto change) {
        Bytes b = good;
        change(b);
        WriteBytes(dir.File(name), b);
        return dir.File(name);
    };
    // The expected results separate three cases: no file, a readable header of another version or
    // title, and data that cannot be read or has impossible counts.
    const struct {
        std::string path;
        OwnFileRead expected;
    } rows[] = {
        {dir.File("missing.lzn"), OwnFileRead::Missing},
        {variant("v11.lzn", [](Bytes& b) { b[6] = '1'; }), OwnFileRead::Mismatch},  // "V1.1"
        {variant("title.lzn", [](Bytes& b) { b[11 + 3] = 'R'; }), OwnFileRead::Mismatch},
        {variant("short_header.lzn", [](Bytes& b) { b.resize(100); }), OwnFileRead::Failed},
        {variant("cut_in_polyline.lzn", [](Bytes& b) { b.resize(b.size() - 3); }),
         OwnFileRead::Failed},
        {variant("huge_count.lzn", [](Bytes& b) { b[131 + 3] = 0x7F; }), OwnFileRead::Failed},
        {variant("negative_count.lzn", [](Bytes& b) { b[131 + 3] = 0xFF; }), OwnFileRead::Failed},
        {variant("huge_elements.lzn",
                 [](Bytes& b) {
                     // the polyline's element count follows its name and 6 bytes of fields
                     const size_t at = 131 + 4 + 4 + 2 + 94 + 4 + 4 + 2 + 6;
                     // Changes the high byte of the count, turning 2 into 0x10000002, far more
                     // elements than the file can hold. The load has to end in Failed.
                     b[at + 3] = 0x10;
                 }),
         OwnFileRead::Failed},
        {dir.Path(), OwnFileRead::Failed},  // a folder: cannot be read
    };
    // In the file cut inside the polyline the ellipse is still whole, so the loader must finish
    // reading before it touches the existing zones.
    for (const auto& row : rows) {
        TZonaData set;
        set.Ellipses.push_back(MakeEllipse("keep"));
        set.PolyLines.push_back(MakePolyLine("keep too"));
        EXPECT_EQ(set.LoadLibrary(row.path), row.expected) << row.path;
        ASSERT_EQ(set.Ellipses.size(), 1u) << row.path;
        EXPECT_EQ(set.Ellipses[0]->Name, "keep");
        ASSERT_EQ(set.PolyLines.size(), 1u) << row.path;
        EXPECT_EQ(set.PolyLines[0]->Name, "keep too");
    }
}

TEST(ZoneLibrary, FailedSaveKeepsTheOldFileAndSaysSo) {
    TempDir dir;
    const std::string path = dir.File("lib.lzn");
    TZonaData set;
    set.Ellipses.push_back(MakeEllipse("E1"));
    ASSERT_TRUE(set.SaveLibrary(path));
    // Taken after the successful save of E1 alone, as the reference for the comparison after the
    // failed save of two zones.
    const Bytes before = FileBytes(path);

    ScriptedMessages messages;
    set.Ellipses.push_back(MakeEllipse("E2"));
    {
        // The inner block ends the limit before the file is read back and compared.
        FileSizeLimit limit(0);  // a disk that takes no more bytes
        EXPECT_FALSE(set.SaveLibrary(path));
    }
    EXPECT_EQ(FileBytes(path), before);
    ASSERT_EQ(messages.Count(), 1u);
    // The message gives the file name without its folder, then the reason on a second line.
    EXPECT_EQ(messages.Texts()[0],
              "Ошибка записи данных в файл <lib.lzn>!\nНедостаточно места на диске.");
}

TEST(ZoneSetBlock, RoundTripAppendsAndAppliesTheFlags) {
    TZonaData set;
    set.Ellipses.push_back(MakeEllipse("E1"));
    set.PolyLines.push_back(MakePolyLine("P1"));
    set.ZTolRel = 1.5;
    set.ZTolAbs = 2.5;
    set.TTolPlus = 3.5;
    set.TTolMinus = 4.5;
    set.TTolRel = 5.5;
    set.ShowTolerance = true;
    set.AutoScale = false;
    set.Bounds = {-1, -2, 3, 4};
    set.LineAngle = 70;  // not stored
    ByteWriter w;
    set.Write(w);
    const size_t ellipse = 4 + 2 + 94, polyline = 4 + 2 + 6 + 4 + 20 + 36 + 56;
    // The block has no file header. After the zones come five tolerances (40 bytes), two one-byte
    // flags and four bounds (32), so the total is 4 + 100 + 4 + 128 + 74 = 310.
    EXPECT_EQ(w.Size(), 4 + ellipse + 4 + polyline + 40 + 1 + 1 + 32);

    TZonaData read;
    read.PolyLines.push_back(MakePolyLine("own"));
    ByteReader r1(w.Data());
    read.Read(r1);
    EXPECT_TRUE(r1.AtEnd());
    ByteReader r2(w.Data());
    read.Read(r2);  // a second time: the zones double
    EXPECT_EQ(read.Ellipses.size(), 2u);
    // One own polyline plus one from each of the two reads. The own one stays first because
    // reading adds at the end.
    ASSERT_EQ(read.PolyLines.size(), 3u);
    EXPECT_EQ(read.PolyLines[0]->Name, "own");
    EXPECT_TRUE(read.PolyLines[0]->ShowTolerance) << "applied to zones already there";
    EXPECT_TRUE(read.Ellipses[1]->ShowTolerance);
    // 1.5 + 2.5 + 3.5 + 4.5 + 5.5 = 17.5, and these halves add up exactly in binary. The second
    // read must overwrite the settings, not add to them.
    EXPECT_EQ(read.ZTolRel + read.ZTolAbs + read.TTolPlus + read.TTolMinus + read.TTolRel, 17.5);
    EXPECT_FALSE(read.AutoScale);
    EXPECT_EQ(read.Bounds, (TDrawBounds{-1, -2, 3, 4}));
    EXPECT_EQ(read.PrevBounds, read.Bounds);
    EXPECT_EQ(read.LineAngle, 0);
}

TEST(ZoneSetBlock, CutBlockLeavesTheSetAsItWas) {
    TZonaData set;
    set.Ellipses.push_back(MakeEllipse("E1"));
    set.ShowTolerance = true;
    ByteWriter w;
    set.Write(w);
    // The cuts leave nothing, part of the first count, part of the ellipse record (bytes 4 to
    // 103), and a block of 182 bytes without its last bounds byte. The last cut shows that even
    // complete zones must not be added before the whole block is read.
    for (size_t cut : {size_t(0), size_t(3), size_t(50), w.Size() - 1}) {
        TZonaData read;
        read.Bounds = {1, 1, 2, 2};
        ByteReader r(w.Data().data(), cut);
        EXPECT_THROW(read.Read(r), ReadError) << cut;
        EXPECT_TRUE(read.Ellipses.empty()) << cut;
        EXPECT_FALSE(read.ShowTolerance);
        EXPECT_EQ(read.Bounds, (TDrawBounds{1, 1, 2, 2}));
    }
}
