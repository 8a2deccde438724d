// The protocol page of the power-relay test: what each performed test was run with and what
// it found.

#include <cmath>
#include <memory>

#include "graphlib/core/TextUtils.h"
#include "testsys/modules/relays/DataPowerRele.h"
#include "testsys/modules/relays/FormReportPRele.h"
#include "testsys/shell/report/ReportMetafile.h"

namespace {

std::string F(double x, int width, int decimals) {
    return PrFixed(x, width, decimals);
}

/// A label's text; an empty label takes no room on the band.
void SetText(TReportItem* item, const std::string& text) {
    item->Text = text;
    item->Visible = !text.empty();
}

/// The deviation of a measured value from its nominal, counted as every protocol of the
/// program counts it: measured minus nominal (its share of the nominal goes beside it).
double Deviation(double measured, double nominal) {
    return measured - nominal;
}

/// a / b in a column of `width`, or "-" when b is 0.
std::string Quotient(double a, double b, int width, int decimals) {
    return b != 0 ? F(a / b, width, decimals) : PadLeft("-", width);
}

// Used when there are no points to show: the table band is switched off and the picture hidden,
// while the band itself stays enabled at the given height, so its condition and error labels are
// still printed.
void DisableCurve(TReportBand* band, TReportBand* table, TReportItem* image, double heightPx) {
    table->Enabled = false;
    image->Visible = false;
    band->Height = TFormReportPRele::Px(heightPx);
}

}  // namespace

