#pragma once
// The DC diagram: the steady DC regime of the six outputs of the test set, three voltages and
// three currents, each a magnitude with a polarity. It is edited on a page through bound
// controls (bars dragged with the mouse, value edits, a slider, sign boxes) with coupling modes
// that tie two or three outputs together, drawn for the screen and for protocols, stored in
// object files and the single-regime library, sampled for composite regimes, sent to the test
// set (live while a DC output runs) and turned into a run result.
//
// Stream (little-endian): Name (int32 length + cp1251), UMode int32, IMode int32, URange and
// IRange (4 doubles each: Default, Min, Max, Step), then Ua, Ub, Uc, Ia, Ib, Ic, 45 bytes each
// (Value double, Sign int8, Colour int32, Range 4 doubles).

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "graphlib/core/Arrays.h"
#include "platform/ByteStream.h"
#include "platform/Canvas.h"
#include "testsys/regimes/DiagramDirectControls.h"
#include "testsys/regimes/VectorDirect.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/config/DataObject.h"
#include "testsys/shell/report/ReportPage.h"
#include "testsys/shell/settings/Settings.h"

class TDataResult;

/// Coupling of the three outputs of a group.
enum TCouplingModeDC : int32_t {
    cmdcIndependent = 0,  ///< "Независимый"
    cmdcABC = 1,          ///< "A - B - C": all three alike
    cmdcAB = 2,           ///< "A - B"
    cmdcAC = 3,           ///< "A - C"
    cmdcBC = 4,           ///< "B - C"
};

/// "Независимый", "A - B - C", "A - B", "A - C", "B - C"; empty for any other value.
std::string CouplingModeDCText(int32_t mode);

class TDiagramDirect : public TGeneral {
public:
    /// Six quantities in the screen colours of the settings, both modes 0.
    TDiagramDirect();
    ~TDiagramDirect() override;
    TDiagramDirect(const TDiagramDirect&) = delete;
    TDiagramDirect& operator=(const TDiagramDirect&) = delete;

    int32_t UMode = cmdcIndependent;
    int32_t IMode = cmdcIndependent;
    TValueRange URange;  ///< given to Ua, Ub, Uc
    TValueRange IRange;  ///< given to Ia, Ib, Ic

    std::unique_ptr<TVectorDirectUA> Ua;
    std::unique_ptr<TVectorDirectUB> Ub;
    std::unique_ptr<TVectorDirectUC> Uc;
    std::unique_ptr<TVectorDirectIA> Ia;
    std::unique_ptr<TVectorDirectIB> Ib;
    std::unique_ptr<TVectorDirectIC> Ic;

    /// The six quantities in the order Ua, Ub, Uc, Ia, Ib, Ic.
    std::array<TVectorDirect*, 6> Vectors() const;

    // Bound page controls (not owned).
    TDiagramDirectControls Controls;
    TVectorDirect* Dragged = nullptr;    ///< quantity being dragged with the mouse
    TDirectEdit* CurrentEdit = nullptr;  ///< the value edit selected last
    bool Updating = false;               ///< while set, Paint does nothing

    // ---- page binding ----
    /// Takes the controls: installs the painting and mouse handlers on the paint box, itself on
    /// the slider, binds each quantity (its repaint as change event), the exit handlers of the
    /// six value edits and of the step edit, and disables the maximum edit.
    void BindControls(const TDiagramDirectControls& controls);
    /// Installs the paint-box, slider and step-edit handlers again on the stored controls (the
    /// DC ramp page shares them among its diagrams).
    void RebindControls();
    /// The page entered this value edit: it turns yellow (the previous one back to the window
    /// colour), the slider moves its quantity, and the name, step, maximum and value controls
    /// show that quantity.
    void SelectEdit(TDirectEdit* edit);

    // ---- page events (also called directly by the page and by tests) ----
    void MouseDown(int x, int y);
    void MouseMove(int x, int y);
    void MouseUp(int x, int y);
    /// A value edit was left or Enter was pressed: reads the edit of CurrentEdit.
    void ValueEditExit();
    /// The step edit was left or Enter was pressed.
    void StepEditExit();
    /// The slider moved to `position` (thousandths of the current quantity's unit).
    void SliderChange(double position);

