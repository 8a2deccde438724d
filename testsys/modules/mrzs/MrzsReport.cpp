// The protocol page of an MRZS object.
//
// Value rule of every measured value: above 0 the value with its deviation and mark; -1 "не
// сработало" (pick-up and time results) or "не возвратилось" (return results) with no
// deviation and no mark; a step that watched nothing "не контролируется" with the failed mark;
// anything else leaves the cells empty. A number that cannot be
// computed (a percentage of a setting of 0) leaves its cell empty.

#include <algorithm>
#include <cmath>
#include <memory>

#include "graphlib/core/TextUtils.h"
#include "testsys/modules/mrzs/FormReportMRZC.h"
#include "testsys/modules/mrzs/MrzsPlanGrids.h"
#include "testsys/modules/mrzs/MrzsTolerances.h"
#include "testsys/modules/mrzs/ObjMRZC.h"
#include "testsys/modules/relays/OvercurrentReport.h"
#include "testsys/shell/modbus/ModbusChain.h"
#include "testsys/shell/report/ReportMetafile.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/GraphPreview.h"

namespace {

constexpr const char* kNotOperated = kMrzsNotOperatedText;
constexpr const char* kNotReturned = kMrzsNotReturnedText;
constexpr const char* kDash = "\"-\"";
constexpr double kTimeBandBoundary = kMrzsTimeBandBoundary;

std::string F(double x, int decimals) {
    return std::isfinite(x) ? FormatFixed(x, decimals) : "";
}

std::string Mark(int32_t verdict) {
    return verdict == mrPassed ? "+" : verdict == mrFailed ? "-" : "";
}

/// "± x" of an allowed deviation, or nothing when it cannot be computed.
std::string PlusMinus(double x) {
    const std::string v = F(x, 2);
    return v.empty() ? v : "± " + v;
}

std::string Range(double lo, double hi) {
    return F(lo, 2) + " - " + F(hi, 2);
}

/// Percent of `of` (not a number for 0).
double Percent(double part, double of) {
    return part / of * 100;
}

/// The measured cells of a row by the value rule: the value at `col`, the deviation at
/// col + 1 and the mark at col + 3 (the allowed deviation stands between them).
void Measured(TReportItem& t, size_t row, size_t col, double value, const std::string& text,
              const std::string& deviation, int32_t verdict, const char* missing) {
    if (value > 0) {
        t.Cell(row, col) = text;
        t.Cell(row, col + 1) = deviation;
        t.Cell(row, col + 3) = Mark(verdict);
    } else if (value == -1) {
        t.Cell(row, col) = missing;
    } else if (value == kMrzsNotWatched) {
        t.Cell(row, col) = kMrzsNotWatchedText;
        t.Cell(row, col + 3) = Mark(verdict);
    }
}

/// A time row from `col`: setting, measured, deviation [s], allowed, mark.
void TimeRow(TReportItem& t, size_t row, size_t col, double setting, double measured,
             int32_t verdict, const TToleranceIT& tol, double boundary) {
    t.Cell(row, col) = F(setting, 2);
    Measured(t, row, col + 1, measured, F(measured, 3), F(measured - setting, 2), verdict,
             kNotOperated);
    t.Cell(row, col + 3) = PlusMinus(MrzsTimeTolerance(tol, setting, boundary));
}

/// A pick-up row from `col`: setting, measured, deviation [%], allowed [%], mark; values shown
/// as value x scale with `decimals`.
void PickUpRow(TReportItem& t, size_t row, size_t col, double setting, double measured,
               int32_t verdict, double allowed, double scale, int decimals) {
    t.Cell(row, col) = F(setting * scale, decimals);
    Measured(t, row, col + 1, measured, F(measured * scale, decimals),
             F(Percent(measured - setting, setting), 2), verdict, kNotOperated);
    t.Cell(row, col + 3) = PlusMinus(Percent(allowed, setting));
}

/// The return part of an organ row from `col`: return value, ratio, allowed ratio, mark.
void ReturnPart(TReportItem& t, size_t row, size_t col, double value, double ratio, int32_t verdict,
                double lo, double hi, double scale, int decimals) {
    if (value > 0) {
        t.Cell(row, col) = F(value * scale, decimals);
        if (ratio != 0) {
            t.Cell(row, col + 1) = F(ratio, 3);
            t.Cell(row, col + 3) = Mark(verdict);
        }
    } else if (value == -1) {
        t.Cell(row, col) = kNotReturned;
    } else if (value == kMrzsNotWatched) {
        t.Cell(row, col) = kMrzsNotWatchedText;
        t.Cell(row, col + 3) = Mark(verdict);
    }
    t.Cell(row, col + 2) = Range(lo, hi);
}

void DropRow(TReportItem& table, size_t row) {
    if (row < table.Cells.size()) table.Cells.erase(table.Cells.begin() + static_cast<long>(row));
}

void Shrink(TMrzsReportSection& s) {
    s.Band->Height = 8 + s.Table->ExtentHeight() + 2;
}

}  // namespace

