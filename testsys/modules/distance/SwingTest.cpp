/*
 * Computes the slip over time of a power swing or an asynchronous run, paints it as a small graph,
 * and fills a protocol page from the same kind of regime data. CalcSlipCurve samples the curve
 * with its value range, and PaintSlipGraph scales both to the box. TFormReportBeat lays out the
 * bands for both regimes; AddSwingReport then fills the cells, switches off the band that does not
 * apply, draws the pictures and hands the page to the report list. Mode 1 selects the swing, and
 * other values count as the asynchronous run.
 */
#include "testsys/modules/distance/SwingTest.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "graphlib/core/TextUtils.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/config/Trip.h"
#include "testsys/shell/report/ReportMetafile.h"
#include "testsys/shell/report/ReportResult.h"

namespace {

constexpr int kSlipPoints = 100;
// Converts pixels at 96 per inch to millimetres, so a picture 250 pixels wide takes about 66.1 mm.
constexpr double kMmPerPixel = 25.4 / 96;

/// a / b, or the fallback when that is no finite number.
double Divide(double a, double b, double fallback) {
    const double q = a / b;
    return std::isfinite(q) ? q : fallback;
}

std::string W72(double x) {
    return FormatFloatWidth(x, 7, 2);
}
std::string W74(double x) {
    return FormatFloatWidth(x, 7, 4);
}

// Columns narrower than 25 are right-aligned for numbers; the 25-wide column of system names is
// the one aligned left.
TReportItem& Table(TReportBand& band, const char* name, double top,
                   const std::vector<std::pair<const char*, double>>& columns, size_t rows) {
    std::vector<TReportColumn> cols;
    for (const auto& [header, width] : columns)
        cols.push_back({width, width < 25 ? TReportAlign::Right : TReportAlign::Left, header});
    return band.AddTable(name, 6, top, std::move(cols), rows, 5, TFormReport::TableFont());
}

}  // namespace

TSlipCurve CalcSlipCurve(const TDataBeat& b) {
    TSlipCurve c;
    const bool swing = b.Mode == 1;
    // Three periods are shown: fs = 1.5 Hz gives 2 s, and f1 = 50 Hz with a slip of 0.02 gives 3
    // s. A zero frequency or slip makes the quotient infinite, so the horizon falls back to 1 s.
    c.Horizon = swing ? Divide(3, b.SwingFrequency, 1.0) : Divide(3, b.System1.F * b.Slip, 1.0);
    // An asynchronous run slipping backwards still shows its horizon forwards.
    if (!swing) c.Horizon = std::fabs(c.Horizon);
    // A negative swing frequency ends here with T and S empty, so callers must test for that
    // before using them.
    if (!(c.Horizon > 0)) return c;
    for (int i = 0; i < kSlipPoints; ++i) {
        // Dividing by one less than the point count puts the last sample on the horizon; with 2 s
        // the step is 2/99, about 0.02 s.
        const double t = i * c.Horizon / (kSlipPoints - 1);
        double s = b.Slip;
        if (swing) {
            // The quarter-period phase starts the swing at its peak, so the slip at t = 0 equals
            // the amplitude.
            const double wave = std::sin(2 * M_PI * b.SwingFrequency * t + M_PI / 2);
            // Without a positive time constant the swing does not decay, as in the regime.
            const double decay = b.SwingTimeConstant > 0 ? std::exp(-t / b.SwingTimeConstant) : 1.0;
            s = b.SwingAmplitude * decay * wave;
        }
        c.T.push_back(t);
        c.S.push_back(s);
    }
    // Including 0 keeps the time axis inside the range even when the slip has one sign throughout;
    // a constant 0.5 gives 0..0.5. The loop has filled S by now, so the iterators can be
    // dereferenced.
    c.Min = std::min(0.0, *std::min_element(c.S.begin(), c.S.end()));
    c.Max = std::max(0.0, *std::max_element(c.S.begin(), c.S.end()));
    return c;
}