    // ---- ranges ----
    /// replace: the configuration's ranges are taken; else only the maxima are lowered to the
    /// configuration's and steps above their maximum lowered to it. Then ApplyRangeToVectors.
    void SetRangeFromConfig(const TRangeVectDirectDiagram& range, bool replace);
    /// The maxima become the test set's DC limits, the minima 0.
    void SetMaxRange();
    /// Minima 0; URange to the voltages, IRange to the currents.
    void ApplyRangeToVectors();

    // ---- coupling ----
    /// After the voltage (current) mode was chosen: the group is brought into the mode.
    void ApplyUCoupling();
    void ApplyICoupling();
    /// After one quantity changed: the others of its group follow the group's mode.
    virtual void ApplyCoupling(TVectorDirect* changed);
    /// The pair controls: voltage differences, current sums of the signed values.
    void ShowPairValues();

    // ---- drawing ----
    /// Asks the paint box for a repaint (nothing while Updating).
    void Paint();
    /// The diagram on a canvas of that size in the display colours (what the paint box shows).
    void PaintTo(Canvas& canvas, int width, int height);
    /// The picture of a protocol page: no background, 20 px margins, the report colours.
    void DrawToMetafile(int width, int height, Canvas& canvas);

    // ---- colours ----
    /// The first six colours of the block to the quantities.
    void SetVectorColors(const TSignalColors& colours);
    /// The same with the quantities locked; the name label and the box follow.
    void SetColors(const TSignalColors& colours);
    /// Locked of all six quantities.
    void SetUpdateLock(bool locked);

    // ---- values ----
    /// All values 0, all signs +1.
    void ResetVectors();
    /// Voltages 100 V, currents 5 A, signs +1.
    void SetNominal();
    /// Name, both modes, both ranges, each quantity's value, sign, colour and range.
    void Assign(const TDiagramDirect& other);
    /// Reads the stream; current maxima are lowered to the test set's DC current limit and mode
    /// values outside the table become 0. A ReadError leaves the diagram as it was.
    void Read(ByteReader& f);
    void Write(ByteWriter& f) const;

    // ---- output ----
    /// The 12-byte sample of the six outputs as -(Value x Sign), magnitudes lowered to uMax and
    /// iMax when `limit` is set.
    void BuildOutputFrame(Bytes& frame, bool limit, double uMax, double iMax) const;
    /// Sends the diagram as the DC output: always with live = false; with live = true only while
    /// the link is switched on and up and the test set reports a DC output running.
    void SendOutputs(bool live);
    /// Constant samples (Sign x min(Value, limit), not negated) on tStart, tStart + step, ...,
    /// trunc((tEnd + 1e-6 - tStart) / step) + 1 of them; rows Ua, Ub, Uc, Ia, Ib, Ic. A step
    /// that is not positive gives the one sample at tStart; tEnd before tStart none.
    void CalcSamples(double tStart, double tEnd, double step, double uLimit, double iLimit,
                     MasReal& times, MatrReal& samples) const;
    /// The run result from the DC output steps the link recorded (1 ms points, a vertical step
    /// at each boundary), with the binary channels of the trips.
    void FillResult(const TConfigGeneral& config, TDataResult& result, const TTripContact* trips);

    /// The protocol page "Постоянный ток" appended to `pages`.
    void AddReport(TReportComment comment, const TConfigGeneral& config, TReportPages& pages,
                   const std::string& moduleName);

protected:
    /// The quantity whose value edit is `edit`; null for none.
    TVectorDirect* QuantityOf(const TDirectEdit* edit) const;
    /// The changed quantity and its couplings: edits, live output, repaint, pairs.
    void CommitChange(TVectorDirect* q, double value, bool couple);

private:
    void DrawFrame(Canvas& canvas, int width, int height, int margin, int textTop, int textBottom,
                   TColor axes, TColor text, TColor grid, PenStyle gridStyle);
};

/// The largest value of Ua, Ub, Uc (of Ia, Ib, Ic), at least 0.
double GetMaxDirectVoltage(const TDiagramDirect& diagram);
double GetMaxDirectCurrent(const TDiagramDirect& diagram);
