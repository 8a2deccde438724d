/*
 * Holds three DC voltages and three DC currents as signed bars and keeps the page, the test set
 * and the stored file in step with them. Dragging a bar, leaving an edit or moving the slider ends
 * in CommitChange, which sets the value, carries it over to coupled quantities, sends the outputs
 * and repaints once. BindControls must come first, then SelectEdit, because the edit handlers act
 * on CurrentEdit. Each quantity is a magnitude with a separate sign, and the order of Vectors()
 * links it to its controls, colours and samples.
 */
#include "testsys/regimes/DiagramDirect.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphlib/core/DataFileHeader.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ValidatedEdit.h"
#include "graphlib/drawing/ScrollTime.h"
#include "graphlib/record/PoleCreate.h"
#include "platform/MessageService.h"
#include "testsys/regimes/FormReportGeneralDC.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/link/TestSetPacking.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/service/ServiceCommands.h"

namespace {

/// Bytes of the stream after the name: modes 8, ranges 64, six quantities.
constexpr size_t kDiagramDirectFixedSize = 8 + 64 + 6 * kVectorDirectStreamSize;

/// Shows the messages of a validated edit, in order.
void ShowMessages(const std::vector<std::string>& messages) {
    for (const auto& m : messages) ShowError(m);
}

// Lets callers write to a field that the page may not have bound.
void SetText(TDirectEdit* edit, const std::string& text) {
    if (edit) edit->SetText(text);
}

}  // namespace

// A mode outside the list gives an empty text, so a report shows nothing for it.
std::string CouplingModeDCText(int32_t mode) {
    switch (mode) {
        case cmdcIndependent:
            return "Независимый";
        case cmdcABC:
            return "A - B - C";
        case cmdcAB:
            return "A - B";
        case cmdcAC:
            return "A - C";
        case cmdcBC:
            return "B - C";
        default:
            return "";
    }
}

// All six quantities are created here, and the loops over Vectors() rely on that, as they do not
// test for null.
TDiagramDirect::TDiagramDirect()
    : Ua(std::make_unique<TVectorDirectUA>()),
      Ub(std::make_unique<TVectorDirectUB>()),
      Uc(std::make_unique<TVectorDirectUC>()),
      Ia(std::make_unique<TVectorDirectIA>()),
      Ib(std::make_unique<TVectorDirectIB>()),
      Ic(std::make_unique<TVectorDirectIC>()) {
    SetVectorColors(Settings.DisplayColors);
}

// Detaches only controls whose Owner is still this diagram. If another diagram has since taken
// over the same controls, its handlers must stay in place.
TDiagramDirect::~TDiagramDirect() {
    // Controls the page keeps must not call back into a freed diagram.
    if (TDirectPaintBox* box = Controls.PaintBox; box && box->Owner == this) {
        box->OnPaint = nullptr;
        box->OnMouseDown = box->OnMouseMove = box->OnMouseUp = nullptr;
        box->Owner = nullptr;
    }
    if (TDirectSlider* slider = Controls.Slider; slider && slider->Owner == this) {
        if (slider->Bar) slider->Bar->OnChange = nullptr;
        slider->Owner = nullptr;
        slider->Edit = nullptr;
    }
    // The step edit is cleared in the same pass as the six value edits; controls that were not
    // bound are null and are skipped.
    std::vector<TDirectEdit*> edits(Controls.ValueEdits.begin(), Controls.ValueEdits.end());
    edits.push_back(Controls.StepEdit);
    for (TDirectEdit* e : edits)
        if (e && e->Owner == this) {
            e->OnExit = nullptr;
            e->Owner = nullptr;
        }
}

// The order is a contract: indexes 0 to 2 are voltages and 3 to 5 are currents. Tests such as i <
// 3, the control arrays, the colour tables, the stream and the output frame all depend on it.
std::array<TVectorDirect*, 6> TDiagramDirect::Vectors() const {
    return {Ua.get(), Ub.get(), Uc.get(), Ia.get(), Ib.get(), Ic.get()};
}

