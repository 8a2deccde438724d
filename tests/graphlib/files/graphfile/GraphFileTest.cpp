// The own graph file: its bytes, a display saved and opened again (same bytes, same picture),
// saving over, into nowhere and without a name, and damaged or hostile files.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/files/GraphFile.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/graphlib/hodograph/HodographFixtures.h"
#include "tests/graphlib/record/RecordFixtures.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace {

using Op = RecordingCanvas::Op;

/// A display of two windows: two analog curves (one scaled, shifted and dashed) over a
/// discrete one, zoomed to 5..15 ms, with settings of its own.
std::unique_ptr<TPoleCreate> SampleDisplay(IPoleGraphHost* host = nullptr) {
    const MasReal t = Ramp(21, 0.001);
    // Group 1 puts the two analog curves into one window and group 2 gives the discrete one a
    // window of its own, which is why the tests below expect a WindowCount of 2 and DiscreteOnly
    // in Windows[1].
    MasData ch = {MemoryChannel("Ua", 1, t, Sine(t, 100), 0, clYellow),
                  MemoryChannel("Ib фаза", 1, t, Sine(t, 5), 0, clRed),
                  MemoryChannel("Пуск", 2, {0, 0.004, 0.012}, {0, 1, 0}, 1, clLime)};
    // Scale and shift belong to the channel, so they are set before MakeDisplay builds the curves
    // from it. A negative scale and a shift of one whole sample step make a lost field show in the
    // picture.
    ch[1].Scale = -2;
    ch[1].TimeShift = 0.001;
    // The display takes the program's settings when it is created (the caller restores them).
    ConfigGraph.BackgroundColor = clNavy;
    ConfigGraph.GridVisible = false;
    // Times are kept in seconds: the factor 1000 shows 0.005 as 5 on the axis, to go with the unit
    // name below.
    ConfigGraph.AxisX.UnitFactor = 1000;
    ConfigGraph.AxisX.Name = "мс";
    auto p = MakeDisplay(ch, host);
    p->Name = "Результат";
    // The pen is changed on the finished curve, since it belongs to the curve and not to the
    // channel. Both values are unlike a plain thin line, so that style and width are seen to come
    // back from the file.
    p->Windows[0]->Curves[1]->Pen.Style = PenStyle::Dash;
    p->Windows[0]->Curves[1]->Pen.Width = 2;
    p->SetXStart(0.005);
    p->SetXEnd(0.015);
    p->ApplyXRange();
    return p;
}

/// The display drawn as a vector picture of 800 x 500 pixels.
RecordingCanvas Picture(TPoleGraph& p) {
    // The X range must be settled before the arrangement, which must come before the drawing. The
    // arrangement gets a canvas of its own, so that nothing it may record there gets into the
    // picture that is compared.
    p.ApplyXRange();
    RecordingCanvas picture(800, 500);
    RecordingCanvas measure(800, 500);
    p.ArrangeForSize(measure, 800, 500);
    p.DrawToMetafile(picture);
    return picture;
}

/// The display painted on the screen of a host.
RecordingCanvas Screen(TPoleGraph& p) {
    // The same order as in Picture, but through the arrangement for the host. A display made
    // without a host is compared by Picture alone.
    p.ApplyXRange();
    p.Arrange();
    RecordingCanvas screen(800, 600);
    p.Paint(screen);
    return screen;
}

// Everything is compared exactly, with no tolerance for coordinates. Font sizes are compared by
// the pixel height they come to, not by the way the size was given.
bool SameOp(const Op& a, const Op& b) {
    return a.kind == b.kind && a.points == b.points && a.rect == b.rect && a.text == b.text &&
           a.pen.color == b.pen.color && a.pen.width == b.pen.width && a.pen.style == b.pen.style &&
           a.brush.color == b.brush.color && a.brush.style == b.brush.style &&
           a.font.color == b.font.color && a.font.name == b.font.name &&
           a.font.PixelHeight() == b.font.PixelHeight() && a.color == b.color;
}

// A short text of an operation for the failure message. It leaves out pen and brush styles, font
// name and height, the rectangle's right and bottom and the operation's own color, so two
// operations that SameOp tells apart may read the same here.
std::string Describe(const Op& o) {
    std::string s = std::to_string(static_cast<int>(o.kind)) + " '" + o.text + "' pen " +
                    std::to_string(o.pen.color) + "/" + std::to_string(o.pen.width) + " brush " +
                    std::to_string(o.brush.color) + " font " + std::to_string(o.font.color) +
                    " rect " + std::to_string(o.rect.left) + "," + std::to_string(o.rect.top) +
                    " pts";
    for (const TPoint& p : o.points) s += " " + std::to_string(p.x) + ":" + std::to_string(p.y);
    return s;
}

// The assertions leave only this function when they fail; the test that called it goes on. With
// different counts both lists are printed first, because a comparison by index would not show
// which operation is extra.
void ExpectSamePicture(const RecordingCanvas& a, const RecordingCanvas& b) {
    if (a.Ops().size() != b.Ops().size()) {
        for (const Op& o : a.Ops()) std::printf("A %s\n", Describe(o).c_str());
        for (const Op& o : b.Ops()) std::printf("B %s\n", Describe(o).c_str());
    }
    ASSERT_EQ(a.Ops().size(), b.Ops().size());
    // Two blank pictures would be equal too, so a display that draws nothing must fail here.
    ASSERT_FALSE(a.Ops().empty());
    for (size_t i = 0; i < a.Ops().size(); ++i)
        EXPECT_TRUE(SameOp(a.Ops()[i], b.Ops()[i]))
            << "operation " << i << "\n  " << Describe(a.Ops()[i]) << "\n  "
            << Describe(b.Ops()[i]);
}

