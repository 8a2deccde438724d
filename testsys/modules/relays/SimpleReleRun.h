#pragma once
// The run of the simple-relay tests: ExperimentCount experiments, each measuring the enabled
// characteristics (pick-up value, drop-out value, pick-up time, drop-out time) in that order.
// A measurement (a phase) brings the relay into a known state with an initial value, waits
// the pause, then changes the quantity by the change law or by a step until the relay's
// contact switches, takes the value or the time at the switching from the link's records and
// waits the pause again. The run is paced by a 55 ms step timer and fed by the link's
// binary-input events; every wait keeps the windows alive. A ramp moves by one tick's worth
// at most: a tick that comes late makes no coarser step, the ramp waits for it. A measurement
// with an output the test set never took (a command lost or garbled on the line, a ramp's step
// passed over by the report of a later one, a stream of line noise) goes again from a stop;
// lost again, the run ends as a cut link ends it: no relay is judged that got no output, and no
// value comes of a ramp the test set did not run as sent. So does a measurement whose relay
// did not rest at its start (the stop before it lost, or the contact closed where the relay
// must be at rest), the second time with the box that says so.
//
// The module window derives from this class and shows what the virtual hooks report.

#include <cstdint>
#include <string>

#include "platform/EventLoop.h"
#include "testsys/modules/relays/DataSimpleRele.h"

inline constexpr const char* kNotPickedUpText = "Реле не сработало. Проверте заданные параметры!";
inline constexpr const char* kNotDroppedOutText =
    "Реле не возвратилось. Проверте заданные параметры!";
/// Shown when Start finds no characteristic to measure.
inline constexpr const char* kNoReleCharacteristicText = "Не выбрана ни одна характеристика реле!";
inline constexpr const char* kReleStartCaption = "Старт";
inline constexpr const char* kReleStopCaption = "Стоп";

/// The range of the progress bar for a run between ValueBegin and ValueEnd.
struct TProgressRange {
    int Min = 0, Max = 1000;
    double Scale = 0;  ///< bar units per unit of the working value
};
TProgressRange ProgressRangeFor(double valueBegin, double valueEnd);

/// The phase time limit of a run of that object, s.
double PhaseTimeoutFor(const TDataSimpleRele& rele);

class TSimpleReleRun {
public:
    TSimpleReleRun();
    virtual ~TSimpleReleRun();
    TSimpleReleRun(const TSimpleReleRun&) = delete;
    TSimpleReleRun& operator=(const TSimpleReleRun&) = delete;

    /// The object under test (not owned).
    TDataSimpleRele* Rele = nullptr;

    // ---- run state ----
    int64_t RunStart = 0;     ///< ms of the event loop
    int64_t PhaseStart = 0;   ///< ms of the event loop
    double PhaseElapsed = 0;  ///< s since PhaseStart
    double PhaseSeconds = 0;  ///< s
    /// s of the measurement's own clock: its time with no tick counted longer than one step,
    /// the time of the change law and of a ramp's limit.
    double RampSeconds = 0;
    bool Stopped = false;
    double EventTime = 0;  ///< s from the launch
    int32_t PendingTicks = 0;
    double PhaseTimeout = 0;  ///< s
    bool PhaseDone = false;
    int32_t TripIndex = 0;
    double ProgressScale = 0;
    bool EventSeen = false;
    uint8_t OutputMask = 0;
    bool MaskMode = false;
    bool PagesUnlocked = true;
    /// A run is going (from the start until StopRun).
    bool Running = false;
    /// The text on the Start button.
    std::string StartCaption = kReleStartCaption;

    Timer tmTimePn;   ///< 55 ms step timer
    Timer tmBlincBt;  ///< the Start button's blink: 400 ms "Стоп", 100 ms blank

    // ---- operations ----
    /// The Start button: starts a run, or stops the one that goes (not complete).
    void btStartClick();
    /// Starts a run; false (with its message) when there is nothing to measure or no link.
    bool StartRun();
    void tmTimePnTimer();
    void tmBlincBtTimer();
    void CheckContact();
    void StorePhaseResult();
    void NextPhase();
    void StopRun(bool Complete);
    void UpdateValueView();