void TObjMRZC::AddReport(TReportComment comments, TGraphPreview* preview,
                         TReportPages& pages) const {
    auto page = std::make_unique<TFormReportMRZC>();
    TFormReportMRZC& p = *page;
    const bool l = Variant == kMrzsVariant05L;
    const auto& plan = TestPlan;
    const auto any = [&](std::initializer_list<int> flags) {
        return std::any_of(flags.begin(), flags.end(),
                           [&](int k) { return plan[static_cast<size_t>(k)]; });
    };
    const double uMax = DeviceRangeTable.UMaxAC;
    const bool firmware51 = IsRelayVersion51(FirmwareText());

    if (l) p.rlbNameRegim->Text = "\"МРЗС-05Л\"";
    p.SetComment(comments);
    p.StampDateTime();
    // The window's device-name field shows the relay's own name and takes no other: the
    // configuration's name when one was given, otherwise the relay's.
    p.rlbNumberDevice->Text = Config.NameDevice.empty() ? NameDeviceText() : Config.NameDevice;
    p.rlbSerNum->Text = std::to_string(SerialNum);
    p.rlbNoControl->Visible = !PlanHasSteps();

    // Pick-up and return of the stages (stage 3 on the MRZS-05L only).
    {
        TReportItem& t = *p.TripReturn.Table;
        p.TripReturn.Band->Enabled = plan[0] && any({1, 2, 21});
        const struct {
            double set, trip, ret, k;
            int32_t tripRes, kRes;
        } stages[3] = {{Iust1, ITrip1, IReturn1, KReturn1, ITrip1Res, KReturn1Res},
                       {Iust2, ITrip2, IReturn2, KReturn2, ITrip2Res, KReturn2Res},
                       {Iust3, ITrip3, IReturn3, KReturn3, ITrip3Res, KReturn3Res}};
        for (size_t n = 0; n < 3; ++n) {
            const auto& s = stages[n];
            t.Cell(n, 0) = std::to_string(n + 1);
            PickUpRow(t, n, 1, s.set, s.trip, s.tripRes,
                      std::max(s.set * Tolerance.CurrentPercent / 100, Tolerance.CurrentAbs), 1, 2);
            if (!(s.trip > 0)) t.Cell(n, 4).clear();
            ReturnPart(t, n, 6, s.ret, s.k, s.kRes, KpMSZmin, KpMSZmax, 1, 2);
        }
        if (!l) DropRow(t, 2);
        Shrink(p.TripReturn);
    }

    // The time characteristic: the picture and one line per test point.
    p.rbandDetail->Enabled = p.rbandTableTimeMSZ->Enabled = plan[3];
    auto picture = std::make_shared<TReportMetafile>();
    picture->Width = kMrzsPictureWidthPx;
    picture->Height = kMrzsPictureHeightPx;
    if (preview) {
        preview->TargetMetafile = picture.get();
        preview->Paint();
        preview->TargetMetafile = nullptr;
    }
    p.rimHIT->Picture = std::move(picture);
    p.rmResult->Lines = OvercurrentResultLines(*this);

    // Acceleration of stage 2: the test current is 1.2 x the measured pick-up, or the setting.
    const double iAcceleration = 1.2 * (ITrip2 > 0 ? ITrip2 : Iust2);
    const auto acceleration = [&](TMrzsReportSection& s, bool on, double measured,
                                  int32_t verdict) {
        s.Band->Enabled = on;
        s.Table->Cell(0, 0) = F(iAcceleration, 1);
        TimeRow(*s.Table, 0, 1, TPryscorena, measured, verdict, Tolerance, Tolerance.TimeThreshold);
    };
    acceleration(p.TimePryscorena_KZ, plan[5], TTripPryscorena_KZ, TTripPryscorena_KZRes);
    acceleration(p.TimePryscorena, plan[4], TTripPryscorena, TTripPryscorenaRes);

    // Blockings.
    {
        TReportItem& t = *p.BlockMSZ.Table;
        p.BlockMSZ.Band->Enabled = plan[6] && any({7, 8});
        t.Cell(0, 0) = "1";
        t.Cell(0, 1) = Mark(BlockMSZ1Res);
        t.Cell(1, 0) = "2";
        t.Cell(1, 1) = Mark(BlockMSZ2Res);
        if (l) DropRow(t, 1);  // the MRZS-05L has no blocking of stage 2
        Shrink(p.BlockMSZ);
    }
    const auto blocking = [](TMrzsReportSection& s, bool on, int32_t verdict) {
        s.Band->Enabled = on;
        s.Table->Cell(0, 1) = Mark(verdict);
    };
    blocking(p.BlockPryscorMSZ2, plan[37], BlockPryscorMSZRes);
    blocking(p.BlockNZZ, plan[16], BlockNZZRes);
    blocking(p.BlockZOP, plan[25], BlockZOPRes);
    blocking(p.BlockAPV, plan[38], BlockAPVRes);

    // The 3I0 organ in mA, the 3U0 organ in V.
    p.IOrgan.Band->Enabled = plan[9];
    PickUpRow(*p.IOrgan.Table, 0, 0, Iust3I0, I0Trip, I0TripRes,
              std::max(Tol3I0R * Iust3I0 / 100, Tol3I0A), 1000, 0);
    ReturnPart(*p.IOrgan.Table, 0, 5, I0Return, KpI0, KpI0Res, Kp3I0min, Kp3I0max, 1000, 0);
    p.UOrgan.Band->Enabled = plan[10];
    PickUpRow(*p.UOrgan.Table, 0, 0, Ust3U0, U0Trip, U0TripRes,
              std::max(Tol3U0R * Ust3U0 / 100, Tol3U0A), 1, 2);
    ReturnPart(*p.UOrgan.Table, 0, 5, U0Return, KpU0, KpU0Res, Kp3U0min, Kp3U0max, 1, 2);

    // The direction organ.
    {
        TReportItem& t = *p.POrgan.Table;
        p.POrgan.Band->Enabled = plan[11];
        t.Cell(0, 0) = F(1.2 * Iust3I0 * 1000, 0);
        t.Cell(0, 1) = F(1.2 * Ust3U0, 2);
        if (PhiTrip1 >= 0 && PhiTrip2 >= 0) {
            t.Cell(0, 2) = Range(PhiTripFrom, PhiTripTo);
            t.Cell(0, 3) = F(PhiMax, 2);
        } else if (PhiTrip1 >= 0 && PhiTrip2 == -2) {
            t.Cell(0, 2) = F(PhiTripFrom, 2) + " - " + kDash;
        } else if (PhiTrip1 == -2 && PhiTrip2 >= 0) {
            t.Cell(0, 2) = std::string(kDash) + " - " + F(PhiTripTo, 2);
        } else if (PhiTrip1 == kMrzsNotWatched || PhiTrip2 == kMrzsNotWatched) {
            t.Cell(0, 2) = kMrzsNotWatchedText;
        }
        t.Cell(0, 4) = DirectNZZ == 0 ? Range(-TolPhi, TolPhi + 180) : Range(-TolPhi - 180, TolPhi);
        t.Cell(0, 5) = Mark(PhiTripRes);
        if (PhiReturn1 >= 0 && PhiReturn2 >= 0)
            t.Cell(0, 6) = Range(PhiReturnTo, PhiReturnFrom);
        else if (PhiReturn2 >= 0 && PhiReturn1 == -2)
            t.Cell(0, 6) = F(PhiReturnTo, 2) + " - " + kDash;
        else if (PhiReturn2 == -2 && PhiReturn1 >= 0)
            t.Cell(0, 6) = std::string(kDash) + " - " + F(PhiReturnFrom, 2);
        else if (PhiReturn1 == kMrzsNotWatched || PhiReturn2 == kMrzsNotWatched)
            t.Cell(0, 6) = kMrzsNotWatchedText;
        const auto hysteresis = [](double trip, double ret, double value) -> std::string {
            if (trip >= 0 && ret >= 0) return F(value, 2);
            if (trip != -1 && ret != -1) return kDash;
            return "";
        };
        const std::string h1 = hysteresis(PhiTrip1, PhiReturn2, PhiHyst1);
        const std::string h2 = hysteresis(PhiTrip2, PhiReturn1, PhiHyst2);
        if (!h1.empty() && !h2.empty()) t.Cell(0, 7) = h1 + " / " + h2;
        t.Cell(0, 8) = "<= " + F(KpPhi, 2);
        if (PhiHyst1Res == mrPassed && PhiHyst2Res == mrPassed)
            t.Cell(0, 9) = "+";
        else if (PhiHyst1Res != mrNotJudged && PhiHyst2Res != mrNotJudged)
            t.Cell(0, 9) = "-";
    }

    // Earth-fault times: three rows with firmware 5.1, the 3I0 row alone otherwise.
    {
        const std::string i0Row =
            "3I0 = " + F(1.2 * (I0Trip > 0 ? I0Trip : Iust3I0) * 1000, 0) + " мА";
        p.TimeNZZ.Band->Enabled = firmware51 && plan[12] && any({13, 14, 15});
        p.TimeZZ.Band->Enabled = !firmware51 && plan[12] && plan[14];
        TReportItem& t = *p.TimeNZZ.Table;
        t.Cell(0, 0) = "3I0";
        t.Cell(0, 1) = i0Row;
        TimeRow(t, 0, 2, Tust3I0, TTrip3I0, TTrip3I0Res, Tolerance, kTimeBandBoundary);
        t.Cell(1, 0) = "3U0";
        t.Cell(1, 1) = "3U0 = " + F(std::min(1.2 * (U0Trip > 0 ? U0Trip : Ust3U0), uMax), 2) + " В";
        TimeRow(t, 1, 2, Tust3U0, TTrip3U0, TTrip3U0Res, Tolerance, kTimeBandBoundary);
        t.Cell(2, 0) = "НЗЗ";
        t.Cell(2, 1) = "3I0 = " + F(1.2 * Iust3I0 * 1000, 0) +
                       " мА; 3U0 = " + F(std::min(1.2 * Ust3U0, uMax), 2) + " В";
        TimeRow(t, 2, 2, TustNZ, TTripNZ, TTripNZRes, Tolerance, kTimeBandBoundary);
        TReportItem& z = *p.TimeZZ.Table;
        z.Cell(0, 0) = "3I0";
        z.Cell(0, 1) = i0Row;
        TimeRow(z, 0, 2, Tust3I0, TTrip3I0, TTrip3I0Res, Tolerance, kTimeBandBoundary);
    }

    // Negative sequence.
    p.TripZOP.Band->Enabled = plan[23];
    PickUpRow(*p.TripZOP.Table, 0, 0, KustZOP, KTripZOP, KTripZOPRes,
              std::max(TolZOPR * KustZOP / 100, TolZOPA), 1, 2);
    p.TimeZOP.Band->Enabled = plan[24];
    TimeRow(*p.TimeZOP.Table, 0, 0, TustZOP, TTripZOP, TTripZOPRes, Tolerance, kTimeBandBoundary);

    // Reclose times (stage 3 on the MRZS-05L only).
    {
        TReportItem& t = *p.APV.Table;
        p.APV.Band->Enabled = plan[17] && any({18, 19, 22, 20});
        const struct {
            const char* name;
            double measured;
            int32_t verdict;
        } rows[4] = {{"МТЗ-1", TTripAPV1, TTripAPV1Res},
                     {"МТЗ-2", TTripAPV2, TTripAPV2Res},
                     {"МТЗ-3", TTripAPV3, TTripAPV3Res},
                     {"АЧР/ЧАПВ", TTripAPV_ACHR, TTripAPV_ACHRRes}};
        for (size_t n = 0; n < 4; ++n) {
            t.Cell(n, 0) = rows[n].name;
            TimeRow(t, n, 1, TAPV, rows[n].measured, rows[n].verdict, Tolerance, kTimeBandBoundary);
        }
        if (!l) DropRow(t, 2);
        Shrink(p.APV);
    }

    // Breaker failure.
    p.POPRVV.Band->Enabled = plan[26];
    PickUpRow(*p.POPRVV.Table, 0, 0, IustPRVV, ITripPRVV, ITripPRVVRes,
              std::max(TolPRVVR * IustPRVV / 100, TolPRVVA), 1, 2);
    const auto prvvTimes = [&](TMrzsReportSection& s, bool on, double setting,
                               const std::array<double, 4>& measured,
                               const std::array<int32_t, 4>& verdicts) {
        s.Band->Enabled = on;
        static constexpr const char* kNames[4] = {"МТЗ-1", "МТЗ-2", "МТЗ-3", "ДВ"};
        for (size_t n = 0; n < 4; ++n) {
            s.Table->Cell(n, 0) = kNames[n];
            TimeRow(*s.Table, n, 1, setting, measured[n], verdicts[n], Tolerance,
                    kTimeBandBoundary);
        }
    };
    prvvTimes(p.TimePRVV1, plan[27] && any({28, 29, 30, 31}), Tust1PRVV,
              {TTripPRVV1_MSZ1, TTripPRVV1_MSZ2, TTripPRVV1_MSZ3, TTripPRVV1_BI},
              {TTripPRVV1_MSZ1Res, TTripPRVV1_MSZ2Res, TTripPRVV1_MSZ3Res, TTripPRVV1_BIRes});
    prvvTimes(p.TimePRVV2, plan[32] && any({33, 34, 35, 36}), Tust2PRVV,
              {TTripPRVV2_MSZ1, TTripPRVV2_MSZ2, TTripPRVV2_MSZ3, TTripPRVV2_BI},
              {TTripPRVV2_MSZ1Res, TTripPRVV2_MSZ2Res, TTripPRVV2_MSZ3Res, TTripPRVV2_BIRes});

    p.rlbNameControl->Text = FitToWidth(Config.NameControl, 50);
    p.FitTables();
    pages.push_back(std::move(page));
}