// The early return for null matters: a quantity without a bound edit could otherwise match a null
// argument.
TVectorDirect* TDiagramDirect::QuantityOf(const TDirectEdit* edit) const {
    if (!edit) return nullptr;
    for (TVectorDirect* v : Vectors())
        if (v->Edit == edit) return v;
    return nullptr;
}

// ---- page binding ---------------------------------------------------------------------------

void TDiagramDirect::BindControls(const TDiagramDirectControls& controls) {
    Controls = controls;
    // The earlier selection may belong to another page's controls. Until SelectEdit is called
    // again, leaving a value or step edit does nothing.
    CurrentEdit = nullptr;
    const auto vectors = Vectors();
    for (size_t i = 0; i < vectors.size(); ++i) {
        vectors[i]->BindControls(Controls.PaintBox, Controls.SignBoxes[i], Controls.ValueEdits[i],
                                 Controls.Slider, [this] { Paint(); });
        if (TDirectEdit* e = Controls.ValueEdits[i]) {
            e->OnExit = [this] { ValueEditExit(); };
            e->Owner = this;
        }
    }
    RebindControls();
    // The maximum is for display; SelectEdit writes it from the range of the chosen quantity.
    if (Controls.MaxEdit) Controls.MaxEdit->SetEnabled(false);
}

// Takes over the controls the quantities share: paint box, slider and step edit. The value edits
// are not touched here, as BindControls sets their handlers.
void TDiagramDirect::RebindControls() {
    if (TDirectPaintBox* box = Controls.PaintBox) {
        box->OnPaint = [this](Canvas& canvas) {
            PaintTo(canvas, Controls.PaintBox->Width(), Controls.PaintBox->Height());
        };
        box->OnMouseDown = [this](int x, int y) { MouseDown(x, y); };
        box->OnMouseMove = [this](int x, int y) { MouseMove(x, y); };
        box->OnMouseUp = [this](int x, int y) { MouseUp(x, y); };
        box->Owner = this;
    }
    if (Controls.Slider && Controls.Slider->Bar) {
        Controls.Slider->Bar->OnChange = [this](double start, double) { SliderChange(start); };
        Controls.Slider->Owner = this;
    }
    if (Controls.StepEdit) {
        Controls.StepEdit->OnExit = [this] { StepEditExit(); };
        Controls.StepEdit->Owner = this;
    }
}

// An edit that belongs to none of the six quantities is ignored and the former selection stays.
void TDiagramDirect::SelectEdit(TDirectEdit* edit) {
    TVectorDirect* q = QuantityOf(edit);
    if (!q) return;
    if (CurrentEdit && CurrentEdit != edit) CurrentEdit->SetColor(clWindow);
    CurrentEdit = edit;
    edit->SetColor(clYellow);
    if (Controls.NameLabel) {
        Controls.NameLabel->SetText(q->Name);
        Controls.NameLabel->SetFontColor(q->Colour);
    }
    SetText(Controls.StepEdit, FormatFixed(q->Range.Step, 3));
    SetText(Controls.MaxEdit, FormatFixed(q->Range.Max, 2));
    SetText(Controls.ValueEdit, q->ValueText());
    if (TDirectSlider* slider = Controls.Slider) {
        // Set before the range, so that a change event raised by SetRange would find the newly
        // chosen quantity and not the former one.
        slider->Edit = edit;
        if (slider->Bar) {
            // The slider counts in whole thousandths: a value of 57.74 becomes position 57740 and
            // a step of 0.1 becomes 100. SliderChange divides by 1000 again.
            const double position = std::nearbyint(q->Value * 1000);
            const double step = std::nearbyint(q->Range.Step * 1000);
            slider->Bar->SetRange(0, std::nearbyint(q->Range.Max * 1000), position, position, step,
                                  step);
        }
    }
}

// ---- page events ----------------------------------------------------------------------------