Bytes Head() {
    return Bytes(PrvHeader().Bytes.begin(), PrvHeader().Bytes.end());
}

/// A file with the own header and the given body.
Bytes FileOf(const ByteWriter& body) {
    Bytes b = Head();
    b.insert(b.end(), body.Data().begin(), body.Data().end());
    return b;
}

/// The display part of a file up to its window count.
void DisplayStart(ByteWriter& w, int32_t kind, int32_t subKind, int32_t windows) {
    // The fields stand in the order the reader takes them: name, kind, subkind, settings, both
    // ends of the X range, window count. Kind, subkind and count are written as given, so a test
    // can put impossible ones into an otherwise well-formed file.
    WriteFileString(w, "g");
    w.I32(kind);
    w.I32(subKind);
    WriteConfigGraph(w, ConfigGraph);
    w.F64(0);
    w.F64(0);
    w.I32(windows);
}

void WriteFile(const std::string& path, const Bytes& b) {
    // Replaces an existing file without a question, unlike SaveToFile, so tests can lay down an
    // old file without adding to the recorded messages.
    WriteFileAtomic(path, b);
}

Bytes ReadBack(const std::string& path) {
    // A file that is missing or cannot be read gives empty bytes, which then differ from the
    // non-empty content the tests expect.
    return ReadWholeFile(path).value_or(Bytes{});
}

}  // namespace

TEST(GraphFileBytes, HeaderThenTheDisplayThenEachWindowBlock) {
    DefaultConfig cfg;
    TPoleCreate p;
    p.Name = "Осц";
    p.SetXStart(0.25);
    p.SetXEnd(0.5);
    auto w = std::make_unique<TWindowGraph>(&p, 0);
    w->TitleX.Text = "c";
    w->TitleY.Text = "";
    w->Legend.Lines.push_back({"Ua", clRed});
    TGraph* c = w->AddCurve();
    c->Name = "Ua";
    c->Pen = MakeDrawPen(clRed, 3, PenStyle::Dot);
    c->Kind = 0;
    c->Scale = 0.5;
    c->TimeShift = -0.125;
    c->SetSamples({0, 0.5}, {1.5, -2});
    p.Windows.push_back(std::move(w));
    // The count is a field beside the vector and is not moved by push_back, so whoever fills
    // Windows by hand sets it too.
    p.WindowCount = 1;

    // The expected file is put together by hand, field by field, and not with the writer's own
    // string functions, so a change of the order, a width or the encoding shows up here.
    ByteWriter e;
    e.Raw(Head());
    // The length 7 is passed because the text holds zero bytes: without it the string would end
    // after \x03. A name is a four byte count, lowest byte first, then one byte a letter.
    e.Raw(std::string("\x03\0\0\0\xCE\xF1\xF6", 7));  // "Осц" in code page 1251
    // Kind and subkind, both 1 in a display that nobody has changed.
    e.I32(1);
    e.I32(1);
    e.Raw(ConfigGraphToBytes(p.Config));
    e.F64(0.25);
    e.F64(0.5);
    e.I32(1);
    e.Raw(std::string("\x01\0\0\0c", 5));  // X title
    e.I32(0);                              // Y title, empty
    e.I32(1);                              // legend: one line
    e.Raw(std::string("\x02\0\0\0Ua", 6));
    e.I32(static_cast<int32_t>(clRed));
    e.I32(1);  // one curve
    e.Raw(std::string("\x02\0\0\0Ua", 6));
    e.I32(static_cast<int32_t>(clRed));
    e.I32(3);
    // The pen style takes one byte, while color and width before it and the curve's kind after it
    // take four each.
    e.U8(2);  // dot
    e.I32(0);
    e.F64(0.5);
    e.F64(-0.125);
    e.I32(2);
    // Each sample is a time and its value side by side, not all times and then all values. The
    // values are the raw ones: 1.5 is written as it is, not as the 0.75 it becomes with the scale
    // 0.5.
    for (double v : {0.0, 1.5, 0.5, -2.0}) e.F64(v);

    EXPECT_EQ(GraphFileBytes(p), e.Data());
    // Pins the start of the header itself, since the comparison above takes Head() on both sides.
    // The version begins at byte 4 and the title at byte 11.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Head().data()), 14),
              std::string("PRV\0V1.2\0\0\0Fil", 14));
}

