// The fault-location calculation on hostile records: samples that do not rise, repeat, jump,
// hold NaN or infinities; frequencies and instants of any value; sections and factors of any
// value. Every method ends with one of its result codes and never with a non-finite distance
// reported as found.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "faultloc/DataKZ1.h"
#include "faultloc/DataKZ2.h"
#include "faultloc/DataKZ3.h"

namespace {

/// Doubles from the input, then a quiet fill once it runs out.
class Source {
public:
    Source(const uint8_t* data, size_t size) : r_(data, size) {}
    double Next(double fill) {
        if (r_.Remaining() < 8) return fill;
        return r_.F64();
    }
    uint8_t Byte(uint8_t fill) { return r_.Remaining() ? r_.U8() : fill; }

private:
    ByteReader r_;
};

void FillEnd(Source& in, TCfgSystem& s) {
    s.TimeShift = in.Next(0);
    const int samples = in.Byte(40);
    for (int q = 0; q < kzQuantityCount; ++q) {
        s.Device.Coefficients[q] = in.Next(1);
        MasReal& t = s.FaultData.Times[q];
        MasReal& v = s.FaultData.Values[q];
        for (int i = 0; i < samples; ++i) {
            t.push_back(in.Next(i * 0.005));
            v.push_back(in.Next(std::sin(i * 0.3 + q)));
        }
    }
    const int sections = in.Byte(1) % 4;
    s.Device.PerKm = in.Byte(0) & 1;
    for (int k = 0; k < sections; ++k) {
        TCfgFider f;
        for (double* v : {&f.R1, &f.X1, &f.R0, &f.X0, &f.R1km, &f.X1km, &f.R0km, &f.X0km, &f.L})
            *v = in.Next(1);
        s.Device.Sections.push_back(f);
    }
}

template <class Method>
void Run(const uint8_t* data, size_t size) {
    Source in(data, size);
    Method m;
    m.F = in.Next(50);
    m.T = in.Next(0.1);
    m.TPred = in.Next(0.02);
    m.I1Setting = in.Next(0);
    for (TCfgSystem* s : m.Substations()) FillEnd(in, *s);
    const int code = m.Calculate();
    if (code < -1 || code > kzSignalGap || code == 7) __builtin_trap();
    if (code == kzFound && !std::isfinite(m.Distance)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Run<TDataKZ1>(data, size);
    Run<TDataKZ2>(data, size);
    Run<TDataKZ3>(data, size);
    return 0;
}