// Builds one page and appends it to `list`. Results are looked up by test kind through
// FirstResult, so a test with no result must leave empty labels, not stop the page. `p` refers to
// the object owned by `page` until the move at the end, and everything has to be filled in before
// that.
void TDataPowerRele::AddReport(TReportComment comment, TReportPages& list) const {
    auto page = std::make_unique<TFormReportPRele>();
    TFormReportPRele& p = *page;
    p.SetComment(comment);
    p.StampDateTime();

    // Names are fitted to a fixed number of characters before SetText, so an empty relay field can
    // hide its label only if FitToWidth leaves it empty.
    SetText(p.rlbTypRele, FitToWidth(ParamRele.Type, 29));
    SetText(p.rlbNoteRele, FitToWidth(ParamRele.Note, 29));
    SetText(p.rlbLocationRele, FitToWidth(ParamRele.Location, 29));
    SetText(p.rlbNomValue, FitToWidth(ParamRele.Nominal, 29));
    SetText(p.rlbStation, FitToWidth(Config->NameStation, 59));
    SetText(p.rlbFider, FitToWidth(Config->NameFider, 59));
    SetText(p.rlbDevice, FitToWidth(Config->NameDevice, 59));
    // The nominal table is filled in row 0 only, one column per nmXXX index. The working angle's
    // cell is the one that holds two numbers, the nominal and its tolerance.
    TReportItem& nom = *p.rtabNominal;
    nom.Cell(0, TFormReportPRele::nmU) = FormatFloatWidth(UNom, 6, 2);
    nom.Cell(0, TFormReportPRele::nmI) = FormatFloatWidth(INom, 5, 2);
    nom.Cell(0, TFormReportPRele::nmF) = FormatFloatWidth(Freq, 6, 2);
    nom.Cell(0, TFormReportPRele::nmFi) =
        FormatFloatWidth(FiMaxNom, 7, 2) + " ±" + FormatFloatWidth(dFiMax, 7, 2);
    nom.Cell(0, TFormReportPRele::nmK) = FormatFloatWidth(KReturnNom, 6, 3);
    nom.Cell(0, TFormReportPRele::nmIUst) = FormatFloatWidth(IUst, 6, 2);
    nom.Cell(0, TFormReportPRele::nmSI) = FormatFloatWidth(SI, 7, 2);
    nom.Cell(0, TFormReportPRele::nmSU) = FormatFloatWidth(SU, 7, 2);
    nom.Cell(0, TFormReportPRele::nmSRele) = FormatFloatWidth(SRele, 7, 2);
    nom.Cell(0, TFormReportPRele::nmTTrip) = FormatFloatWidth(TTripNom, 6, 3);
    nom.Cell(0, TFormReportPRele::nmTReturn) = FormatFloatWidth(TReturnNom, 6, 3);

    // The working angle of the protocol.
    double working = AutoFiMax ? 0 : FiMax;
    // With AutoFiMax the angle comes from the zone test, not from the entered FiMax, and stays 0
    // when that test has no result. CalcZone is called before MaxTorqueAngle is read, here and in
    // the zone section. The sensitivity, time, reverse power and U(I) conditions below all print
    // this angle.
    if (AutoFiMax)
        if (TResZona* z = ZoneResult()) {
            z->CalcZone();
            working = z->MaxTorqueAngle;
        }

    // With no result of that kind the string stays empty, and SetText then hides the label it is
    // given to.
    auto text = [this](int32_t kind) {
        std::string t;
        if (TRes* r = FirstResult(kind)) r->GetText(t);
        return t;
    };
    // The inner block ends the canvas before the image gets the metafile, so whatever the canvas
    // does on destruction is done by then. The image shares ownership, so the picture outlives
    // this call.
    auto picture = [](TReportItem* image, int w, int h, const auto& draw) {
        auto meta = std::make_shared<TReportMetafile>();
        {
            TMetafileCanvas canvas(*meta, w, h);
            draw(canvas);
        }
        image->Picture = meta;
    };

    // The order is that of the test kinds: entry k is switched by TestFlags[k] below. Reordering
    // the list, or adding a kind with steps without adding its band here, would show or hide the
    // wrong band or read past the end.
    TReportBand* automatic[] = {p.rbandMoveU,    p.rbandMoveI,      p.rbandZona,   p.rbandKReturn,
                                p.rbandTimeTrip, p.rbandTimeReturn, p.rbandDownS2, p.rbandSUforFi,
                                p.rbandSIforFi,  p.rbandUforI};
    // A page shows either the automatic bands or the manual one. In an automatic run, a test that
    // was not selected loses its whole band, though its labels are still filled in below.
    if (ManualRun) {
        for (TReportBand* b : automatic) b->Enabled = false;
    } else {
        p.rbandManual->Enabled = false;
        for (int k = 0; k < kPowerTestKindsWithSteps; ++k)
            automatic[k]->Enabled = TestFlags[static_cast<size_t>(k)];
    }

    if (!ManualRun) {
        // Creep.
        SetText(p.rlbCondMoveU, "Umax = " + F(MoveUMax, 6, 2) + " В");
        SetText(p.rlbResMoveU, text(ptkMoveU));
        SetText(p.rlbCondMoveI, "Imax = " + F(MoveIMax, 6, 3) + " А");
        SetText(p.rlbResMoveI, text(ptkMoveI));

        // Zone of action.
        SetText(p.rlbCondZona, "U = " + F(UNom, 6, 2) + " В;  I = " + F(IUst, 6, 3) +
                                   " А;  dPhi = " + F(dFi, 5, 2) + " °");
        TResZona* z = ZoneResult();
        // All five labels are cleared first, so those the chosen branch doesn't set stay hidden.
        for (TReportItem* l :
             {p.rlbPhi1Zona, p.rlbPhi2Zona, p.rlbZona, p.rlbAngleZona, p.rlbErrorZona})
            SetText(l, "");
        // Without a usable zone the picture is hidden and the band shortened. The error text is
        // asked for only when a result exists; a test with no result leaves just the condition
        // line.
        if (!z || z->Error != PowerErrorNone) {
            if (z) SetText(p.rlbErrorZona, text(ptkZona));
            p.rimZona->Visible = false;
            p.rbandZona->Height = TFormReportPRele::Px(88);
        } else {
            z->CalcZone();
            SetText(p.rlbPhi1Zona, "Phi1 (0..360)  Phi1 c.р = " + F(z->OperateUp, 7, 2) +
                                       " °;  Phi1 в.p = " + F(z->ReturnUp, 7, 2) + " °");
            SetText(p.rlbPhi2Zona, "Phi2 (360..0)  Phi2 c.р = " + F(z->OperateDown, 7, 2) +
                                       " °;  Phi2 в.p = " + F(z->ReturnDown, 7, 2) + " °");
            SetText(p.rlbZona, "Рабочая зона: " + F(z->ZoneStart, 7, 2) + " ° .. " +
                                   F(z->ZoneEnd, 7, 2) + " °");
            std::string angle = "Угол м.ч = " + F(z->MaxTorqueAngle, 7, 2) + " °";
            // A nominal of 0 means there is nothing to compare with, and it would also be the
            // divisor. With 45 as the nominal and 47.25 measured, the line reports 2.25 ° and 5.00
            // %.
            if (FiMaxNom != 0) {
                const double err = Deviation(z->MaxTorqueAngle, FiMaxNom);
                angle += ";  погрешность составляет " + F(err, 7, 2) + " ° (" +
                         F(err / FiMaxNom * 100, 7, 2) + " %)";
            }
            SetText(p.rlbAngleZona, angle);
            // DrawZone gets the same width and height as the metafile canvas it draws on; the two
            // have to change together.
            picture(p.rimZona, kPReleZonePictureWidth, kPReleZonePictureHeight, [this](Canvas& c) {
                DrawZone(c, kPReleZonePictureWidth, kPReleZonePictureHeight, true);
            });
        }

        // Sensitivity.
        SetText(p.rlbCondKReturn1, "Umin = " + F(KReturnUmin, 6, 2) +
                                       " В;  Umax = " + F(KReturnUmax, 6, 2) +
                                       " В;  dU/dt = " + F(dUdt, 6, 2) + " В/с");
        SetText(p.rlbCondKReturn2,
                "I = " + F(IUst, 5, 2) + " А;  угол м.ч = " + F(working, 7, 2) + " °");
        SetText(p.rlbResKReturn, "");
        SetText(p.rlbTolKReturn, "");
        // The cast gives null both when there is no result and when the result is of another type,
        // and then both labels stay empty.
        const auto* kr = dynamic_cast<const TResKReturn*>(FirstResult(ptkKReturn));
        if (kr && kr->Error != PowerErrorNone) {
            SetText(p.rlbResKReturn, text(ptkKReturn));
        } else if (kr) {
            // The power at operation is the operate voltage times the set current: 2.5 V at 5 A
            // gives 12.5 VA. It is compared with SRele further down.
            const double s = kr->UOperate * IUst;
            SetText(p.rlbResKReturn,
                    "Uс.р = " + F(kr->UOperate, 6, 2) + " В;  Uв.p = " + F(kr->UReturn, 6, 2) +
                        " В;  Kв.p = " + F(kr->KReturn, 5, 3) + ";  Sс.р = " + F(s, 7, 2) + " ВА");
            std::string tol;
            if (KReturnNom != 0) {
                const double err = Deviation(kr->KReturn, KReturnNom);
                tol = "Погрешность Кв.p = " + F(err, 6, 3) + " (" +
                      F(err / KReturnNom * 100, 7, 3) + " %)";
            }
            // Either deviation can be absent. This one starts with a capital letter when it opens
            // the line, and with a separator and a small letter when it follows the return
            // factor's.
            if (SRele != 0) {
                const double err = Deviation(s, SRele);
                tol += (tol.empty() ? "П" : ";  п") + std::string("огрешность Sс.р = ") +
                       F(err, 7, 2) + " (" + F(err / SRele * 100, 6, 2) + " %)";
            }
            SetText(p.rlbTolKReturn, tol);
        }
        // No tolerance line was written: there is no result, the test failed, or both nominals are
        // 0. The band gives up the room kept for that line.
        if (p.rlbTolKReturn->Text.empty()) p.rbandKReturn->Height = TFormReportPRele::Px(136);

        // Operate and return time.
        const std::string timeCond = "U = " + F(TimeU, 6, 2) + " В;  I = " + F(TimeI, 6, 3) +
                                     " А;  угол м.ч = " + F(working, 7, 2) + " °";
        SetText(p.rlbCondTimeTrip, timeCond);
        SetText(p.rlbCondTimeReturn, timeCond);
        // Shared by both time tests. No result gives an empty string, and a failed one gives its
        // error text. Otherwise it prints the time and, if a nominal is set, the deviation: 0.104
        // s against 0.100 s gives 0.004 s and 4.00 %.
        auto timeText = [&](int32_t kind, const char* head, double nominal) {
            const auto* r = dynamic_cast<const TResTime*>(FirstResult(kind));
            if (!r) return std::string();
            if (r->Error != PowerErrorNone) return text(kind);
            std::string t = head + F(r->Time, 6, 3) + " c";
            if (nominal != 0) {
                const double err = Deviation(r->Time, nominal);
                t += ";    погрешность составляет  " + F(err, 6, 3) + " с (" +
                     F(err / nominal * 100, 7, 2) + " %)";
            }
            return t;
        };
        SetText(p.rlbResTimeTrip, timeText(ptkTimeTrip, "Tс.р = ", TTripNom));
        SetText(p.rlbResTimeReturn, timeText(ptkTimeReturn, "Tв.p = ", TReturnNom));

        // Reset of reverse power.
        SetText(p.rlbCondDownS2, "U = " + F(DownS2U, 6, 2) + " В;  I = " + F(DownS2I, 6, 3) +
                                     " А;  угол обратный = " + F(working + 180, 7, 2) + " °");
        SetText(p.rlbResDownS2, text(ptkDownS2));

        // The characteristics.
        auto curve = [&](int32_t kind, TReportBand* band, TReportBand* table, TReportItem* error,
                         TReportItem* image, TReportItem* memo, double emptyHeightPx,
                         const auto& line) {
            SetText(error, "");
            const auto* r = dynamic_cast<const TResFunc*>(FirstResult(kind));
            // A result without points still has something to say, so its text goes to the error
            // label. A test that never gave a result leaves that label empty.
            if (!r || r->Points.empty()) {
                if (r) SetText(error, text(kind));
                DisableCurve(band, table, image, emptyHeightPx);
                return;
            }
            for (size_t i = 0; i < r->Points.size(); ++i)
                memo->Lines.push_back(F(double(i + 1), 3, 0) + " " + line(r->Points[i]));
            // The height is taken from the memo's extent, so it has to be set after all the lines
            // are in.
            table->Height = memo->ExtentHeight() + 2;
            picture(image, kPReleCurvePictureWidth, kPReleCurvePictureHeight, [&](Canvas& c) {
                DrawCharacteristic(c, kPReleCurvePictureWidth, kPReleCurvePictureHeight, true,
                                   kind);
            });
        };
        SetText(p.rlbCondSUforFi, "I = " + F(IFixSforFi, 6, 3) + " А;  dPhi = " + F(dFi, 7, 2) +
                                      " °;  dU/dt = " + F(dUdt, 6, 2) + " В/с");
        // The points hold the angle and the power, so the voltage column is found by dividing by
        // the fixed current: 50 VA at 5 A prints 10.00 V. A fixed current of 0 prints "-".
        curve(ptkSUforFi, p.rbandSUforFi, p.rbandSUforFiRes, p.rlbErrorSUforFi, p.rimSUforFi,
              p.rmSUforFi, 88, [this](const TCoord& pt) {
                  return F(pt.X, 7, 2) + " " + Quotient(pt.Y, IFixSforFi, 7, 2) + " " +
                         F(pt.Y, 7, 2);
              });
        SetText(p.rlbCondSIforFi, "U = " + F(UFixSforFi, 6, 2) + " В;  dPhi = " + F(dFi, 7, 2) +
                                      " °;  dI/dt = " + F(dIdt, 6, 2) + " А/с");
        // The mirror case: dividing the power by the fixed voltage gives the current, 50 VA at 100
        // V printing 0.500 A.
        curve(ptkSIforFi, p.rbandSIforFi, p.rbandSIforFiRes, p.rlbErrorSIforFi, p.rimSIforFi,
              p.rmSIforFi, 88, [this](const TCoord& pt) {
                  return F(pt.X, 7, 2) + " " + Quotient(pt.Y, UFixSforFi, 7, 3) + " " +
                         F(pt.Y, 7, 2);
              });
        SetText(p.rlbCondUforI1, "Imin = " + F(UforIImin, 6, 3) + " А;  Imax = " +
                                     F(UforIImax, 6, 3) + " А;  dI = " + F(UforIdI, 6, 3) + " А");
        SetText(p.rlbCondUforI2,
                "Угол м.ч = " + F(working, 7, 2) + " °;  dU/dt = " + F(dUdt, 6, 2) + " В/с");
        // Here the points are current and voltage themselves, so no column is derived. This band
        // has two condition labels where the other curves have one, and its height without a table
        // is larger too.
        curve(ptkUforI, p.rbandUforI, p.rbandUforIRes, p.rlbErrorUforI, p.rimUforI, p.rmUforI, 112,
              [](const TCoord& pt) { return F(pt.X, 7, 3) + " " + F(pt.Y, 7, 2); });
    } else {
        const int32_t manual = GetManualKind();
        // A manual run with no recognised kind prints no test band at all, only the head of the
        // page and the control name.
        if (manual < 0) {
            p.rbandManual->Enabled = false;
        } else {
            std::string cond, title;
            std::array<const char*, 3> heads{};
            // `manual` is an offset, so the three manual kinds must stay consecutive and in this
            // order: U(I), U(Phi), I(Phi).
            int32_t kind = ptkManualUforI + manual;
            // The MT fields change meaning with the kind. MTMin, MTMax and MTDelta belong to the
            // swept quantity, MTValue to the one held fixed, so units and decimals have to be
            // chosen per branch.
            if (manual == 0) {
                cond = "Imin = " + F(MTMin, 6, 3) + " А;  Imax = " + F(MTMax, 6, 3) +
                       " А;  dI = " + F(MTDelta, 6, 3) + " А;  Phi = " + F(MTValue, 7, 2) + " °";
                title = "Опыт: U = f ( I )";
                heads = {"I, А", "U, В", ""};
            } else if (manual == 1) {
                cond = "Phi min = " + F(MTMin, 7, 2) + " °;  Phi max = " + F(MTMax, 7, 2) +
                       " °;  dPhi = " + F(MTDelta, 7, 2) + " °;  I = " + F(MTValue, 6, 3) + " А";
                title = "Опыт: S = I · U ( Phi )";
                heads = {"Phi, °", "U, В", "S, ВА"};
            } else {
                cond = "Phi min = " + F(MTMin, 7, 2) + " °;  Phi max = " + F(MTMax, 7, 2) +
                       " °;  dPhi = " + F(MTDelta, 7, 2) + " °;  U = " + F(MTValue, 6, 2) + " В";
                title = "Опыт: S = U · I ( Phi )";
                heads = {"Phi, °", "I, А", "S, ВА"};
            }
            SetText(p.rlbCondManual, cond);
            SetText(p.rlbTitleManual, title);
            // The head labels are used from index 1 to 3. An empty heading hides its label, as the
            // third one for U(I), which has two columns.
            for (size_t k = 0; k < 3; ++k) {
                p.rlbManualHead[k + 1]->Text = heads[k];
                p.rlbManualHead[k + 1]->Visible = heads[k][0] != 0;
            }
            SetText(p.rlbErrorManual, "");
            const auto* r = dynamic_cast<const TResFunc*>(FirstResult(kind));
            // One branch serves both cases, because `text` returns an empty string when there is
            // no result and the error label is then hidden.
            if (!r || r->Points.empty()) {
                SetText(p.rlbErrorManual, text(kind));
                DisableCurve(p.rbandManual, p.rbandManualRes, p.rimManual, 88);
            } else {
                for (size_t i = 0; i < r->Points.size(); ++i) {
                    const TCoord& pt = r->Points[i];
                    std::string line = F(double(i + 1), 3, 0) + " ";
                    // As in the automatic curves, Y is the power in both angle sweeps, and the
                    // middle column is Y divided by the fixed MTValue. The U(I) sweep prints its
                    // two values directly.
                    if (manual == 0)
                        line += F(pt.X, 7, 3) + " " + F(pt.Y, 7, 2);
                    else if (manual == 1)
                        line += F(pt.X, 7, 2) + " " + Quotient(pt.Y, MTValue, 7, 2) + " " +
                                F(pt.Y, 7, 2);
                    else
                        line += F(pt.X, 7, 2) + " " + Quotient(pt.Y, MTValue, 7, 3) + " " +
                                F(pt.Y, 7, 2);
                    p.rmManual->Lines.push_back(line);
                }
                p.rbandManualRes->Height = p.rmManual->ExtentHeight() + 2;
                picture(p.rimManual, kPReleCurvePictureWidth, kPReleCurvePictureHeight,
                        [&](Canvas& c) {
                            DrawCharacteristic(c, kPReleCurvePictureWidth, kPReleCurvePictureHeight,
                                               true, kind);
                        });
            }
        }
    }

    SetText(p.rlbControl, FitToWidth(Config->NameControl, 50));
    // The list takes ownership here, so this stays the last step.
    list.push_back(std::move(page));
}
