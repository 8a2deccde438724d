// The values of a curve kept as a record stores them: each value is the stored sample times the
// multiplier plus the offset, exactly as the doubles widened from it; ranges over stored samples
// equal a plain scan; a change gives the holder doubles of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "graphlib/record/CurveValues.h"

namespace {

using TStorage = TSampleColumn::TStorage;

/// A column of n samples of the storage, each filled by value(i) (0 or 1 for bits).
template <class Value>
TSampleColumn Column(TStorage storage, size_t n, Value value) {
    TSampleColumn c;
    switch (storage) {
        case TStorage::Int16: {
            int16_t* p = c.MakeInt16(n);
            for (size_t i = 0; i < n; ++i) p[i] = static_cast<int16_t>(value(i));
            break;
        }
        case TStorage::Int32: {
            int32_t* p = c.MakeInt32(n);
            for (size_t i = 0; i < n; ++i) p[i] = static_cast<int32_t>(value(i));
            break;
        }
        case TStorage::Float32: {
            float* p = c.MakeFloat32(n);
            for (size_t i = 0; i < n; ++i) p[i] = static_cast<float>(value(i));
            break;
        }
        case TStorage::Float64: {
            double* p = c.MakeFloat64(n);
            for (size_t i = 0; i < n; ++i) p[i] = value(i);
            break;
        }
        default: {
            uint64_t* w = c.MakeBits(n);
            for (size_t i = 0; i < n; ++i)
                if (value(i) != 0) w[i / 64] |= uint64_t(1) << (i % 64);
            break;
        }
    }
    return c;
}

/// A plain scan: extremes and smallest absolute value of values[first..last].
TMinMax Scan(const MasReal& v, size_t first, size_t last) {
    TMinMax m;
    m.Empty = false;
    m.Min = m.Max = v[first];
    m.MinAbs = std::fabs(v[first]);
    for (size_t i = first; i <= last; ++i) {
        m.Min = std::min(m.Min, v[i]);
        m.Max = std::max(m.Max, v[i]);
        m.MinAbs = std::min(m.MinAbs, std::fabs(v[i]));
    }
    return m;
}

/// Pseudo-random samples of -30000..30000.
double Noise(size_t i) {
    return static_cast<double>((i * 2654435761u) % 60001) - 30000;
}

}  // namespace

TEST(CurveValues, StoredSamplesReadAsTheDoublesWidenedFromThem) {
    const double A = -0.015625, B = 3.25;
    for (TStorage storage :
         {TStorage::Int16, TStorage::Int32, TStorage::Float32, TStorage::Float64, TStorage::Bits}) {
        const bool bits = storage == TStorage::Bits;
        auto value = [&](size_t i) { return bits ? static_cast<double>(i % 3 == 0) : Noise(i); };
        const size_t n = 1000;
        TSampleColumn column = Column(storage, n, value);
        const MasReal widened = column.Values(A, B);  // what the display held before
        const TCurveValues v(std::move(column), A, B);
        EXPECT_EQ(v.Storage(), storage);
        ASSERT_EQ(v.size(), n);
        EXPECT_EQ(v, widened);
        EXPECT_EQ(v.Array(), widened);
        EXPECT_EQ(MasReal(v.begin(), v.end()), widened);
        MasReal part(10);
        v.Read(995, 5, part.data());
        EXPECT_TRUE(std::equal(part.begin(), part.begin() + 5, widened.begin() + 995));
        EXPECT_EQ(v.Doubles(), nullptr);
    }
}

TEST(CurveValues, RangesOfStoredSamplesEqualAPlainScan) {
    // Bits are summed up in blocks of 4096 samples; the last of them is cut short.
    const size_t n = 10 * 4096 - 10;
    const std::vector<std::pair<size_t, size_t>> ranges = {
        {0, 0},         {7, 7},       {0, 63},        {63, 64},
        {64, 127},      {1, 126},     {0, 128},       {100, 300},
        {63, 1088},     {1000, 4000}, {4095, 8193},   {4096, 3 * 4096},
        {5000, 30000},  {0, n - 1},   {n - 1, n - 1}, {n - 9000, n - 1},
        {n - 5, n + 10}};
    struct Case {
        const char* name;
        TStorage storage;
        double (*value)(size_t);
        double A, B;
    };
    const Case cases[] = {
        {"int16 inverted", TStorage::Int16, Noise, -0.01, 2},
        // 16-bit samples whose values keep one sign, or cross 0 with no offset, or hold the
        // lowest value, which marks no gap here: the blocks' extremes from the stored values.
        {"int16 above 0", TStorage::Int16, Noise, 0.5, 20000},
        {"int16 below 0", TStorage::Int16, Noise, -0.25, -10000},
        {"int16 no offset", TStorage::Int16, Noise, 0.01, 0},
        {"int16 lowest", TStorage::Int16,
         [](size_t i) { return i % 777 == 5 ? -32768.0 : Noise(i); }, -1, 0},
        {"float", TStorage::Float32, [](size_t i) { return std::sin(i * 0.01) * 7; }, 1, 0},
        {"bits mixed", TStorage::Bits, [](size_t i) { return double((i / 100) % 2); }, 2.5, -1},
        {"bits one edge", TStorage::Bits, [](size_t i) { return double(i == 1000); }, 1, 0},
        {"bits one deep", TStorage::Bits, [](size_t i) { return double(i == 20000); }, 1, 0},
        {"bits all on", TStorage::Bits, [](size_t) { return 1.0; }, -3, 0.5},
        {"bits all off", TStorage::Bits, [](size_t) { return 0.0; }, 1, 0},
    };
    for (const Case& c : cases) {
        TSampleColumn column = Column(c.storage, n, c.value);
        const MasReal widened = column.Values(c.A, c.B);
        const TCurveValues v(std::move(column), c.A, c.B);
        for (auto [first, last] : ranges) {
            const TMinMax got = v.Range(first, last);
            const TMinMax want = Scan(widened, first, std::min(last, n - 1));
            ASSERT_FALSE(got.Empty) << c.name;
            EXPECT_EQ(got.Min, want.Min) << c.name << " " << first << ".." << last;
            EXPECT_EQ(got.Max, want.Max) << c.name << " " << first << ".." << last;
            EXPECT_EQ(got.MinAbs, want.MinAbs) << c.name << " " << first << ".." << last;
        }
        EXPECT_TRUE(v.Range(n, n + 5).Empty);
        EXPECT_TRUE(v.Range(10, 9).Empty);
    }
}