void TDiagramDirect::CommitChange(TVectorDirect* q, double value, bool couple) {
    // While the flag is set Paint returns at once, so several changed quantities cause one repaint
    // at the end. Without coupling the value is neither carried over nor sent to the test set.
    Updating = true;
    q->SetValue(value);
    if (couple) {
        ApplyCoupling(q);
        SendOutputs(true);
    }
    Updating = false;
    Paint();
    ShowPairValues();
}

void TDiagramDirect::MouseDown(int x, int y) {
    Dragged = nullptr;
    // Where bar ends overlap, the first hit in the order of Vectors() is taken, voltages before
    // currents.
    for (TVectorDirect* v : Vectors())
        if (v->HitTest(x, y)) {
            Dragged = v;
            return;
        }
}

void TDiagramDirect::MouseUp(int, int) {
    Dragged = nullptr;
}

// Without a grabbed bar this only changes the cursor. While dragging, the pixel distance from the
// middle line is turned into a value. Each move goes through coupling and output, so the test set
// follows the mouse.
void TDiagramDirect::MouseMove(int x, int y) {
    TDirectPaintBox* box = Controls.PaintBox;
    if (!box) return;
    if (!Dragged) {
        bool overEnd = false;
        for (TVectorDirect* v : Vectors()) overEnd = overEnd || v->HitTest(x, y);
        box->SetCursor(overEnd ? TDirectCursor::SizeVertical : TDirectCursor::Cross);
        return;
    }
    const double max = Dragged->Range.Max;
    // In a box 360 pixels high, half the height less the margin is 150 pixels. With a maximum of
    // 300 the scale is 0.5 pixel per unit, so the mouse at y = 105 is 75 pixels above the middle
    // and gives 150.
    const double scale = (box->Height() / 2.0 - 30) / (max > 0 ? max : 1);
    // Stops when the range is empty or the box is too low to leave room between the margins; the
    // division below would otherwise have no meaning.
    if (!(max > 0) || !(scale > 0)) return;
    double d = box->Height() / 2 - y;
    // Dragging never turns the polarity over.
    if (Dragged->Sign > 0 && d < 0) d = 0;
    if (Dragged->Sign < 0 && d > 0) d = 0;
    CommitChange(Dragged, RoundToDigits(d / scale, Dragged->Digits()), true);
}

void TDiagramDirect::ValueEditExit() {
    TVectorDirect* q = QuantityOf(CurrentEdit);
    if (!q) return;
    const TEditResult r = ValidateFloatEdit(CurrentEdit->Text(), q->Digits(), q->Value);
    // The validated text is written back even if the value is unchanged, so the field shows the
    // form the validation returned. Only a different value goes on to coupling and output.
    CurrentEdit->SetText(r.Text);
    ShowMessages(r.Messages);
    if (r.Value != q->Value) CommitChange(q, r.Value, true);
}

// The step edit serves whichever quantity is selected, so its range and its present step come from
// that quantity.
void TDiagramDirect::StepEditExit() {
    TVectorDirect* q = QuantityOf(CurrentEdit);
    if (!q || !Controls.StepEdit) return;
    const TEditResult r = ValidateFloatEditRange(Controls.StepEdit->Text(), 3, "", q->Range.Max,
                                                 q->Range.Min, q->Range.Step);
    Controls.StepEdit->SetText(r.Text);
    ShowMessages(r.Messages);
    if (r.Value == q->Range.Step) return;
    const auto vectors = Vectors();
    const size_t first = q->IsVoltage() ? 0 : 3;
    (q->IsVoltage() ? URange : IRange).Step = r.Value;
    // The step belongs to the whole group: a new step entered for Ib, index 4, goes to indexes 3,
    // 4 and 5. It is also kept in IRange, so a later ApplyRangeToVectors does not bring the old
    // step back.
    for (size_t i = first; i < first + 3; ++i) vectors[i]->Range.Step = r.Value;
    if (Controls.Slider && Controls.Slider->Bar)
        Controls.Slider->Bar->SetPageSize(std::nearbyint(r.Value * 1000));
}