TEST(GraphFile, ReopensTheSameDisplayByteForByteAndPixelForPixel) {
    DefaultConfig cfg;
    ScriptedMessages msgs;
    TempDir dir;
    // Both displays get a host, because Screen arranges and paints them as on a screen.
    FakeHost savedHost;
    auto saved = SampleDisplay(&savedHost);
    ASSERT_TRUE(SaveToFile(*saved, dir.File("a.prv")));
    const Bytes file = ReadBack(dir.File("a.prv"));
    // The file on disk and the bytes made in memory must be the same, which lets other tests use
    // GraphFileBytes and LoadFromData without a folder.
    EXPECT_EQ(file, GraphFileBytes(*saved));

    FakeHost host;
    TPoleCreate loaded(&host);
    loaded.Config.Layout = 2;  // whatever the new display had is replaced
    ASSERT_TRUE(LoadFromFile(loaded, dir.File("a.prv")));
    EXPECT_EQ(msgs.Count(), 0u);
    EXPECT_EQ(loaded.SourceFormat, 100);
    EXPECT_EQ(loaded.Name, "Результат");
    EXPECT_EQ(loaded.Kind, 1);
    EXPECT_EQ(loaded.SubKind, 1);
    EXPECT_TRUE(loaded.Config == saved->Config);
    EXPECT_EQ(loaded.XStart, saved->XStart);
    EXPECT_EQ(loaded.XEnd, saved->XEnd);
    // The previous range is not a field of the file; after loading it equals the range just read.
    EXPECT_EQ(loaded.PrevXStart, loaded.XStart);
    EXPECT_EQ(loaded.PrevXEnd, loaded.XEnd);
    ASSERT_EQ(loaded.WindowCount, 2);
    // Height and owner are not in the file either: the height follows the loaded settings, and the
    // owner must be the new display, not the one that was saved.
    for (const auto& w : loaded.Windows) {
        EXPECT_EQ(w->Height, saved->Config.WindowHeight);
        EXPECT_EQ(w->Pole, &loaded);
    }
    EXPECT_EQ(loaded.Windows[1]->DiscreteOnly, 1);
    // Saving what was loaded must give the same file again, so no field is lost or rounded on the
    // way, even one that would not show in the picture.
    EXPECT_EQ(GraphFileBytes(loaded), file);

    ExpectSamePicture(Picture(loaded), Picture(*saved));
    ExpectSamePicture(Screen(loaded), Screen(*saved));
}

TEST(GraphFile, ALongRecordReopensWithTheExtremesAndTimeOrderOfItsSamples) {
    DefaultConfig cfg;
    // 5000 samples: blocks of the reader's pieces and of the extremes that the last one fills
    // only in part. The smallest step where two pieces meet, a gap and the extremes near the
    // pieces' ends, a block that starts with a gap, a time repeated; in the second curve one
    // time goes back. Zeros of both signs strewn over eight blocks, so that the four lanes a
    // block's extremes are gathered in meet them in many orders: a block's extremes must be the
    // very zeros the general rules find.
    const int n = 5000;
    MasReal t = Ramp(n, 1e-4);
    // Every sample from 1024 on moves 5e-5 earlier, so the step from 1023 to 1024 is 5e-5 while
    // its neighbours stay near 1e-4. The smallest step is then found only if the last time of one
    // piece is compared with the first of the next.
    for (int i = 1024; i < n; ++i) t[i] -= 5e-5;
    // A repeated time makes a step of zero. It must neither count as the smallest step nor as time
    // going back, as the checks at the end of the test show.
    t[4001] = t[4000];
    MasReal a = Sine(t, 100), b = Sine(t, 7);
    // Both outliers lie beyond the sine, so they decide the range of the whole curve. Sample 1023
    // is the last of the first 1024. Sample 4997 lies in the last block, which holds 8 samples
    // instead of 64, since 5000 = 78 * 64 + 8.
    a[1023] = -300;
    a[2048] = std::nan("");  // a block that starts with a gap, its least value after it
    a[2050] = -250;
    a[2500] = std::nan("");
    a[4997] = 500;
    // A fixed seed and unsigned arithmetic, which wraps by the rules of the language, give the
    // same pattern of zeros on every run.
    uint32_t seed = 12345;
    for (int k = 3072; k < 3584; ++k) {
        seed = seed * 1664525 + 1013904223;
        // The top byte is a number 0..255: below 40 gives one zero, 40..79 the zero of the other
        // sign, and the rest, about two thirds, an ordinary value.
        const uint32_t r = seed >> 24;
        // The other values here are 1 to 7, so the least value of a block with zeros is a zero. In
        // the second curve they are -1 to -5, so there the greatest is a zero, and the signs are
        // swapped.
        a[k] = r < 40 ? 0.0 : r < 80 ? -0.0 : 1.0 + k % 7;
        b[k] = r < 40 ? -0.0 : r < 80 ? 0.0 : -1.0 - k % 5;
    }
    // A copy, so that the first curve keeps its ascending times. Only sample 3000 goes back, to
    // one step before sample 2999.
    MasReal back = t;
    back[3000] = back[2999] - 1e-4;
    FakeHost savedHost;
    auto saved =
        MakeDisplay({MemoryChannel("Ua", 1, t, a), MemoryChannel("Ib", 2, back, b)}, &savedHost);
    FakeHost host;
    TPoleCreate loaded(&host);
    ASSERT_TRUE(LoadFromData(loaded, GraphFileBytes(*saved)));
    ASSERT_EQ(loaded.WindowCount, 2);
    const TGraph& ua = *loaded.Windows[0]->Curves[0];
    EXPECT_EQ(ua.ValueRange(0, n - 1).Min, -300);
    EXPECT_EQ(ua.ValueRange(0, n - 1).Max, 500);
    for (const auto& w : loaded.Windows) {
        const TGraph& c = *w->Curves[0];
        // Against what is found over the same samples taken anew.
        const TSharedReal times(c.Times.Array());
        EXPECT_EQ(c.TimesAscending(), times.TimeOrder().Ascending) << c.Name;
        EXPECT_EQ(c.MinTimeStep(), times.TimeOrder().MinStep) << c.Name;
        const TCurveValues values(c.Values.Array());
        // The samples as they were saved, bit for bit.
        const TGraph& was = *saved->Windows[&w - &loaded.Windows[0]]->Curves[0];
        ASSERT_EQ(c.SampleCount(), n);
        // Bytes are compared because == would not do: a gap is NaN and is not equal to itself, and
        // 0.0 equals -0.0 although their bits differ.
        EXPECT_EQ(std::memcmp(c.Times.data(), was.Times.data(), n * sizeof(double)), 0) << c.Name;
        const MasReal got = c.Values.Array(), want = was.Values.Array();
        EXPECT_EQ(std::memcmp(got.data(), want.data(), n * sizeof(double)), 0) << c.Name;
        // Each block of zeros first and second of two.
        for (int first = 3008; first < 3584; first += 64) {
            const TMinMax two = c.ValueRange(first, first + 127);
            const TMinMax scan = values.Range(first, first + 127);
            // The signs are compared on their own, as EXPECT_EQ on the values would take 0.0 and
            // -0.0 for the same.
            EXPECT_EQ(std::signbit(two.Min), std::signbit(scan.Min)) << c.Name << " " << first;
            EXPECT_EQ(std::signbit(two.Max), std::signbit(scan.Max)) << c.Name << " " << first;
        }
        // Ranges that begin and end on block borders and inside blocks: 643 is the fourth sample
        // of its block, 2048..2175 is two whole blocks that start with the gap, 4990..4999 runs
        // into the short last block, and 4096..4991 stops just before it.
        for (auto [first, last] : {std::pair{0, n - 1},
                                   {0, 1023},
                                   {1000, 4999},
                                   {643, 4100},
                                   {2040, 2050},
                                   {2048, 2175},
                                   {4990, 4999},
                                   {4096, 4991}}) {
            const TMinMax got = c.ValueRange(first, last);
            const TMinMax want = values.Range(first, last);
            EXPECT_EQ(got.Min, want.Min) << c.Name << " " << first << ".." << last;
            EXPECT_EQ(got.Max, want.Max) << c.Name << " " << first << ".." << last;
            EXPECT_EQ(got.MinAbs, want.MinAbs) << c.Name << " " << first << ".." << last;
        }
    }
    EXPECT_TRUE(ua.TimesAscending());
    // The expected step is taken from the times themselves and not written as 5e-5, because the
    // subtraction of rounded numbers need not give exactly that.
    EXPECT_EQ(ua.MinTimeStep(), t[1024] - t[1023]);
    EXPECT_FALSE(loaded.Windows[1]->Curves[0]->TimesAscending());
    ExpectSamePicture(Screen(loaded), Screen(*saved));
}