TEST(CurveValues, GapsOfStoredSamplesAreNoNumberAndLeftOutOfRanges) {
    // A gap every 500 samples and a stretch of gaps only; 16-bit samples marked by the lowest
    // value, float samples by NaN.
    const size_t n = 8000;
    auto gap = [](size_t i) { return i % 500 == 7 || (i >= 3000 && i < 3300); };
    const struct {
        TStorage storage;
        double A, B;
    } cases[] = {{TStorage::Int16, 0.5, 1},
                 {TStorage::Int16, 0.5, 0},
                 {TStorage::Int16, -2, 0},
                 {TStorage::Float32, 0.5, 1}};
    for (const auto [storage, A, B] : cases) {
        TSampleColumn column = Column(storage, n, [&](size_t i) {
            if (!gap(i)) return Noise(i);
            return storage == TStorage::Int16 ? -32768.0 : std::nan("");
        });
        column.SetMarksGaps(true);
        const MasReal widened = column.Values(A, B);
        const TCurveValues v(std::move(column), A, B);
        for (size_t i : {size_t{6}, size_t{7}, size_t{3100}, size_t{4000}})
            EXPECT_EQ(std::isnan(v[i]), gap(i)) << i;
        // Gaps inside, at the ends, and gaps only (through the blocks and shorter than a block).
        const std::vector<std::pair<size_t, size_t>> ranges = {
            {0, 6},       {0, 7},       {8, 506},     {8, 507},
            {3010, 3290}, {3000, 3299}, {3100, 3104}, {2000, 7999}};
        for (auto [first, last] : ranges) {
            bool holds = false;
            MasReal numbers;
            for (size_t i = first; i <= last; ++i) {
                holds = holds || gap(i);
                if (!gap(i)) numbers.push_back(widened[i]);
            }
            EXPECT_EQ(v.HoldsGap(first, last), holds) << first << ".." << last;
            const TMinMax got = v.Range(first, last);
            ASSERT_EQ(got.Empty, numbers.empty()) << first << ".." << last;
            if (numbers.empty()) continue;
            const TMinMax want = Scan(numbers, 0, numbers.size() - 1);
            EXPECT_EQ(got.Min, want.Min) << first << ".." << last;
            EXPECT_EQ(got.Max, want.Max) << first << ".." << last;
            EXPECT_EQ(got.MinAbs, want.MinAbs) << first << ".." << last;
        }
    }
}

TEST(CurveValues, EditGivesTheHolderDoublesOfItsOwn) {
    TCurveValues a(Column(TStorage::Int16, 100, Noise), 0.5, 0);
    TCurveValues b = a;
    EXPECT_TRUE(b.SharesWith(a));
    MasReal& edited = b.Edit();
    edited[0] = 42;
    b.Changed();
    EXPECT_EQ(b.Storage(), TStorage::Float64);
    EXPECT_EQ(b[0], 42);
    EXPECT_EQ(b[1], a[1]);
    EXPECT_FALSE(b.SharesWith(a));
    EXPECT_EQ(a.Storage(), TStorage::Int16);
    EXPECT_EQ(a[0], Noise(0) * 0.5);
    EXPECT_EQ(b.Range(0, 0).Max, 42);

    // Doubles are shared with their array's other holders until one changes them.
    const TSharedReal array = MasReal{1, 2, 3};
    TCurveValues c = array, d = array;
    EXPECT_TRUE(c.SharesWith(d));
    c.Edit()[1] = 5;
    EXPECT_EQ(array[1], 2);
    EXPECT_EQ(d[1], 2);
    EXPECT_EQ(c, (MasReal{1, 5, 3}));
}
