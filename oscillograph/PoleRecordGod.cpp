/*
 * Reads two channels of a record and draws one against the other as a single locus. LoadData
 * checks the channel indices, asks the reader for just those two, and requires matching sampling
 * before it builds a window. LocusValues is where a derived display supplies its own scaling. Zero
 * correction, filter and spline come once the window is in place, and for subkind 102 the
 * impedance calculation follows them.
 */
#include "oscillograph/PoleRecordGod.h"

#include "graphlib/hodograph/WindowGodograph.h"
#include "graphlib/hodograph/WindowGodographZ.h"
#include "oscillograph/RecordFormats.h"
#include "platform/CodePage.h"

namespace {

/// The first ten characters of a channel name: an axis name.
std::string AxisName(const std::string& name) {
    // Cut by code points, since cutting UTF-8 bytes could split a Cyrillic letter in two.
    return Utf32ToUtf8(Utf8ToUtf32(name).substr(0, 10));
}

}  // namespace

TPoleRecordGod::TPoleRecordGod(IPoleGraphHost* host, int32_t format, int32_t subKind,
                               const TFileHeadRecord& head)
    : TPoleGraph(host) {
    Kind = 2;
    SubKind = subKind;
    SourceFormat = format;
    Head = NewFormatHead(format);
    Head->Assign(head);
}

void TPoleRecordGod::LoadData() {
    // Cleared before the checks, so each early return leaves the display without a locus.
    ClearWindows();
    auto& head = static_cast<TFileHeadRecord&>(*Head);
    const int x = head.HodographX, y = head.HodographY;
    const int n = static_cast<int>(head.Channels.size());
    if (x < 0 || y < 0 || x >= n || y >= n) return;
    std::vector<bool> wanted(head.Channels.size(), false);
    // The same index for both axes is accepted: one channel is then requested and serves as X and
    // Y.
    wanted[static_cast<size_t>(x)] = wanted[static_cast<size_t>(y)] = true;
    TReadResult result = head.ReadSamples(wanted, Progress);
    if (!head.ReportData(result)) return;
    const TRecord& r = result.Record;
    const size_t xi = static_cast<size_t>(x), yi = static_cast<size_t>(y);
    if (xi >= r.Columns.size() || yi >= r.Columns.size() || !SameTimes(r, xi, yi)) return;

    auto w = NewHodographWindow(this, 0);
    if (!w) return;
    // The ordinate's ticks and labels follow the display's settings, as in every other display.
    w->AxisSettings = Config.AxisY;
    w->Height = Config.WindowHeight;
    auto* locus = static_cast<TGodograph*>(w->AddCurve(w->NewCurve()));
    locus->Pen.Colour = head.HodographColour;
    const MasReal& times = r.TimesOf(xi);
    MasReal xs, ys;
    LocusValues(r, xi, xs);
    LocusValues(r, yi, ys);
    // A column shorter than the time array is padded with zeros, so xs, ys and times have equal
    // length.
    xs.resize(times.size(), 0.0);
    ys.resize(times.size(), 0.0);
    locus->SetPoints(std::move(xs), std::move(ys), times);
    Windows.push_back(std::move(w));
    WindowCount = 1;
    if (SubKind == 102) {
        Config.AxisX.Name = "R";
        Config.AxisY.Name = "X";
    } else {
        Config.AxisX.Name = AxisName(head.Channels[x].Name);
        Config.AxisY.Name = AxisName(head.Channels[y].Name);
    }
    ApplyZeroCorrection();
    ApplyDigitalFilter();
    ApplySpline();
    if (SubKind == 102)
        if (auto* z = dynamic_cast<TWindowGodographZ*>(Windows.front().get()))
            z->CalcImpedanceLocus();
}

bool TPoleRecordGod::SameTimes(const TRecord& record, size_t x, size_t y) {
    const MasReal& a = record.TimesOf(x);
    const MasReal& b = record.TimesOf(y);
    if (&a == &b) return true;
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    // As floats, tiny rounding differences vanish: 0.1 and 0.1 + 1e-12 compare equal.
    if (static_cast<float>(a[0]) != static_cast<float>(b[0])) return false;
    if (a.size() < 2) return true;
    const float stepA = static_cast<float>(a[1]) - static_cast<float>(a[0]);
    const float stepB = static_cast<float>(b[1]) - static_cast<float>(b[0]);
    // Just the first step is compared: times 0, 1, 2 and 0, 1, 5 count as alike.
    return stepA == stepB;
}

void TPoleRecordGod::LocusValues(const TRecord& record, size_t i, MasReal& values) const {
    record.Columns[i].ValuesInto(values, record.Channels[i].A, record.Channels[i].B);
}
