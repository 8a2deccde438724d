// The COMTRADE reader on hostile bytes: a configuration file and a data file, separated by the
// first zero byte of the input. Whatever the bytes, the reader answers without a crash, a hang
// or an allocation beyond what the data can hold, a record it accepts is consistent, and the
// header read accepts the records the read of the samples accepts. The samples of a binary
// record are the file's own, one by one, and the gaps it tells are the marks its columns hold,
// read as an ordinary record and as a large one alike.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "oscillograph/readers/ComtradeConfig.h"
#include "oscillograph/readers/ComtradeReader.h"
#include "oscillograph/readers/ReaderFiles.h"
#include "tests/support/ScopedValue.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}

/// Sample k of channel i as the binary data file holds it, read plainly: NaN for a gap.
double FileSample(const TComtradeConfig& c, std::string_view dat, size_t k, size_t i) {
    const size_t width = c.DataType == TComtradeDataType::Binary ? 2 : 4;
    const size_t analog = static_cast<size_t>(c.AnalogCount);
    const auto* q = reinterpret_cast<const uint8_t*>(dat.data()) + k * c.BinaryRecordSize() + 8;
    const bool marks = c.MarksMissingSamples();
    if (i >= analog) {
        const size_t d = i - analog;
        return (LoadLe16(q + width * analog + 2 * (d / 16)) >> (d % 16)) & 1u;
    }
    q += width * i;
    switch (c.DataType) {
        case TComtradeDataType::Binary: {
            const auto v = static_cast<int16_t>(LoadLe16(q));
            return marks && v == INT16_MIN ? NAN : static_cast<double>(v);
        }
        case TComtradeDataType::Binary32: {
            const auto v = static_cast<int32_t>(LoadLe32(q));
            return marks && v == INT32_MIN ? NAN : static_cast<double>(v);
        }
        default:
            return std::bit_cast<float>(LoadLe32(q));
    }
}

/// The samples and the told gaps of an accepted binary record against the file's bytes.
void CheckBinarySamples(std::string_view cfg, std::string_view dat, const TReadResult& res) {
    TComtradeConfig c;
    std::string error;
    std::vector<std::string> warnings;
    if (!ParseComtradeConfig(cfg, TComtradeCharset::Windows, c, error, warnings) ||
        c.DataType == TComtradeDataType::Ascii)
        return;
    const TRecord& r = res.Record;
    Check(r.Times.size() * c.BinaryRecordSize() <= dat.size());
    std::string gaps;
    for (size_t i = 0; i < r.Columns.size(); ++i) {
        const TSampleColumn& col = r.Columns[i];
        for (size_t k = 0; k < col.Size(); ++k) {
            const double want = FileSample(c, dat, k, i), got = col.Raw(k);
            Check(got == want || (std::isnan(got) && std::isnan(want)));
        }
        if (const size_t n = col.CountGaps(); n > 0)
            gaps += (gaps.empty() ? "" : ", ") + r.Channels[i].Name + " — " + std::to_string(n);
    }
    const std::string told = "пропущенные отсчёты (на графике разрывы, в анализах не участвуют): ";
    size_t found = 0;
    for (const std::string& w : res.Warnings)
        if (w.starts_with(told)) found += w == told + gaps ? 1 : 2;
    Check(found == (gaps.empty() ? 0 : 1));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t zero = all.find('\0');
    const std::string_view cfg = all.substr(0, zero);
    const std::string_view dat =
        zero == std::string_view::npos ? std::string_view() : all.substr(zero + 1);

    bool headerOk = false;
    // The header, the samples, and the samples once more read as those of a large record (their
    // columns written in whole cache lines).
    for (int pass = 0; pass < 3; ++pass) {
        const bool headerOnly = pass == 0;
        const ScopedValue<size_t> large(ComtradeLargeRecordBytes,
                                        pass == 2 ? 0 : ComtradeLargeRecordBytes);
        TReadOptions options;
        options.HeaderOnly = headerOnly;
        const TReadResult res = ReadComtradeBytes(cfg, dat, options);
        // The header read refuses exactly the records the read of the samples refuses.
        if (headerOnly)
            headerOk = res.Ok();
        else
            Check(res.Ok() == headerOk);
        if (!res.Ok()) continue;
        const TRecord& r = res.Record;
        Check(r.Channels.size() == static_cast<size_t>(r.AnalogCount + r.DiscreteCount));
        if (headerOnly) {
            Check(r.Columns.empty() && r.Times.empty());
            continue;
        }
        Check(r.SampleCount == static_cast<int64_t>(r.Times.size()));
        Check(!r.Times.empty());  // a record without samples is refused
        Check(r.Columns.size() == r.Channels.size());
        for (size_t i = 0; i < r.Columns.size(); ++i) {
            const TSampleColumn& c = r.Columns[i];
            Check(c.Size() == r.Times.size());
            // The data is no bigger than the file: a column takes at most 8 bytes a sample.
            Check(c.MemoryBytes() <= 8 * (dat.size() + 64));
            if (c.Size() > 0) {
                const double v = c.Raw(c.Size() - 1);
                if (c.Storage() == TSampleColumn::TStorage::Bits) Check(v == 0 || v == 1);
            }
        }
        for (double t : r.Times) Check(!std::isnan(t));
        CheckBinarySamples(cfg, dat, res);
    }
    return 0;
}
