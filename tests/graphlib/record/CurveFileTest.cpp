/*
 * Checks the binary form of curves and windows by writing a record into a ByteWriter and reading
 * it back, or by laying out its bytes by hand to break one field. A window record holds two
 * titles, then the legend and the curves, each behind its own count. The class of the curves read
 * depends on the SubKind of the display that owns the window, so each test sets it before reading.
 */
#include <gtest/gtest.h>

#include <limits>

#include "RecordFixtures.h"
#include "graphlib/core/DataFileHeader.h"

TEST(CurveRecord, RoundTripIsExactAndDropsTheEffectivePair) {
    TGraph c(nullptr);
    c.Name = "Ua фаза";
    c.Pen = MakeDrawPen(clFuchsia, 2, PenStyle::Dash);
    c.Kind = 1;
    c.Scale = -0.3;
    c.TimeShift = 1e-7;
    c.SetSamples({0, 0.1, 1.0 / 3}, {std::numeric_limits<double>::denorm_min(), -2.5, 1e300});
    c.AltTimes = {1};
    c.AltValues = {2};
    ByteWriter w;
    c.Write(w);
    // The length takes 4 bytes and the name 7. The fixed 33 are colour 4, width 4, style 1, kind
    // 4, scale 8, shift 8 and count 4. Each of the 3 points adds a time and a value of 8 bytes
    // each, so the total is 92.
    EXPECT_EQ(w.Size(), 4 + 7 + 33 + 3 * 16u);  // "Ua фаза" is 7 bytes in code page 1251

    TGraph r(nullptr);
    ByteReader in(w.Data());
    r.Read(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(r.Name, c.Name);
    EXPECT_EQ(r.Pen, c.Pen);
    EXPECT_EQ(r.Kind, 1);
    EXPECT_EQ(r.Scale, -0.3);
    EXPECT_EQ(r.TimeShift, 1e-7);
    EXPECT_EQ(r.Count, 3);
    EXPECT_EQ(r.Times, c.Times);
    EXPECT_EQ(r.Values, c.Values);
    EXPECT_TRUE(r.AltTimes.empty());
}

TEST(CurveRecord, CountsAreCheckedAgainstTheBytesLeft) {
    ByteWriter w;
    WriteFileString(w, "a");
    w.I32(0);
    w.I32(1);
    w.U8(0);
    w.I32(0);
    w.F64(1);
    w.F64(0);
    // Only 16 bytes follow, enough for one point. Trusting this count would ask for about 32 GiB
    // before the end of the data was noticed.
    w.I32(std::numeric_limits<int32_t>::max());  // far more points than bytes
    w.F64(0);
    w.F64(0);
    TGraph c(nullptr);
    ByteReader r(w.Data());
    EXPECT_THROW(c.Read(r), ReadError);

    ByteWriter neg;
    WriteFileString(neg, "a");
    // Zeros stand for colour, width, style, kind, scale and shift, so the negative count is the
    // first bad field.
    neg.Zeros(4 + 4 + 1 + 4 + 8 + 8);
    neg.I32(-5);
    ByteReader rn(neg.Data());
    EXPECT_THROW(c.Read(rn), ReadError);
}

TEST(CurveRecord, UnknownPenStyleAndWidthAreKeptDrawable) {
    ByteWriter w;
    WriteFileString(w, "");
    w.I32(clRed);
    w.I32(1000000);
    w.U8(200);
    w.I32(0);
    w.F64(1);
    w.F64(0);
    w.I32(0);
    TGraph c(nullptr);
    ByteReader r(w.Data());
    c.Read(r);
    EXPECT_EQ(c.Pen.Style, PenStyle::Solid);
    EXPECT_LE(c.Pen.Width, 50);
}

TEST(WindowRecord, RoundTripOfTitlesLegendAndCurves) {
    DefaultConfig cfg;
    auto p = MakeDisplay({MemoryChannel("a", 1, {0, 1}, {2, 3}, 0, clRed),
                          MemoryChannel("b", 1, {0, 2}, {4, 5}, 1, clBlue)});
    TWindowGraph& w = *p->Windows[0];
    w.TitleX.Text = "мс";
    w.TitleY.Text = "кВ";
    ByteWriter out;
    w.Write(out);

    TPoleCreate q;
    // SubKind 1 makes the reader build ordinary curves.
    q.SubKind = 1;
    TWindowGraph r(&q, 0);
    ByteReader in(out.Data());
    r.Read(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(r.TitleX.Text, "мс");
    EXPECT_EQ(r.TitleY.Text, "кВ");
    ASSERT_EQ(r.Legend.Lines.size(), 2u);
    EXPECT_EQ(r.Legend.Lines[1].Text, "b");
    EXPECT_EQ(r.Legend.Lines[1].Colour, clBlue);
    ASSERT_EQ(r.CurveCount, 2);
    EXPECT_EQ(r.Curves[1]->Times, (MasReal{0, 2}));
    // The owner must be the window that reads the record, not the one that wrote it.
    EXPECT_EQ(r.Curves[1]->Window, &r);
    EXPECT_EQ(r.DiscreteOnly, 0);
}

TEST(WindowRecord, SpectrumCurvesTakeTheirFundamentalFromOrderOne) {
    DefaultConfig cfg;
    TPoleCreate q;
    q.SubKind = 2;
    TWindowGraph w(&q, 0);
    auto g = std::make_unique<TGraphGar>(&w);
    // Order 1 stands at index 2 with the value 7, the fundamental expected after reading.
    g->SetSamples({-1, 0, 1, 2, 3}, {0, 0.1, 7, 1, 0});
    g->Fundamental = 7;
    w.AddCurve(std::move(g));
    ByteWriter out;
    w.Write(out);
    TWindowGraph r(&q, 0);
    ByteReader in(out.Data());
    r.Read(in);
    auto* spectrum = dynamic_cast<TGraphGar*>(r.Curves[0].get());
    ASSERT_NE(spectrum, nullptr);
    EXPECT_EQ(spectrum->Fundamental, 7);
}

TEST(WindowRecord, BrokenCountsAndUnknownDisplaysAreReadErrors) {
    DefaultConfig cfg;
    TPoleCreate q;
    q.SubKind = 1;
    struct Case {
        const char* what;
        ByteWriter bytes;
    };
    std::vector<Case> cases(3);
    cases[0].what = "legend count";
    WriteFileString(cases[0].bytes, "x");
    WriteFileString(cases[0].bytes, "y");
    cases[0].bytes.I32(1 << 30);
    cases[1].what = "curve count";
    WriteFileString(cases[1].bytes, "");
    WriteFileString(cases[1].bytes, "");
    // An empty legend lets the reader get as far as the curve count.
    cases[1].bytes.I32(0);
    cases[1].bytes.I32(std::numeric_limits<int32_t>::max());
    cases[2].what = "title length";
    cases[2].bytes.I32(1000);
    for (const Case& c : cases) {
        TWindowGraph w(&q, 0);
        ByteReader r(c.bytes.Data());
        EXPECT_THROW(w.Read(r), ReadError) << c.what;
    }

    TPoleCreate h;
    h.SubKind = 101;  // hodograph curves are not ordinary curves
    // This record is well formed; only the kind of the reading display makes it fail.
    TWindowGraph src(&q, 0);
    src.AddCurve();
    ByteWriter out;
    src.Write(out);
    TWindowGraph w(&h, 0);
    ByteReader r(out.Data());
    EXPECT_THROW(w.Read(r), ReadError);
}