void PaintSlipGraph(Canvas& canvas, int width, int height, const TDataBeat& regime) {
    // The background is painted before the early return, so an empty curve still leaves a white
    // box.
    canvas.brush = {clWhite, BrushStyle::Solid};
    canvas.FillRect({0, 0, width, height});
    const TSlipCurve c = CalcSlipCurve(regime);
    if (!(c.Horizon > 0) || c.T.empty()) return;
    // The curve starts at x = 40, on the slip axis, and ends 20 pixels before the right edge.
    const double xScale = (width - 60) / c.Horizon;
    // A slip of zero throughout has no range to divide by, so scale 0 puts the flat line at height
    // - 15. Otherwise 15 pixels stay free above and below: for 0..0.5 in a height of 100 the scale
    // is 140, which puts 0.5 at y = 15 and 0 at y = 85.
    const double yScale = c.Max == c.Min ? 0 : (height - 30) / (c.Max - c.Min);
    auto px = [&](double t) { return static_cast<int>(std::lround(t * xScale + 40)); };
    auto py = [&](double v) {
        return static_cast<int>(std::lround(height - 15 - (v - c.Min) * yScale));
    };
    canvas.pen = {RGB(128, 128, 128), 1, PenStyle::Solid, PenMode::Copy};
    canvas.DrawLine({40, 0}, {40, height});
    const int zero = py(0);
    canvas.DrawLine({0, zero}, {width, zero});
    canvas.brush.style = BrushStyle::Clear;
    canvas.font.color = clBlack;
    canvas.font.height = 12;
    canvas.TextOut(43, 0, "s");
    const TSize t = canvas.TextExtent("t");
    canvas.TextOut(width - 4 - t.cx, zero - t.cy, "t");
    canvas.pen = {clRed, 1, PenStyle::Solid, PenMode::Copy};
    std::vector<TPoint> points;
    for (size_t i = 0; i < c.T.size(); ++i) points.push_back({px(c.T[i]), py(c.S[i])});
    canvas.Polyline(points);
}

double SwingFirstTrip(const TDataBeat& regime) {
    const int n = regime.Contact;
    // Contact counts from 1 while TripsIn counts from 0, so this check keeps n - 1 inside the
    // array. The search below takes the first entry in list order with State 1; it does not
    // compare times.
    if (n < 1 || n > TTripContact::kContactCount) return -1;
    const TTripList& trips = regime.Trips.TripsIn[static_cast<size_t>(n - 1)];
    for (const TTrip& t : trips)
        if (t.State == 1) return t.Time;
    return -1;
}

TFormReportBeat::TFormReportBeat() {
    rlbNameRegim->Text = "\"Качания\"";
    rbandBinarTrip->Enabled = false;
    const TReportFont head = BaseFont(10, true, true);

    TReportBand& d = *rbandDetail;
    d.AddLabel("rlbModel", 1, 2, std::string("Параметры модели") + ":", head);
    rtabSystem = &Table(
        d, "rtabSystem", 8,
        {{"", 25}, {"E, В", 18}, {"Phi, ° ", 18}, {"R, Ом", 18}, {"X, Ом ", 18}, {"f, Гц ", 18}},
        2);
    rtabSystem->Cell(0, 0) = "Система 1";
    rtabSystem->Cell(1, 0) = "Система 2";
    d.AddLabel("rlbLine", 1, 26, "Линия", head);
    rtabLine = &Table(d, "rtabLine", 32,
                      {{"R1, Ом", 18}, {"X1, Ом", 18}, {"R0, Ом", 18}, {"X0, Ом ", 18}}, 1);
    TReportItem& caption = d.AddLabel("rlbLRegim", 1, 46, "Режим:", head);
    rlbRegim = &d.AddLabel("rlbRegim", 0, 46, "", BaseFont(10));
    // Ties the regime name to the caption with a gap of 7 pixels, about 1.85 mm, instead of a
    // fixed position.
    rlbRegim->AnchorRightOf = caption.Name;
    rlbRegim->AnchorGap = 7 * kMmPerPixel;
    d.Height = 52;

    TReportBand& a = AddBand("rbandAsync", TBandKind::Child, 14);
    rbandAsync = &a;
    rtabAsync = &Table(a, "rtabAsync", 1, {{"s, о.е", 18}}, 1);
    TReportBand& s = AddBand("rbandSwing", TBandKind::Child, 14);
    rbandSwing = &s;
    rtabSwing = &Table(s, "rtabSwing", 1, {{"As, о.е", 18}, {"Ts, сек", 18}, {"fs, Гц", 18}}, 1);

    TReportBand& p = AddBand("rbandPictures", TBandKind::Child, 10);
    p.AddLabel("rlbWave", 1, 2, std::string("Цифрограммы") + ":", head);
    // 659 pixels are about 174.4 mm, and the factor 0.95 brings them to 165.6 mm. The height takes
    // the same factor, which keeps the proportions.
    const double waveW = kSwingWavePictureWidth * kMmPerPixel * 0.95;
    const double waveH = kSwingWavePictureHeight * kMmPerPixel * 0.95;
    rimWave = &p.AddImage("rimWave", 6, 8, waveW, waveH);
    // The lower half hangs on the waveform height, so changing that picture's size moves
    // everything below it; now y is about 74.8.
    double y = 10 + waveH;
    p.AddLabel("rlbLocus", 1, y, std::string("Годограф сопротивления") + ":", head);
    const double locus = kSwingLocusPictureSize * kMmPerPixel;
    rimLocus = &p.AddImage("rimLocus", 6, y + 6, locus, locus);
    p.AddLabel("rlbContact", 6 + locus + 10, y, std::string("Бинарный вход") + ":", head);
    rtabContact =
        &p.AddTable("rtabContact", 6 + locus + 10, y + 6,
                    {{10, TReportAlign::Right, "№"},
                     {50, TReportAlign::Right, std::string("Время срабатывания") + ", сек"}},
                    1, 5, TableFont());
    // The locus starts at y + 6, so this height leaves 2 mm below it.
    p.Height = y + 8 + locus;
    p.NewPageAfter = true;
}

