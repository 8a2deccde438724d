// Hodograph curves and the impedance window in the own graph file.

#include <gtest/gtest.h>

#include "HodographFixtures.h"

namespace {

Bytes WindowBlock(const TWindowGraph& w) {
    ByteWriter out;
    w.Write(out);
    return out.Take();
}

}  // namespace

TEST(HodographFile, CurveAndFlagsRoundTrip) {
    DefaultConfig cfg;
    auto p = MakeHodograph(102, {0.5, 0.6, 0.7}, {1, 2, 3}, {-1, -2, -3});
    p->Curve().Name = "Z";
    p->WindowZ().ValidFlags = {1, 0, 1};
    const Bytes block = WindowBlock(p->WindowZ());

    HodographPole q(102);
    auto w = NewHodographWindow(&q, 0);
    ByteReader r(block);
    w->Read(r);
    EXPECT_TRUE(r.AtEnd());
    auto& z = static_cast<TWindowGodographZ&>(*w);
    ASSERT_EQ(z.CurveCount, 1);
    const auto* c = dynamic_cast<const TGodographZ*>(z.Curves[0].get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Name, "Z");
    EXPECT_EQ(c->PointTimes, (MasReal{0.5, 0.6, 0.7}));
    EXPECT_EQ(c->Times, (MasReal{1, 2, 3}));
    EXPECT_EQ(c->Values, (MasReal{-1, -2, -3}));
    EXPECT_EQ(z.ValidFlags, (MasByte{1, 0, 1}));
    // The same bytes again.
    EXPECT_EQ(WindowBlock(z), block);
}

TEST(HodographFile, PlainHodographWindowAddsNothingButPointTimes) {
    DefaultConfig cfg;
    auto p = MakeHodograph(101, {0.5, 0.6}, {1, 2}, {3, 4});
    auto plain = std::make_unique<TWindowGraph>(p.get(), 0);
    plain->AddCurve()->SetSamples({1, 2}, {3, 4});
    plain->Curves[0]->Pen.Colour = clRed;
    // A record curve of the same samples, plus two Doubles of point times.
    EXPECT_EQ(WindowBlock(p->Window()).size(), WindowBlock(*plain).size() + 16);
    auto w = NewHodographWindow(p.get(), 0);
    ASSERT_NE(dynamic_cast<TWindowGodograph*>(w.get()), nullptr);
    EXPECT_EQ(dynamic_cast<TWindowGodographZ*>(w.get()), nullptr);
}

TEST(HodographFile, FlagCountsAreCheckedAgainstTheBytes) {
    DefaultConfig cfg;
    auto p = MakeHodograph(102, {0.5, 0.6}, {1, 2}, {3, 4});
    p->WindowZ().ValidFlags = {};
    Bytes block = WindowBlock(p->WindowZ());

    HodographPole q(102);
    {  // n = 0: no flags, and no point of the locus is drawn
        TWindowGodographZ w(&q, 0);
        ByteReader r(block);
        w.Read(r);
        EXPECT_TRUE(w.ValidFlags.empty());
        EXPECT_FALSE(static_cast<TGodographZ&>(*w.Curves[0]).PointValid(0));
    }
    // A count past the end of the bytes, and a negative one.
    for (int32_t n : {1000000, -1}) {
        Bytes bad = block;
        const size_t at = bad.size() - 4;
        for (int b = 0; b < 4; ++b)
            bad[at + b] = static_cast<uint8_t>(static_cast<uint32_t>(n) >> (8 * b));
        TWindowGodographZ w(&q, 0);
        ByteReader r(bad);
        EXPECT_THROW(w.Read(r), ReadError) << n;
    }
    // Point times cut short.
    Bytes cut(block.begin(), block.end() - 4 - 8);
    TWindowGodographZ w(&q, 0);
    ByteReader r(cut);
    EXPECT_THROW(w.Read(r), ReadError);
}