// Position 5000 means 5.000, rounded to the digits of the quantity the slider is attached to.
void TDiagramDirect::SliderChange(double position) {
    if (!Controls.Slider) return;
    TVectorDirect* q = QuantityOf(Controls.Slider->Edit);
    if (!q) return;
    // A position set by the program changes the one quantity without coupling or sending; only a
    // movement by the user does both.
    const bool byUser = Controls.Slider->Bar && Controls.Slider->Bar->ChangedByUser;
    const double v = RoundToDigits(position / 1000, q->Digits());
    SetText(Controls.ValueEdit, FormatFixed(v, q->Digits()));
    // The comparison also ends the loop between value and slider, since an event that reports the
    // value already held changes nothing.
    if (v != q->Value) CommitChange(q, v, byUser);
}

// ---- ranges ---------------------------------------------------------------------------------

void TDiagramDirect::ApplyRangeToVectors() {
    // The minimum is forced to zero because the values are magnitudes; polarity is held in Sign.
    // The group ranges are the source and the six quantities receive them.
    URange.Min = 0;
    IRange.Min = 0;
    const auto vectors = Vectors();
    for (size_t i = 0; i < vectors.size(); ++i) vectors[i]->SetRange(i < 3 ? URange : IRange);
}

// Without replace the configuration can only narrow a range: a maximum of 300 meets 250 and
// becomes 250, but meets 400 and stays 300. A step larger than the new maximum is reduced to it,
// and the default value is left alone.
void TDiagramDirect::SetRangeFromConfig(const TRangeVectDirectDiagram& range, bool replace) {
    if (replace) {
        URange = range.URange;
        IRange = range.IRange;
    } else {
        URange.Max = std::min(URange.Max, range.URange.Max);
        IRange.Max = std::min(IRange.Max, range.IRange.Max);
        if (URange.Step > URange.Max) URange.Step = URange.Max;
        if (IRange.Step > IRange.Max) IRange.Step = IRange.Max;
    }
    ApplyRangeToVectors();
}

// Widens both groups to the device's DC maxima. The steps and default values are kept.
void TDiagramDirect::SetMaxRange() {
    URange.Max = DeviceRangeTable.UMaxDC;
    IRange.Max = DeviceRangeTable.IMaxDC;
    URange.Min = IRange.Min = 0;
    ApplyRangeToVectors();
}

// ---- coupling -------------------------------------------------------------------------------

namespace {

/// Ub, Uc (or Ib, Ic) follow the table of the group's mode; `opposite` turns the pair's sign.
void CoupleGroup(TVectorDirect& a, TVectorDirect& b, TVectorDirect& c, int32_t mode,
                 bool opposite) {
    const int pairSign = opposite ? -1 : 1;
    auto take = [](TVectorDirect& to, const TVectorDirect& from, int sign) {
        to.SetValue(from.Value);
        to.SetSign(sign * from.Sign);
    };
    // The leading quantity is A, or B when B and C are coupled. In a pair mode the third one is
    // set to zero, though its sign stays. In an unlisted mode, such as independent, nothing
    // changes.
    switch (mode) {
        case cmdcABC:
            take(b, a, 1);
            take(c, a, 1);
            break;
        case cmdcAB:
            take(b, a, pairSign);
            c.SetValue(0);
            break;
        case cmdcAC:
            take(c, a, pairSign);
            b.SetValue(0);
            break;
        case cmdcBC:
            take(c, b, pairSign);
            a.SetValue(0);
            break;
        default:
            break;
    }
}

}  // namespace

// Voltages of a pair take opposite signs, so Ua = 100 gives Ub = -100 and a difference of 200
// between them.
void TDiagramDirect::ApplyUCoupling() {
    CoupleGroup(*Ua, *Ub, *Uc, UMode, true);
    ShowPairValues();
}

// Currents of a pair keep the same sign, so Ia = 5 gives Ib = 5 and the pair's sum shows 10.
void TDiagramDirect::ApplyICoupling() {
    CoupleGroup(*Ia, *Ib, *Ic, IMode, false);
    ShowPairValues();
}