    // ---- the link's hooks ----
    void ContactEvents();
    /// The link lost the test set (OnRegimeAbort): LinkCut.
    void RegimeAbort();
    /// The link cut the run: it ends, the measurements taken so far stay, and one box names
    /// the experiment and characteristic that were cut.
    void LinkCut();
    void RunReset();
    /// Installs ContactEvents, RegimeAbort and RunReset in the link, and clears its regime-end,
    /// run-time and regime-start hooks. The binary-input state hook is left to the window.
    void InstallLinkHooks();
    /// Clears the hooks installed by InstallLinkHooks while they are still this run's.
    void RemoveLinkHooks();

protected:
    // ---- the view ----
    virtual void SetProgressRange(int /*min*/, int /*max*/) {}
    virtual void ShowProgress(int /*position*/) {}
    virtual void ShowValueText(const std::string& /*text*/) {}
    virtual void ShowElapsed(const std::string& /*text*/) {}
    virtual void ShowExperimentNumber(const std::string& /*text*/) {}
    virtual void ShowCharacteristicName(const std::string& /*text*/) {}
    virtual void ShowLamp(bool /*on*/) {}
    /// The Start button's caption; `red` while a run goes.
    virtual void ShowStartCaption(const std::string& /*text*/, bool /*red*/) {}
    /// The experiments of the run (FillResultGrid).
    virtual void ShowExperiments() {}
    /// Locks (true) or unlocks the main window, the pages, the edit groups and the tester's
    /// name, and shows or hides the working-value label.
    virtual void LockForRun(bool /*locked*/) {}
    /// The results page after a complete run (only with the result-forming setting).
    virtual void ShowRunResult() {}
    virtual bool TestPageActive() const { return true; }

private:
    /// Waits `seconds` while events are processed; false when the run was stopped meanwhile.
    bool Pause(double seconds);
    void StartMeasurement();
    /// A switching was accepted: the result, the value after it, the pause, the next phase.
    void FinishMeasurement();
    bool LastPhase() const;
    TTripList& ContactTrips();
    void AcceptTrip(const TTrip& trip);
    int64_t Now() const;
    /// The output last sent has long waited for the test set's report that it was applied: the
    /// test set is asked, and an output it never took is sent once more. True when the tick
    /// must not go on (sent again, or the run cut).
    bool OutputMissing();
    /// Asks the test set whether it is there (TDataModuleCom::ConfirmAnswering), the ticks
    /// waiting meanwhile. False when the run ended meanwhile, or the test set did not answer
    /// and the run was cut.
    bool TestSetAsked();
    /// An output of the phase never reached the test set: the measurement goes again from a
    /// stop (`again`), or the value after a measurement is sent once more; the second time the
    /// run is cut.
    void PhaseOutputLost(bool again);
    /// A phase begun from a stop, its initial value out: whether the test set took its outputs
    /// and began it with the stop before it (the test set is asked, so that its reports of the
    /// preparation are in). Otherwise false: the phase went again, or the run ended.
    bool BegunFromStop();
    /// Whether the relay's contact was closed when the test set began the measurement, and open
    /// at rest.
    bool ClosedAtStart() const;
    /// The relay did not rest at the phase's start: the phase goes again from a stop once; the
    /// second time the run ends with one box naming it.
    void PhaseNotFromRest();
    /// "Прерван опыт 1 из 3: Срабатывание." for the phase under way.
    std::string PhaseText() const;
    /// The next phase (advance), or the same one again from a stop: its initial value, the
    /// pause, the measurement.
    void BeginPhase(bool advance);
    /// The phase time limit passed by the run's clock without a switching: whether the relay
    /// did not switch within it by the test set's. The test set runs the phase as much longer
    /// as the report of its output came late, and is asked then; a switching it reported before
    /// its answer counts (EventSeen). False when the phase goes on: a switching came in, the
    /// output is sent again, or the run was cut or stopped.
    bool NoSwitchingConfirmed();

    unsigned generation_ = 0;  // counts the runs: a wait resumed after a newer start ends
    bool confirming_ = false;  // the test set is asked whether it saw a switching: ticks wait
    bool resent_ = false;      // an output of the phase was sent again
    bool restAgain_ = false;   // the phase went again for a relay not at rest
    int restClosed_ = 0;       // the inputs closed at rest (InputsClosedAtRest)
};