TEST(GraphFile, HarmonicSpectrumReopensWithItsBars) {
    DefaultConfig cfg;
    auto p = MakeDisplay({MemoryChannel("Ua", 1, {0, 1, 2, 3, 4, 5}, {0, 1, 100, 3, 20, 5})});
    // The reader picks the class of the curves by the subkind, so it has to agree with the
    // spectrum curve put in below.
    p->SubKind = 2;
    // The spectrum display holds spectrum curves.
    auto w = std::make_unique<TWindowGraph>(p.get(), 0);
    auto spectrum = std::make_unique<TGraphGar>(w.get());
    spectrum->Name = "Ua";
    spectrum->SetSamples({0, 1, 2, 3, 4, 5}, {0, 1, 100, 3, 20, 5});
    // Equal to the tallest bar, the 100 at x = 2.
    spectrum->Fundamental = 100;
    w->AddCurve(std::move(spectrum));
    // MakeDisplay has filled the display with a window of plain curves. It is dropped before the
    // new one goes in, then the count is set by hand and the settings are applied to the new
    // window.
    p->ClearWindows();
    p->Windows.push_back(std::move(w));
    p->WindowCount = 1;
    p->ApplyWindowSettings();

    TPoleCreate loaded;
    ASSERT_TRUE(LoadFromData(loaded, GraphFileBytes(*p)));
    EXPECT_EQ(loaded.SubKind, 2);
    // The cast checks the class that the reader made: a plain curve with the same samples would
    // give null here.
    auto* bars = dynamic_cast<TGraphGar*>(loaded.Windows[0]->Curves[0].get());
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->Fundamental, 100);
    ExpectSamePicture(Picture(loaded), Picture(*p));
}

TEST(GraphFile, HodographsReopenWithTheirWindowsAndCurves) {
    DefaultConfig cfg;
    auto z = MakeHodograph(102, {0.5, 0.6, 0.7}, {1, 2, 3}, {-1, -2, -3});
    // One flag for each of the three points, with the middle one off, so that flags lost or
    // shifted on loading are noticed.
    z->WindowZ().ValidFlags = {1, 0, 1};
    auto xy = MakeHodograph(101, {0.1, 0.2}, {5, 6}, {7, 8});
    for (HodographPole* saved : {z.get(), xy.get()}) {
        saved->ApplyWindowSettings();
        TPoleCreate loaded;
        const Bytes file = GraphFileBytes(*saved);
        ASSERT_TRUE(LoadFromData(loaded, file)) << saved->SubKind;
        EXPECT_EQ(loaded.Kind, 2);
        EXPECT_EQ(loaded.SubKind, saved->SubKind);
        ASSERT_EQ(loaded.WindowCount, 1);
        const TWindowGraph* w = loaded.Windows[0].get();
        if (saved->SubKind == 102) {
            const auto* zw = dynamic_cast<const TWindowGodographZ*>(w);
            ASSERT_NE(zw, nullptr);
            EXPECT_EQ(zw->ValidFlags, (MasByte{1, 0, 1}));
            EXPECT_NE(dynamic_cast<const TGodographZ*>(zw->Curves[0].get()), nullptr);
        } else {
            // The first cast would also succeed for a class derived from TWindowGodograph, so the
            // second one makes sure that subkind 101 did not get the Z window.
            ASSERT_NE(dynamic_cast<const TWindowGodograph*>(w), nullptr);
            EXPECT_EQ(dynamic_cast<const TWindowGodographZ*>(w), nullptr);
            const auto* c = dynamic_cast<const TGodograph*>(w->Curves[0].get());
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->PointTimes, (MasReal{0.1, 0.2}));
        }
        EXPECT_EQ(GraphFileBytes(loaded), file);
        ExpectSamePicture(Picture(loaded), Picture(*saved));
    }
}