// Here the quantity just changed leads, whichever it is, while the mode-wide coupling above starts
// from a fixed one. With B and C coupled, setting Ic to 3 sets Ib to 3. The third quantity of the
// group is not zeroed.
void TDiagramDirect::ApplyCoupling(TVectorDirect* changed) {
    if (!changed) return;
    const auto vectors = Vectors();
    const bool voltage = changed->IsVoltage();
    const size_t first = voltage ? 0 : 3;
    TVectorDirect* group[3] = {vectors[first], vectors[first + 1], vectors[first + 2]};
    const int32_t mode = voltage ? UMode : IMode;
    auto follow = [&](TVectorDirect* to, int sign) {
        to->SetValue(changed->Value);
        to->SetSign(sign * changed->Sign);
    };
    if (mode == cmdcABC) {
        for (TVectorDirect* v : group)
            if (v != changed) follow(v, 1);
        return;
    }
    int p = -1, q = -1;  // the coupled pair, indexes into the group
    if (mode == cmdcAB) p = 0, q = 1;
    if (mode == cmdcAC) p = 0, q = 2;
    if (mode == cmdcBC) p = 1, q = 2;
    // No pair means the independent mode or an unknown one. A changed quantity outside the pair
    // passes both tests below without effect.
    if (p < 0) return;
    const int sign = voltage ? -1 : 1;
    if (changed == group[p]) follow(group[q], sign);
    if (changed == group[q]) follow(group[p], sign);
}

void TDiagramDirect::ShowPairValues() {
    const double ua = Ua->Signed(), ub = Ub->Signed(), uc = Uc->Signed();
    const double ia = Ia->Signed(), ib = Ib->Signed(), ic = Ic->Signed();
    // Voltage pairs are differences and current pairs are sums, which matches the opposite and
    // equal signs of the coupling. The signed values count, not the magnitudes.
    const double pairs[6] = {ua - ub, ua - uc, ub - uc, ia + ib, ia + ic, ib + ic};
    for (size_t i = 0; i < 6; ++i) SetText(Controls.Pairs[i], FormatFixed(pairs[i], i < 3 ? 2 : 3));
}

// ---- drawing --------------------------------------------------------------------------------

void TDiagramDirect::Paint() {
    // Only asks for a repaint; the drawing happens later, when the box calls OnPaint and that
    // calls PaintTo.
    if (Updating || !Controls.PaintBox) return;
    Controls.PaintBox->Invalidate();
}

void TDiagramDirect::DrawFrame(Canvas& canvas, int width, int height, int margin, int textTop,
                               int textBottom, TColor axes, TColor text, TColor grid,
                               PenStyle gridStyle) {
    const int mid = height / 2;
    canvas.pen = Pen{axes, 1, PenStyle::Solid, PenMode::Copy};
    canvas.DrawLine({0, mid}, {width, mid});
    canvas.DrawLine({width / 2, margin}, {width / 2, height - margin});

    const int g = (mid - margin) / 5;
    for (int i = 0; i < 5; ++i) {
        canvas.pen = i == 0 ? Pen{axes, 1, PenStyle::Solid, PenMode::Copy}
                            : Pen{grid, 1, gridStyle, PenMode::Copy};
        canvas.DrawLine({0, margin + i * g}, {width, margin + i * g});
        canvas.DrawLine({0, height - margin - i * g}, {width, height - margin - i * g});
    }

    canvas.brush.style = BrushStyle::Clear;
    canvas.font.name = SystemValue.FontName;
    canvas.font.size = SystemValue.FontSize;
    canvas.font.height = 0;
    canvas.font.color = text;
    // One label per side stands for a whole group, which holds as long as its three quantities
    // share one range.
    const double uMax = Ua->Range.Max, iMax = Ia->Range.Max;
    const std::string left[3] = {FormatFixed(uMax, 2) + " В", "0", FormatFixed(-uMax, 2) + " В"};
    const std::string right[3] = {FormatFixed(iMax, 2) + " А", "0", FormatFixed(-iMax, 2) + " А"};
    const int rows[3] = {textTop, mid - 15, height - textBottom};
    for (int i = 0; i < 3; ++i) {
        canvas.TextOut(1, rows[i], left[i]);
        canvas.TextOut(width - 2 - canvas.TextWidth(right[i]), rows[i], right[i]);
    }
}