void AddSwingReport(const TDataBeat& b, const TConfigGeneral& config, TPoleCreate* preview,
                    const std::function<void(Canvas&, int, int)>& paintLocus,
                    const std::string& title, TReportComment comment, TReportPages& reports) {
    auto page = std::make_unique<TFormReportBeat>();
    TFormReportBeat& p = *page;
    p.rlbNameModul->Text = title;
    p.rtabSystem->Columns[1].Header = config.Primary ? "E, кВ" : "E, В";
    p.SetComment(comment);
    p.StampDateTime();

    TReportItem& s = *p.rtabSystem;
    const TSwingSystem& s1 = b.System1;
    const TSwingSystem& s2 = b.System2;
    s.Cell(0, 1) = W72(s1.E), s.Cell(0, 2) = W72(s1.Angle), s.Cell(0, 3) = W72(s1.RS);
    s.Cell(0, 4) = W72(s1.XS), s.Cell(0, 5) = W72(s1.F);
    s.Cell(1, 1) = W72(s2.E), s.Cell(1, 2) = W72(s2.Angle), s.Cell(1, 3) = W72(s2.RS);
    s.Cell(1, 4) = W72(s2.XS), s.Cell(1, 5) = "";
    TReportItem& l = *p.rtabLine;
    l.Cell(0, 0) = W72(b.R1), l.Cell(0, 1) = W72(b.X1), l.Cell(0, 2) = W72(b.R0);
    l.Cell(0, 3) = W72(b.X0);
    // The layout holds both regime bands, so one has to be disabled here, or its unfilled table
    // would stay enabled beside the valid one.
    if (b.Mode == 1) {
        p.rbandAsync->Enabled = false;
        p.rlbRegim->Text = "Качания";
        p.rtabSwing->Cell(0, 0) = W74(b.SwingAmplitude);
        p.rtabSwing->Cell(0, 1) = W74(b.SwingTimeConstant);
        p.rtabSwing->Cell(0, 2) = W74(b.SwingFrequency);
    } else {
        p.rbandSwing->Enabled = false;
        p.rlbRegim->Text = "Асинхронный ход";
        p.rtabAsync->Cell(0, 0) = W74(b.Slip);
    }
    if (b.Contact > 0) {
        p.rtabContact->Cell(0, 0) = std::to_string(b.Contact);
        const double t = SwingFirstTrip(b);
        // The exact comparison works because SwingFirstTrip returns the literal -1 when it finds
        // no trip; the contact number is printed all the same.
        p.rtabContact->Cell(0, 1) = t == -1 ? "" : FormatFloatWidth(t, 10, 3);
    } else {
        p.rtabContact->Cell(0, 0) = "";
        p.rtabContact->Cell(0, 1) = "";
    }
    if (preview)
        DrawPoleToReportImage(*preview, config, *p.rimWave, kSwingWavePictureWidth,
                              kSwingWavePictureHeight);
    // The metafile is attached even without a paintLocus callback, and then nothing has been drawn
    // into it. The canvas lives only in the inner block, so it is destroyed before the image
    // receives the metafile.
    auto locus = std::make_shared<TReportMetafile>();
    if (paintLocus) {
        TMetafileCanvas canvas(*locus, kSwingLocusPictureSize, kSwingLocusPictureSize);
        paintLocus(canvas, kSwingLocusPictureSize, kSwingLocusPictureSize);
    }
    p.rimLocus->Picture = locus;
    // Ownership passes to the list here and `page` becomes null.
    reports.push_back(std::move(page));
}