TEST(GraphFile, FileWithTwoDisplaysShowsTheLast) {
    DefaultConfig cfg;
    auto first = SampleDisplay();
    auto second = MakeDisplay({MemoryChannel("x", 1, {0, 1}, {0, 1})});
    second->Name = "второй";
    Bytes b = GraphFileBytes(*first);
    const Bytes more = GraphFileBytes(*second);
    // A file has one header and then display after display, so the second one is added without its
    // own header. Each display read takes the place of the one before it.
    b.insert(b.end(), more.begin() + kDataFileHeaderSize, more.end());
    TPoleCreate loaded;
    EXPECT_TRUE(LoadFromData(loaded, b));
    EXPECT_EQ(loaded.Name, "второй");
    EXPECT_EQ(loaded.WindowCount, 1);
}

TEST(LoadFromFile, AFileCutAnywhereIsSaidWithTheDisplayShownFromWhatWasRead) {
    DefaultConfig cfg;
    // Files of several displays of every kind. A cut exactly where a display ends leaves a
    // whole file of the displays before it, which opens without a word; any other cut is a
    // read error that names the last display read whole, which is shown.
    std::vector<std::unique_ptr<TPoleGraph>> keep;
    keep.push_back(SampleDisplay());
    keep.push_back(MakeDisplay({MemoryChannel("x", 1, {0, 1}, {0, 1})}));
    keep.back()->Name = "второй";
    auto z = MakeHodograph(102, {0.5, 0.6}, {1, 2}, {-1, -2});
    z->WindowZ().ValidFlags = {1, 0};
    z->Name = "Z";
    keep.push_back(std::move(z));
    // Without a name the message must leave out the quotation marks as well, which the expected
    // text below allows for.
    keep.push_back(MakeHodograph(101, {0.1, 0.2}, {5, 6}, {7, 8}));  // no name
    // Plain pointers into keep, which owns the displays and has to outlive this list. The files
    // end with different displays and differ in how many they hold.
    const std::vector<std::vector<const TPoleGraph*>> files = {
        {keep[0].get(), keep[1].get()},
        {keep[2].get(), keep[0].get(), keep[3].get()},
        {keep[3].get(), keep[1].get()},
    };
    for (const auto& displays : files) {
        Bytes file = Head();
        std::vector<Bytes> alone;  // each display as a file of its own
        std::vector<size_t> ends;  // where each display ends in the file
        for (const TPoleGraph* d : displays) {
            alone.push_back(GraphFileBytes(*d));
            file.insert(file.end(), alone.back().begin() + kDataFileHeaderSize, alone.back().end());
            ends.push_back(file.size());
        }
        // Every length is tried, from an empty file through each byte of the header up to the
        // whole file.
        for (size_t size = 0; size <= file.size(); ++size) {
            // Counts the displays that fit whole into the cut. With ends at 500 and 800, a cut at
            // 600 gives 1 and is an error, a cut at 500 gives 1 exactly at an end and is silent,
            // and a cut at 499 gives 0.
            size_t whole = 0;
            while (whole < ends.size() && ends[whole] <= size) ++whole;
            const bool atEnd = whole > 0 && ends[whole - 1] == size;
            ScriptedMessages msgs;
            TPoleCreate p;
            // A mark of the state before loading: while no display has been read whole, the name
            // must stay and no window may appear.
            p.Name = "до";
            const bool read = LoadFromData(p, Bytes(file.begin(), file.begin() + size));
            const std::string at = std::to_string(displays.size()) + " displays cut at " +
                                   std::to_string(size) + " of " + std::to_string(file.size());
            // The result tells whether a display is shown, not whether the file was whole: it is
            // true with an error message too, once one display was complete.
            EXPECT_EQ(read, whole > 0) << at;
            if (whole > 0)
                EXPECT_EQ(GraphFileBytes(p), alone[whole - 1]) << at;
            else
                EXPECT_TRUE(p.Name == "до" && p.Windows.empty()) << at;
            if (atEnd) {
                EXPECT_EQ(msgs.Count(), 0u) << at;
                continue;
            }
            ASSERT_EQ(msgs.Count(), 1u) << at;
            const std::string& text = msgs.All()[0].text;
            EXPECT_EQ(msgs.All()[0].kind, MsgKind::Error) << at;
            // rfind with position 0 can match only at the very start, so this is a test of the
            // beginning. The text may go on with a detail that depends on where the cut fell.
            EXPECT_EQ(text.rfind("Ошибка чтения с файла!\nФайл короче, чем его содержимое", 0), 0u)
                << at << ": " << text;
            if (whole == 0) {
                // With nothing read whole the message must not claim that a display is shown. This
                // includes a cut right after the header: a header without a display is an error
                // too.
                EXPECT_EQ(text.find("Показан"), std::string::npos) << at << ": " << text;
                continue;
            }
            const std::string name = displays[whole - 1]->Name;
            const std::string shown = "\nПоказан последний целиком прочитанный график" +
                                      (name.empty() ? std::string() : " «" + name + "»") +
                                      " (прочитано графиков: " + std::to_string(whole) + ").";
            EXPECT_TRUE(text.ends_with(shown)) << at << ": " << text;
        }
    }
}