void TDiagramDirect::PaintTo(Canvas& canvas, int width, int height) {
    const TConfigGraph& graph = Settings.StoredConfigGraph;
    canvas.brush = Brush{graph.BackgroundColor, BrushStyle::Solid};
    canvas.FillRect({0, 0, width, height});
    DrawFrame(canvas, width, height, 30, 15, 45, graph.AxesColor, graph.TextColor, graph.GridColor,
              graph.GridStyle);
    // The margin of 30 is the one passed to DrawFrame and the one MouseMove subtracts. Change all
    // three together, or a dragged bar no longer follows the mouse.
    for (TVectorDirect* v : Vectors()) v->DrawBar(width, height, 30, canvas);
}

// Uses the report's colours and smaller margins, and fills no background. The quantities are
// recoloured for the drawing and then given the display colours from Settings, whichever colours
// they had before. The update lock is on throughout.
void TDiagramDirect::DrawToMetafile(int width, int height, Canvas& canvas) {
    DrawFrame(canvas, width, height, 20, 5, 35, Settings.ReportAxesColor, Settings.ReportTextColor,
              Settings.ReportGridColor, Settings.ReportGridStyle);
    SetUpdateLock(true);
    SetVectorColors(Settings.ReportColors);
    for (TVectorDirect* v : Vectors()) v->DrawScaled(width, height, canvas);
    SetVectorColors(Settings.DisplayColors);
    SetUpdateLock(false);
}

// ---- colours --------------------------------------------------------------------------------

void TDiagramDirect::SetVectorColors(const TSignalColors& colours) {
    const auto vectors = Vectors();
    for (size_t i = 0; i < vectors.size(); ++i) vectors[i]->SetColor(colours[i]);
}

// The lock is held while the six colours change, and a single repaint follows. The name label is
// recoloured too, since it shows the colour of the selected quantity.
void TDiagramDirect::SetColors(const TSignalColors& colours) {
    SetUpdateLock(true);
    SetVectorColors(colours);
    SetUpdateLock(false);
    if (TVectorDirect* q = QuantityOf(CurrentEdit); q && Controls.NameLabel)
        Controls.NameLabel->SetFontColor(q->Colour);
    Paint();
}

void TDiagramDirect::SetUpdateLock(bool locked) {
    for (TVectorDirect* v : Vectors()) v->Locked = locked;
}

// ---- values ---------------------------------------------------------------------------------

void TDiagramDirect::ResetVectors() {
    // Neither this method nor SetNominal applies the coupling or sends anything; a caller that
    // wants the test set to follow has to call SendOutputs.
    for (TVectorDirect* v : Vectors()) {
        v->SetValue(0);
        v->SetSign(1);
    }
}

void TDiagramDirect::SetNominal() {
    for (TVectorDirect* v : Vectors()) {
        v->SetValue(v->IsVoltage() ? 100 : 5);
        v->SetSign(1);
    }
}

// Copies the data but not the controls or the selected edit, so this diagram stays bound to its
// own page.
void TDiagramDirect::Assign(const TDiagramDirect& other) {
    if (&other == this) return;
    FileName = other.FileName;
    UMode = other.UMode;
    IMode = other.IMode;
    URange = other.URange;
    IRange = other.IRange;
    const auto mine = Vectors(), theirs = other.Vectors();
    for (size_t i = 0; i < mine.size(); ++i) mine[i]->Assign(*theirs[i]);
}

