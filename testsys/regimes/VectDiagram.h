#pragma once
// The AC vector diagram: the six-output AC regime of steady sinusoids Ua, Ub, Uc, Ia, Ib, Ic.
//
// It owns eighteen phasors (the six outputs, their symmetrical components and the powers of
// each phase in two sets), the common frequency, the ranges of magnitudes and angles, and the
// state of its editing on a test page: the set the user types into, the current edit, the
// phasor being dragged. It draws itself on the page's paint box and on protocol pictures,
// converts its values when the display switches between primary and secondary units, sends
// itself to the test set, synthesises its waveforms and rebuilds a run's result from the output
// states the link recorded.
//
// Stream inside object and library files (little-endian), 640 bytes (688 with per-phase
// frequencies; PerPhaseFrequency itself is not stored, the owner sets it before both):
//   Frequency (double, Hz); URange, UAngleRange, IRange, IAngleRange (32 bytes each);
//   Ua, Ub, Uc, Ia, Ib, Ic (84-byte phasor blocks); [the six phase frequencies (doubles)].
// Derived classes append their own fields after it.
//
// Derived diagrams supply the coupling rule that derives the other phasors after the user
// changed one (ApplyCoupling).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphlib/core/Arrays.h"
#include "platform/ByteStream.h"
#include "testsys/regimes/VectControls.h"
#include "testsys/regimes/Vector.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/config/DataObject.h"
#include "testsys/shell/settings/Settings.h"

class TDataResult;
class TReportMetafile;
struct TOutputStepAC;

/// Which set of a side the page edits: 0 the phases, 1 the symmetrical components, 2 the
/// powers of the side's power set.
using TVectInputMode = int32_t;
enum : int32_t { vimPhase = 0, vimSequence = 1, vimPower = 2 };

/// The stream sizes.
inline constexpr size_t kVectDiagramBlockSize = 8 + 4 * 32 + 6 * kVectorBlockSize;      // 640
inline constexpr size_t kVectDiagramBlockSizePerPhase = kVectDiagramBlockSize + 6 * 8;  // 688

/// The names of the display modes of the popup menu, then the power item.
inline constexpr const char* kDisplayModeNames[4] = {"Без отображения", "Фазные U, I",
                                                     "Линейные U, I", "U1,U2,U0, I1,I2,I0"};
inline constexpr const char* kShowPowerName = "P,Q, S";
/// Shown on the diagram while the user's last change was taken back because a phasor derived
/// from it would have passed its range.
inline constexpr const char* kCouplingUndoneText = "Изменение отменено: предел диапазона";

/// An auxiliary object a diagram owns (the impedance test keeps its pictures' objects here).
class TVectDiagramObject {
public:
    virtual ~TVectDiagramObject() = default;
};

/// The three power phasors of one side.
class TVectPowerSet {
public:
    TVectPowerSet();
    TVectorSA A;
    TVectorSB B;
    TVectorSC C;
    TVectorS& operator[](int i) {
        return i == 0 ? static_cast<TVectorS&>(A) : i == 1 ? static_cast<TVectorS&>(B) : C;
    }
    const TVectorS& operator[](int i) const {
        return i == 0   ? static_cast<const TVectorS&>(A)
               : i == 1 ? static_cast<const TVectorS&>(B)
                        : C;
    }
};

/// The controls of a page that a diagram binds (any may be none). The arrays run in the order
/// Ua, Ub, Uc, Ia, Ib, Ic: the rows of the page, whatever set a side edits.
struct TVectDiagramControls {
    TVectPaintBox* PaintBox = nullptr;
    TVectSlider* Slider = nullptr;
    bool PopupEnabled = true;
    std::array<TVectEdit*, 6> ValueEdits{};
    std::array<TVectEdit*, 6> AngleEdits{};
    std::array<TVectLabel*, 6> UnitLabels{};
    std::array<TVectLabel*, 6> AngleUnitLabels{};
    TVectLabel* PositionAngleLabel = nullptr;  ///< the angle sign before the phase letter
    TVectLabel* PositionLabel = nullptr;       ///< the quantity the slider moves
    TVectEdit* PositionEdit = nullptr;         ///< the slider's value
    TVectEdit* StepEdit = nullptr;
    TVectEdit* MaxEdit = nullptr;  ///< kept disabled
};