TEST(SaveToFile, AsksBeforeReplacingAndLeavesTheOldFileOnNo) {
    DefaultConfig cfg;
    TempDir dir;
    const std::string path = dir.File("r.PRV");
    WriteFile(path, Bytes{1, 2, 3});
    auto p = SampleDisplay();

    ScriptedMessages msgs;
    // The answer is given before the call, since SaveToFile asks and goes on within it.
    msgs.Answer(mrNo);
    EXPECT_FALSE(SaveToFile(*p, path));
    ASSERT_EQ(msgs.Count(), 1u);
    EXPECT_EQ(msgs.All()[0].text, "Файл с таким именем уже существует. Переписать?");
    EXPECT_EQ(msgs.All()[0].kind, MsgKind::Confirmation);
    EXPECT_EQ(msgs.All()[0].buttons, unsigned(mbYesNo));
    EXPECT_EQ(ReadBack(path), (Bytes{1, 2, 3}));

    msgs.Answer(mrYes);
    EXPECT_TRUE(SaveToFile(*p, path));
    EXPECT_EQ(ReadBack(path), GraphFileBytes(*p));
}

TEST(SaveToFile, NoNameNoFolderOrAFailedWriteIsReportedAndLeavesNothingBehind) {
    DefaultConfig cfg;
    TempDir dir;
    auto p = SampleDisplay();
    ScriptedMessages msgs;
    // If a question came up where none is expected, it would be answered and the save would go on,
    // but its text would then spoil the exact lists compared below.
    msgs.SetDefaultAnswer(mrYes);

    EXPECT_FALSE(SaveToFile(*p, ""));
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"Не задано имя файла!"});

    msgs.Clear();
    const std::string nowhere = dir.File("нет/r.prv");
    EXPECT_FALSE(SaveToFile(*p, nowhere));
    EXPECT_EQ(msgs.Texts(),
              std::vector<std::string>{"Папка не существует <" + dir.File("нет/") + ">!"});
    // Saving does not create the missing folder.
    EXPECT_FALSE(DirectoryExists(dir.File("нет")));

    // A folder in the way of the file: the write fails and is reported; the folder stays.
    msgs.Clear();
    ASSERT_EQ(::mkdir(dir.File("d.prv").c_str(), 0755), 0);
    EXPECT_FALSE(SaveToFile(*p, dir.File("d.prv")));
    // The list holds the error alone: for a folder in the file's place there is no question about
    // replacing.
    EXPECT_EQ(msgs.Texts(),
              std::vector<std::string>{
                  "Ошибка записи в файл <d.prv>!\nНа месте файла папка с тем же именем."});
    EXPECT_TRUE(DirectoryExists(dir.File("d.prv")));
    EXPECT_FALSE(TemporaryLeftBeside(dir.File("d.prv")));
}

TEST(SaveToFile, ALongDisplayStreamsTheBytesItAlwaysHadAndAFailureKeepsTheOldFile) {
    DefaultConfig cfg;
    TempDir dir;
    const std::string path = dir.File("long.prv");
    auto p = LongWriterRecord();
    const Bytes bytes = GraphFileBytes(*p);  // the bytes written before the file streamed
    // Size and hash are fixed numbers, because the comparison of the saved file with
    // GraphFileBytes would still hold if both changed in the same way.
    EXPECT_EQ(bytes.size(), 1920915u);
    EXPECT_EQ(BytesHash(bytes), 0xe345fc365d1a898aull);
    ScriptedMessages msgs;
    ASSERT_TRUE(SaveToFile(*p, path));
    EXPECT_EQ(ReadBack(path), bytes);

    // A write that fails after the first megabyte: reported, the old file stays.
    msgs.SetDefaultAnswer(mrYes);
    WriteFile(path, Bytes{1, 2, 3});
    {
        // The limit lies between one megabyte and the 1920915 bytes of the file, so the write
        // begins well and fails later. The inner block ends the limit before the files are looked
        // at again.
        FileSizeLimit limit(1500000);
        EXPECT_FALSE(SaveToFile(*p, path));
    }
    // Only the last message is compared, as the question about replacing the existing file came
    // before it.
    EXPECT_EQ(msgs.Texts().back(),
              "Ошибка записи в файл <long.prv>!\nНедостаточно места на диске.");
    EXPECT_EQ(ReadBack(path), (Bytes{1, 2, 3}));
    EXPECT_FALSE(TemporaryLeftBeside(path));
}