void TDiagramDirect::Read(ByteReader& f) {
    // Everything is there before anything changes.
    std::string name = ReadFileString(f);
    f.Need(kDiagramDirectFixedSize);
    FileName = std::move(name);
    // An unknown mode from a file becomes independent, so the coupling code meets only modes it
    // handles.
    auto mode = [](int32_t m) { return m >= cmdcIndependent && m <= cmdcBC ? m : cmdcIndependent; };
    UMode = mode(f.I32());
    IMode = mode(f.I32());
    // Range limits that are not finite become 0 before they reach comparisons and the scale of the
    // drawing.
    auto finite = [](TValueRange r) {
        auto fix = [](double v) { return std::isfinite(v) ? v : 0.0; };
        return TValueRange{fix(r.Default), fix(r.Min), fix(r.Max), fix(r.Step)};
    };
    URange = finite(ReadValueRange(f));
    IRange = finite(ReadValueRange(f));
    const double iLimit = DeviceRangeTable.IMaxDC;
    // Current ranges are cut to the device's DC maximum: with a limit of 10, a stored maximum of
    // 20 becomes 10, and a default above that follows it. Voltage ranges are taken as stored.
    if (IRange.Max > iLimit) IRange.Max = iLimit;
    if (IRange.Default > IRange.Max) IRange.Default = IRange.Max;
    ApplyRangeToVectors();
    // HUGE_VAL passes no practical limit for voltages, while currents get the device limit.
    for (TVectorDirect* v : Vectors()) v->Read(f, v->IsVoltage() ? HUGE_VAL : iLimit);
}

// The order is the format that Read expects. The fixed part is two modes of 4 bytes, two ranges of
// 32 bytes and the six quantities; kDiagramDirectFixedSize must change along with it.
void TDiagramDirect::Write(ByteWriter& f) const {
    WriteFileString(f, FileName);
    f.I32(UMode);
    f.I32(IMode);
    WriteValueRange(f, URange);
    WriteValueRange(f, IRange);
    for (const TVectorDirect* v : Vectors()) v->Write(f);
}

// ---- output ---------------------------------------------------------------------------------

void TDiagramDirect::BuildOutputFrame(Bytes& frame, bool limit, double uMax, double iMax) const {
    double values[6];
    const auto vectors = Vectors();
    for (size_t i = 0; i < 6; ++i) {
        double m = vectors[i]->Value;
        // The limit applies to the magnitude, before the sign: 120 with a limit of 100 and a
        // negative sign becomes 100, and the negation for the output turns -100 into +100.
        if (limit) m = std::min(m, i < 3 ? uMax : iMax);
        values[i] = -(m * vectors[i]->Sign);
    }
    frame.assign(SampleSize, 0);
    int pos = 0;
    PackSample(frame, pos, values[0], values[1], values[2], values[3], values[4], values[5]);
}

void TDiagramDirect::SendOutputs(bool live) {
    TDataModuleCom* link = DataModuleCom;
    if (!link) return;
    // A live update goes out only with the link enabled and connected and output kind 2 active;
    // otherwise it is dropped silently. A call that is not live needs just a link object.
    if (live && !(LinkEnabled && link->Connected && link->OutputKind == 2)) return;
    Bytes frame;
    BuildOutputFrame(frame, false, 0, 0);
    if (!frame.empty()) link->SendDCOutput(frame, live);
}

void TDiagramDirect::CalcSamples(double tStart, double tEnd, double step, double uLimit,
                                 double iLimit, MasReal& times, MatrReal& samples) const {
    times.clear();
    samples.assign(6, {});
    // One sample is the fallback for a step that is zero or negative, or for times that are not
    // finite.
    size_t n = 1;
    if (step > 0 && std::isfinite(step) && std::isfinite(tStart) && std::isfinite(tEnd)) {
        // The small addition keeps rounding from losing the last sample: from 0 to 0.01 with a
        // step of 0.001 the quotient is 10.001, which gives 11 samples. An end well before the
        // start gives none, and the arrays stay empty.
        const double count = std::trunc((tEnd + 1e-6 - tStart) / step) + 1;
        n = count < 1 ? 0 : static_cast<size_t>(count);
    }
    times.resize(n);
    for (size_t j = 0; j < n; ++j) times[j] = tStart + j * step;
    const auto vectors = Vectors();
    for (size_t i = 0; i < 6; ++i) {
        const double limit = i < 3 ? uLimit : iLimit;
        samples[i].assign(n, vectors[i]->Sign * std::min(vectors[i]->Value, limit));
    }
}