/// The six-output AC regime.
class TVectDiagram : public TGeneral {
public:
    /// Frequency 50, the eighteen phasors (the power phasors named "Pa", "Pb", "Pc"), colours
    /// from the screen colour block of the settings, GeneralUse on. Ranges stay zero until the
    /// owner calls SetRangeFromConfig or SetMaxRange. `config` is not owned and may be none.
    explicit TVectDiagram(TConfigGeneral* config);
    ~TVectDiagram() override;
    TVectDiagram(const TVectDiagram&) = delete;
    TVectDiagram& operator=(const TVectDiagram&) = delete;

    /// Derives the other phasors after the user changed `changed`; false when the change had
    /// to be undone.
    virtual bool ApplyCoupling(TVector* changed, bool angleChanged, TVectInputMode uInputMode,
                               TVectInputMode iInputMode) = 0;
    /// Copies the name, Frequency, the four ranges, the six phase phasors and GeneralUse.
    virtual void Assign(const TVectDiagram& source);
    virtual void Write(ByteWriter& f) const;
    /// Reads the stream: the ranges' maxima and angle limits are replaced by the test set's
    /// (SetMaxRange), values go through the phasors' rounding and limits. A frequency outside
    /// the test set's range is brought into it. A short stream throws ReadError before
    /// anything changes.
    virtual void Read(ByteReader& f);

    // ---- the phasors ----

    /// Phase k: 0..5 = Ua, Ub, Uc, Ia, Ib, Ic.
    TVector& Phase(int k);
    const TVector& Phase(int k) const;
    /// All eighteen in their order: Ua .. Ic, U1, U2, U0, I1, I2, I0, PowersU, PowersI.
    std::array<TVector*, 18> Vectors();
    std::array<const TVector*, 18> Vectors() const;
    /// The set a side edits in the given mode (voltages: Ua..Uc, U1..U0, PowersU).
    std::array<TVector*, 3> VoltageSet(TVectInputMode mode);
    std::array<TVector*, 3> CurrentSet(TVectInputMode mode);
    /// Whether a phasor belongs to the voltage side (voltages and PowersU).
    bool OnVoltageSide(const TVector* v) const;
    /// The phasor's index 0..2 within its set of three.
    static int PhaseIndex(const TVector* v);

    // ---- binding to a page ----

    void BindControls(const TVectDiagramControls& controls);
    /// Installs the diagram's handlers again on the paint box, slider and step edit bound
    /// before (when several diagrams take turns on one page).
    void RebindControls();
    /// An edit of the twelve was entered: it becomes the current edit, the one the slider moves.
    void SelectEdit(TVectEdit* edit);
    /// The current edit's text is applied (its exit, or Enter).
    void ApplyEdit();
    /// The step edit's text is applied.
    void ApplyStepEdit();
    /// The slider moved to p (thousandths).
    void SliderChange(double p);
    void MouseDown(int x, int y, TVectShiftState shift);
    void MouseUp(int x, int y, TVectShiftState shift);
    void MouseMove(int x, int y, TVectShiftState shift);
    /// The popup menu: four radio items of the display modes, a separator, the power item.
    std::vector<TVectMenuItem> PopupItems() const;
    void PopupClick(int index);
    /// The phasor an edit shows, when it is one of this diagram's; none otherwise.
    TVector* PhasorOf(const TVectEdit* edit);

    // ---- ranges, colours, values ----