TEST(SaveToFile, ProgressFromTheStartAndACancelledSaveOrLoadChangesNothing) {
    DefaultConfig cfg;
    TempDir dir;
    const std::string path = dir.File("long.prv");
    auto p = LongWriterRecord();
    ScriptedMessages msgs;

    // 0 before anything is written, then the share written megabyte by megabyte, up to all.
    std::vector<double> told;
    ASSERT_TRUE(SaveToFile(*p, path, [&](double done) {
        // Looked at in the first call only: at that moment no temporary file may exist yet,
        // whereas later calls come while it is being written.
        if (told.empty()) EXPECT_FALSE(TemporaryLeftBeside(path));
        told.push_back(done);
        return true;
    }));
    ASSERT_GE(told.size(), 3u);
    EXPECT_EQ(told.front(), 0);
    // One megabyte is 1048576 of 1920915 bytes, a share of about 0.55.
    EXPECT_GT(told[1], 0.4);  // a megabyte of about two
    EXPECT_LT(told[1], 0.6);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), 1);
    // Kept for the loading part, since the file on disk is overwritten with three bytes in each
    // turn below.
    const Bytes saved = ReadBack(path);

    // Cancelled at the start, in the middle or at the end: the old file stays, nothing is left
    // beside it, and the question answered is all the user heard.
    msgs.SetDefaultAnswer(mrYes);
    for (const size_t stopAt : {size_t{1}, size_t{2}, told.size()}) {
        SCOPED_TRACE(stopAt);
        WriteFile(path, Bytes{1, 2, 3});
        msgs.Clear();
        size_t calls = 0;
        // The callback answers false on call number stopAt: with 1 the first call gives 1 < 1. The
        // last value, told.size(), stops at the final word, when everything is written but the old
        // file must still stay.
        EXPECT_FALSE(SaveToFile(*p, path, [&](double) { return ++calls < stopAt; }));
        // After the refusal the callback is not asked again.
        EXPECT_EQ(calls, stopAt);
        EXPECT_EQ(msgs.Texts(), std::vector<std::string>{kOverwriteQuestionText});
        EXPECT_EQ(ReadBack(path), (Bytes{1, 2, 3}));
        EXPECT_FALSE(TemporaryLeftBeside(path));
    }

    // The load tells the share read curve by curve; stopped, it leaves the display as it was.
    WriteFile(path, saved);
    msgs.Clear();
    told.clear();
    TPoleCreate loaded;
    loaded.Progress = [&](double done) {
        told.push_back(done);
        return true;
    };
    ASSERT_TRUE(LoadFromFile(loaded, path));
    EXPECT_EQ(told.size(), 4u);  // one word a curve (the file's two megabytes come at once)
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_GT(told.front(), 0.5);
    EXPECT_EQ(told.back(), 1);
    EXPECT_TRUE(static_cast<bool>(loaded.Progress));  // the display's own again
    TPoleCreate stopped;
    // The counter lives in the lambda itself, which is why it is mutable. The first call gives 1 <
    // 2 and goes on, the second stops, so one curve has been read by then and must not show in the
    // display.
    stopped.Progress = [calls = 0](double) mutable { return ++calls < 2; };
    EXPECT_FALSE(LoadFromFile(stopped, path));
    EXPECT_TRUE(stopped.Windows.empty());
    EXPECT_EQ(stopped.Kind, TPoleCreate().Kind);
    EXPECT_EQ(msgs.Count(), 0u);
}

TEST(LoadFromFile, MissingFileOrForeignHeaderGivesFalseSilently) {
    DefaultConfig cfg;
    TempDir dir;
    ScriptedMessages msgs;
    TPoleCreate p;
    EXPECT_FALSE(LoadFromFile(p, dir.File("none.prv")));
    EXPECT_EQ(p.SourceFormat, 255);  // a missing file changes nothing

    // The same file with version "V1.1", and with another title.
    auto d = SampleDisplay();
    // Byte 7 is the last digit of "V1.2" and byte 11 the first letter of the title. One changed
    // byte is enough for the header to be taken as foreign.
    for (auto [offset, byte] : {std::pair<size_t, uint8_t>{7, '1'}, {11, 'f'}}) {
        Bytes b = GraphFileBytes(*d);
        b[offset] = byte;
        TPoleCreate q;
        EXPECT_FALSE(LoadFromData(q, b));
        EXPECT_EQ(q.WindowCount, 0);
        // The format is set although the file was refused, unlike with a missing file, where it
        // keeps the 255 of a new display.
        EXPECT_EQ(q.SourceFormat, 100);
    }
    EXPECT_EQ(msgs.Count(), 0u);
}

TEST(LoadFromFile, TruncatedFilesReportAReadErrorAndChangeNothing) {
    DefaultConfig cfg;
    const Bytes whole = GraphFileBytes(*SampleDisplay());
    const size_t display = kDataFileHeaderSize;
    // The name takes 4 bytes of length and 9 letters of one byte each, kind and subkind take 4
    // bytes each. The 16 on the next line are the two ends of the X range, so windows is where the
    // window count starts.
    const size_t config = display + 4 + 9 + 8;  // after name "Результат", kind, subkind
    const size_t windows = config + kConfigGraphSize + 16;
    // The cuts fall right after the header, in the letters of the name (4 bytes of length and 2
    // letters), inside the settings, in the middle of the window count, within the windows and one
    // byte before the end.
    for (size_t size : {size_t{0}, size_t{100}, display, display + 6, config + 100, windows + 2,
                        windows + 60, whole.size() - 1}) {
        ScriptedMessages msgs;
        TPoleCreate p;
        p.Name = "до";
        // Name and layout differ from what the file holds, so settings taken over too early,
        // before the whole display is read, would be seen.
        p.Config.Layout = 2;
        const TConfigGraph before = p.Config;
        EXPECT_FALSE(LoadFromData(p, Bytes(whole.begin(), whole.begin() + size))) << size;
        ASSERT_EQ(msgs.Count(), 1u) << size;
        EXPECT_EQ(
            msgs.All()[0].text.rfind("Ошибка чтения с файла!\nФайл короче, чем его содержимое", 0),
            0u)
            << size << ": " << msgs.All()[0].text;
        EXPECT_EQ(p.Name, "до");
        EXPECT_EQ(p.Kind, 1);
        EXPECT_TRUE(p.Config == before);
        EXPECT_EQ(p.WindowCount, 0);
        EXPECT_TRUE(p.Windows.empty());
    }
}