// Rebuilds the curves from the output steps the link recorded, not from the diagram's present
// values. Without a link the curves stay empty, but the binary results are still built and the
// graph is shown.
void TDiagramDirect::FillResult(const TConfigGeneral& config, TDataResult& result,
                                const TTripContact* trips) {
    if (result.Display) result.Display->ClearFixedMarkers();
    result.Clear();
    if (const TDataModuleCom* link = DataModuleCom) {
        const auto& steps = link->OutputStepsDC;
        for (size_t i = 0; i < steps.size(); ++i) {
            const double t0 = steps[i].StartTime;
            if (t0 < 0) continue;  // never reported as started
            // A step lasts until the next one that did start, or until the end of the run if none
            // follows.
            double t1 = link->RunEndTime;
            for (size_t k = i + 1; k < steps.size(); ++k)
                if (steps[k].StartTime >= 0) {
                    t1 = steps[k].StartTime;
                    break;
                }
            // With a preview step of 0.001, a step from 0 to 0.5 s gives 501 points. The next one
            // starts at 0.5 as well, so the curve has two points there and jumps vertically.
            const double count = std::trunc((t1 + 1e-6 - t0) / PreviewSampleStep) + 1;
            // Also skips a count that is not a number, which a plain test for less than 1 would
            // let through.
            if (!(count >= 1)) continue;
            const size_t n = static_cast<size_t>(count);
            for (size_t c = 0; c < 6; ++c) {
                TMasCoord& curve = result.Coords[c];
                curve.reserve(curve.size() + n);
                for (size_t k = 0; k < n; ++k)
                    curve.push_back({t0 + k * PreviewSampleStep, -steps[i].Values[c]});
            }
        }
    }
    result.BuildBinaryResults(config, trips);
    result.ShowResultGraph(true, false);
}

void TDiagramDirect::AddReport(TReportComment comment, const TConfigGeneral& config,
                               TReportPages& pages, const std::string& moduleName) {
    auto page = std::make_unique<TFormReportGeneralDC>();
    page->SetComment(comment);
    page->StampDateTime();
    page->rlbNameModul->Text = moduleName;
    const auto vectors = Vectors();
    for (size_t i = 0; i < 6; ++i)
        page->rlbValues[i]->Text =
            FormatFixed(vectors[i]->Signed(), vectors[i]->Digits()) + (i < 3 ? " В" : " А");
    page->rlbModeU->Text = CouplingModeDCText(UMode);
    page->rlbModeI->Text = CouplingModeDCText(IMode);
    auto picture = std::make_shared<TReportMetafile>();
    {
        // The inner block ends the canvas before the finished picture is handed to the page.
        TMetafileCanvas canvas(*picture, kReportDCPictureWidth, kReportDCPictureHeight);
        DrawToMetafile(kReportDCPictureWidth, kReportDCPictureHeight, canvas);
    }
    page->rimDiagram->Picture = std::move(picture);
    FillReportBinaryInputs(*page, config, &Trips);
    // Ownership of the page passes to the list here, so everything that fills it has to come
    // before.
    pages.push_back(std::move(page));
}

// Compares magnitudes, so the polarity does not count: +60 and -100 give 100.
double GetMaxDirectVoltage(const TDiagramDirect& d) {
    return std::max({0.0, d.Ua->Value, d.Ub->Value, d.Uc->Value});
}

// Like the voltage version, it reads the values held now, not the range maxima.
double GetMaxDirectCurrent(const TDiagramDirect& d) {
    return std::max({0.0, d.Ia->Value, d.Ib->Value, d.Ic->Value});
}