    /// The configuration's AC ranges (maxima in primary units when it works in them); replace
    /// false only lowers the maxima and steps. Then ApplyRangeToVectors.
    void SetRangeFromConfig(bool replace);
    /// The test set's limits as maxima, minima 0, angles -360..360. Then ApplyRangeToVectors.
    void SetMaxRange();
    void ApplyRangeToVectors();
    /// Colours of the eighteen phasors from the first six entries of a channel colour block.
    void SetVectorColors(const TSignalColors& block);
    /// The same with notifications locked, then the position labels and a repaint.
    void SetColors(const TSignalColors& block);
    void SetUpdateLock(bool locked);
    /// Ua, Ub, Uc 100/sqrt(3) V at 0, -120, 120 degrees; Ia, Ib, Ic 5 A at 30, -90, 150.
    void SetNominal();
    /// All six magnitudes 0; angles 0 when allZero, else the standard ones.
    void ResetVectors(bool allZero);
    /// After the configuration's primary flag changed: the edited sets scaled, the ranges in
    /// the new units, the phases of sides edited as components or powers derived again.
    void SwitchPrimarySecondary(bool reselect);
    /// Library storage is in secondary values.
    void ToSecondary();
    void ToPrimary();
    void ClearObjectList();

    // ---- drawing ----

    /// Asks the bound paint box for a repaint (nothing while Updating).
    void Paint();
    /// Draws the screen picture of W x H pixels; false (nothing drawn) while Updating.
    bool PaintPicture(Canvas& canvas, int width, int height);
    /// Draws the protocol picture into a new metafile of the given size.
    void DrawToMetafile(int width, int height, TReportMetafile& metafile);
    /// The frame saying that the last change was taken back (CouplingUndone).
    void DrawCouplingNotice(Canvas& canvas, int width);
    /// The value and power texts.
    void DrawValues(Canvas& canvas, int width, bool forReport, int height);
    /// How far beyond its tip the name of each of the six phases stands on the screen picture
    /// (`report`: the protocol picture of width x height): kCaptionGap, or further out along
    /// the phasor while its name would cover one placed before (the names of short phasors
    /// crowd round the centre).
    std::array<double, 6> CaptionGaps(int width, int height, bool report) const;

    // ---- calculations (angles in degrees) ----

    /// Positive, negative and zero sequence from the three phases (magnitude, atan2 angle).
    static void CalcSequenceFromPhases(double a, double phiA, double b, double phiB, double c,
                                       double phiC, double& m1, double& phi1, double& m2,
                                       double& phi2, double& m0, double& phi0);
    /// The three phases from the components.
    static void CalcPhasesFromSequence(double m1, double phi1, double m2, double phi2, double m0,
                                       double phi0, double& a, double& phiA, double& b,
                                       double& phiB, double& c, double& phiC);
    /// P = U I cos(phiU - phiI), Q = U I sin(phiU - phiI).
    static void CalcPower(double u, double phiU, double i, double phiI, double& p, double& q);
    /// The voltage (forVoltage) or current that gives P + jQ with the known other phasor.
    static void CalcFromPower(bool forVoltage, double p, double q, double known, double knownAngle,
                              double& magnitude, double& angle);

    // ---- output ----

    /// Fills `block` with the AC output block through the link's packer. limitToRange: the
    /// magnitudes cut at the configured maxima (library diagrams, secondary); otherwise in
    /// primary mode divided back to secondary by the ratios.
    void BuildOutputBlock(Bytes& block, uint8_t code, bool limitToRange);
    /// Sends the diagram to the test set. Live sends only while the link switch is on, the
    /// test set answers and an AC output runs; not live always sends (while the port is usable).
    /// Whether it went out: a run must know when an output it meant was dropped.
    bool SendOutputs(bool live);
    /// The six waveforms from tStart to tEnd (inclusive within 1e-6) at step x 50 / Frequency.
    void BuildSamples(double tStart, double tEnd, double step, MasReal& times,
                      MatrReal& samples) const;
    /// The run result from the output states the link recorded, then the binary channels.
    void FillResult(TDataResult& result, const TTripContact* contacts);
    /// The same from given output states and run end time.
    void FillResultFrom(TDataResult& result, const TTripContact* contacts,
                        const std::vector<TOutputStepAC>& states, double runEndTime);