TEST(LoadFromFile, TrailingBytesAfterACompleteDisplayAreReportedButTheDisplayStays) {
    DefaultConfig cfg;
    Bytes b = GraphFileBytes(*SampleDisplay());
    // The single byte is taken as the start of another display, too short even for the length of
    // its name. Hence the message about a short file, though the display before it is whole.
    b.push_back(7);
    ScriptedMessages msgs;
    TPoleCreate p;
    EXPECT_TRUE(LoadFromData(p, b));
    EXPECT_EQ(msgs.Texts(),
              std::vector<std::string>{"Ошибка чтения с файла!\nФайл короче, чем его содержимое.\n"
                                       "Показан последний целиком прочитанный график «Результат» "
                                       "(прочитано графиков: 1)."});
    EXPECT_EQ(p.WindowCount, 2);
}

TEST(LoadFromFile, HostileCountsAndUnknownDisplayTypesAreReadErrors) {
    DefaultConfig cfg;
    constexpr int32_t kHuge = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* what;
        std::function<void(ByteWriter&)> body;
        std::string said = "";  // the reason under the message
    };
    // The largest count an int32 can hold is refused for want of room in the file, and the reason
    // repeats the number.
    const std::string huge =
        "\nФайл короче, чем его содержимое: в нём нет места для 2147483647 записей.";
    // The two empty titles of a window; the legend count comes next.
    const auto emptyWindowHead = [](ByteWriter& w) {
        WriteFileString(w, "");
        WriteFileString(w, "");
    };
    const std::vector<Case> cases = {
        {"window count", [](ByteWriter& w) { DisplayStart(w, 1, 1, kHuge); }, huge},
        {"negative window count", [](ByteWriter& w) { DisplayStart(w, 1, 1, -1); },
         "\nНеверное число записей: -1."},
        {"legend count",
         [&](ByteWriter& w) {
             // The file ends right after the legend count. The reason names one record here, not
             // the whole count as for windows, curves and points.
             DisplayStart(w, 1, 1, 1);
             emptyWindowHead(w);
             w.I32(kHuge);
         },
         "\nФайл короче, чем его содержимое: в нём нет места для 1 записи."},
        {"curve count",
         [&](ByteWriter& w) {
             DisplayStart(w, 1, 1, 1);
             emptyWindowHead(w);
             w.I32(0);
             w.I32(kHuge);
         },
         huge},
        {"point count",
         [&](ByteWriter& w) {
             DisplayStart(w, 1, 1, 1);
             emptyWindowHead(w);
             w.I32(0);
             w.I32(1);
             WriteFileString(w, "c");
             // The rest of a curve before its point count: color, width, one byte of style, kind,
             // scale and shift.
             w.Zeros(4 + 4 + 1 + 4 + 8 + 8);
             w.I32(kHuge);
             // Room for four points of 16 bytes each, so the count is refused although some points
             // could be read.
             w.Zeros(64);
         },
         huge},
        {"name length", [](ByteWriter& w) { w.I32(kHuge); }, "\nФайл короче, чем его содержимое."},
        {"kind 3", [](ByteWriter& w) { DisplayStart(w, 3, 1, 0); }},
        {"subkind 7",
         [&](ByteWriter& w) {
             // The window is complete, with no legend lines and no curves, so the subkind is the
             // one thing wrong. Such a file gives the message without a reason under it.
             DisplayStart(w, 1, 7, 1);
             emptyWindowHead(w);
             w.I32(0);
             w.I32(0);
         }},
    };
    for (const Case& c : cases) {
        ByteWriter body;
        c.body(body);
        ScriptedMessages msgs;
        TPoleCreate p;
        EXPECT_FALSE(LoadFromData(p, FileOf(body))) << c.what;
        // The whole text is compared, so the reason has to match to the letter and a second
        // message would fail the test.
        EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"Ошибка чтения с файла!" + c.said})
            << c.what;
        EXPECT_EQ(p.WindowCount, 0) << c.what;
        EXPECT_EQ(p.SubKind, 1) << c.what;
    }
}

TEST(LoadFromFile, ARangeThatIsNoNumberShowsTheWholeRecord) {
    DefaultConfig cfg;
    auto d = SampleDisplay();
    // Set past the setters, and only the start. The end is still 0.015 and would be a usable
    // number by itself.
    d->XStart = std::numeric_limits<double>::quiet_NaN();
    TPoleCreate p;
    ASSERT_TRUE(LoadFromData(p, GraphFileBytes(*d)));
    // Both ends are dropped, the good one too. ApplyXRange then turns the empty range 0..0 into
    // the whole record.
    EXPECT_EQ(p.XStart, 0);
    EXPECT_EQ(p.XEnd, 0);
    p.ApplyXRange();
    EXPECT_EQ(p.XStart, d->GetMinX());
    EXPECT_EQ(p.XEnd, d->GetMaxX());
}

TEST(LoadFromFile, AFileThatCannotBeReadIsAReadError) {
    DefaultConfig cfg;
    TempDir dir;
    ScriptedMessages msgs;
    TPoleCreate p;
    EXPECT_FALSE(LoadFromFile(p, dir.Path()));  // a folder, not a file
    // Unlike a missing file, which gives false in silence, a path that exists but cannot be read
    // is reported, here with no reason under the message.
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"Ошибка чтения с файла!"});
}