    // ---- fields ----

    TConfigGeneral* Config = nullptr;
    double Frequency = 50;  ///< Hz
    bool PerPhaseFrequency = false;
    TValueRange URange;       ///< V (kV in primary)
    TValueRange IRange;       ///< A (kA)
    TValueRange UAngleRange;  ///< degrees
    TValueRange IAngleRange;
    TVectInputMode UInputMode = vimPhase;
    TVectInputMode IInputMode = vimPhase;
    /// Value texts: 0 none, 1 phase values, 2 line-to-line values, 3 sequence components.
    int32_t DisplayMode = 0;
    bool ShowPower = false;
    TVectorUA Ua;
    TVectorUB Ub;
    TVectorUC Uc;
    TVectorIA Ia;
    TVectorIB Ib;
    TVectorIC Ic;
    TVectorU1 U1;
    TVectorU2 U2;
    TVectorU0 U0;
    TVectorI1 I1;
    TVectorI2 I2;
    TVectorI0 I0;
    TVectPowerSet PowersU;
    TVectPowerSet PowersI;
    TVectPaintBox* PaintBox = nullptr;
    TVectSlider* Slider = nullptr;
    TVectEdit* MaxEdit = nullptr;
    TVectEdit* StepEdit = nullptr;
    TVectEdit* PositionEdit = nullptr;
    TVectLabel* PositionLabel = nullptr;
    TVectLabel* PositionAngleLabel = nullptr;
    TVector* Dragged = nullptr;
    TVectEdit* CurrentEdit = nullptr;
    bool Updating = false;  ///< Paint does nothing while set
    /// Set when the user's last change had to be taken back (ApplyCoupling false); the screen
    /// picture says so until a change goes through. Never on the protocol picture.
    bool CouplingUndone = false;
    std::vector<std::unique_ptr<TVectDiagramObject>> Objects;
    std::function<void()> OnChange;  ///< after a user change was applied
    bool GeneralUse = true;
    /// The angles of Ua .. Ic as last handed to the output packer, which turns a live change
    /// into phase steps from them and keeps them up to date. Kept apart from the phasors'
    /// PrevAngle, so that a change that was not sent (no AC output running yet, the link
    /// switch off) does not shift the reference of the next one.
    std::array<double, 6> OutputAngles{};

    /// The most points a run result keeps per curve (about 33 minutes at 1 ms); a longer run
    /// is sampled more coarsely. 2,000,000 in the program; tests lower it.
    static inline size_t MaxResultPoints = 2'000'000;

protected:
    /// Applies a user change of phasor v (value, or angle when angleChanged): saves the
    /// previous values, sets, couples (with the given modes), sends live, repaints.
    void ApplyUserChange(TVector& v, bool angleChanged, double x, TVectInputMode uMode,
                         TVectInputMode iMode);

private:
    void BindSide(bool voltage);
    void InstallHandlers();
    void DrawBackground(Canvas& canvas, int width, int height);
    void DeriveVoltageFromSequence();
    void DeriveCurrentFromSequence();

    TVectDiagramControls controls_;
    /// Handlers installed on the page's controls hold a weak reference to this, so a control
    /// that outlives the diagram calls nothing.
    std::shared_ptr<TVectDiagram*> alive_;
};

/// The largest magnitude of Ua, Ub, Uc (of Ia, Ib, Ic), never below 0.
double GetMaxPhaseVoltage(const TVectDiagram& diagram);
double GetMaxPhaseCurrent(const TVectDiagram& diagram);
