#pragma once
// The run of the power-relay module: the selected automatic tests one after another, or one
// manual test, on the test set. A 55 ms step timer drives the tests; each applies voltage and
// current at an angle, changes one quantity step by step, watches the relay's contact on its
// binary input and stores what it finds as a result of the test object. A test with an output
// the test set never took (a command lost or garbled on the line, a step passed over by the
// report of a later one, a stream of line noise) goes again from a stop; lost again, the run
// ends as a cut link ends it: no relay is judged that got no output. So does a test whose relay
// did not rest at its start (the stop before it lost, or the contact closed from the start of a
// test that begins at rest and never changed), the second time with the box that says so. A
// ramp moves by one tick's worth at most: a tick that comes late makes no coarser step.
//
// The run keeps what the window shows (time panel, progress, the running test's name, lamps,
// the Start buttons) and tells the window through Changed which part to show again; the
// window derives nothing from it but the controls.

#include <array>
#include <cstdint>
#include <string>

#include "platform/EventLoop.h"
#include "testsys/modules/relays/DataPowerRele.h"

/// The parts of the window a run changes.
enum class TPrPart {
    Elapsed,      // the active time panel
    Progress,     // progress bar and the three read-outs
    Quantity,     // lbVar / lbUnitVar
    TestName,     // edHaracter
    Graph,        // repaint of the graph panel
    GraphKind,    // the graph chooser and the graph
    Results,      // the results grid
    Lamp,         // the contact lamps
    StartButton,  // text and colour of the Start buttons
    Controls,     // a run started or ended: what is enabled
};

/// Which Start button runs: the automatic run or the manual test.
enum : int { prAutomatic = 0, prManual = 1 };

class TPowerReleRun {
public:
    /// The run of `data` (not owned) on the program's event loop.
    explicit TPowerReleRun(TDataPowerRele* data);
    virtual ~TPowerReleRun();
    TPowerReleRun(const TPowerReleRun&) = delete;
    TPowerReleRun& operator=(const TPowerReleRun&) = delete;

    TDataPowerRele* Data;

    // ---- run state ----
    bool Active = false;   // a run is going: Start stops it, the window cannot close
    bool Stopped = false;  // set by every stop, cleared by Start
    bool Paused = false;   // ticks only update the time and check the contact
    bool TripSeen = false;
    double TripTime = 0;       // s, link time of the trip
    int32_t TripState = 0;     // contact state at the trip
    double ElapsedSec = 0;     // s since the running test started
    double ProgressScale = 0;  // bar units per unit of the shown quantity
    int ActiveButton = prAutomatic;

    // ---- what the window shows ----
    std::array<std::string, 2> TimeText{};  // pnTime, pnTimeManual
    std::array<std::string, 2> StartText{"Старт", "Старт"};
    bool StartRed = false;          // the active Start button's font while a run goes
    std::array<bool, 2> LampRed{};  // imLamp, imLampManual
    int ProgressMin = 0, ProgressMax = 0, ProgressPosition = 0;
    std::string ViewMinText, ViewMaxText, ViewValueText;
    std::string QuantityName, QuantityUnit;
    bool QuantityVisible = false;
    std::string TestName;

    Timer tmTimePn;   // 55 ms step timer
    Timer tmBlincBt;  // blinks the active Start button

    // ---- operations ----
    /// btStart (tag 0) or btStartManual (tag 1): stops a running run, else starts one. An
    /// automatic run without a selected test does not start.
    void btStartClick(int tag);
    /// The next test (advance), or the running one again.
    void StartNextTest(bool advance = true);
    void StopRun();
    void SwitchOffOutputs();
    /// Waits `seconds` with the pause flag on, processing events.
    void PauseRun(double seconds);
    void SetupProgress();
    void UpdateProgress();
    void SetQuantityLabel();
    void CheckContactTrip();
    void tmTimePnTimer();
    void tmBlincBtTimer();

    // ---- the link's hooks ----
    void RecordBinaryInputEvents();
    void ShowBinaryInputState(uint8_t states);
    /// The link lost the test set (OnRegimeAbort): LinkCut.
    void AbortRun();
    /// The link cut the run: it ends, the results of the tests done so far stay, and one box
    /// names the test that was cut.
    void LinkCut();
    void ResetStartButton();
    /// Installs the four hooks above in the link and clears OnRegimeStart, OnRunTime and
    /// OnRegimeEnd.
    void InstallLinkHandlers();
    /// Clears the hooks that InstallLinkHandlers set, and OnBinaryOutputState.
    void RemoveLinkHandlers();

    /// The start of the output step in force at a link time: the last AC output step the
    /// test set started not later than `time`, else the link's step-time table.
    static double StepStartBefore(double time);
    /// The quantity the running test steps (the angle of the zone test, the ramped voltage or
    /// current): what each output carries to the link to be read back at a trip.
    double RampedValue() const;
    /// That quantity as the test set had it out at TripTime; the present one when the link
    /// knows no step then.
    double ValueAtTrip() const;

protected:
    virtual void Changed(TPrPart) {}
    /// Whether the "Проверка" page is shown (the lamp follows the contact outside a run).
    virtual bool ControlPageShown() const { return false; }

private:
    /// Sends the present outputs (live), with RampedValue for the link's step.
    void SendOutputs();
    void Next();
    /// Whether a test may end without the contact's operation: the test set has run it as
    /// much longer as the report of its output came late, still answers (a silent one reports
    /// no trip either), took the test's outputs, and no trip came in while it was asked.
    /// Otherwise false: the link cut the run (LinkCut), the output was sent again, or TripSeen
    /// is set for the next tick.
    bool NoTripConfirmed();
    /// Asks the test set whether it is there, the steps held meanwhile; `inItsTime`: once it
    /// has run the test for its time by its own clock (TestSetConfirmsNoTripInItsTime). False
    /// when the run ended meanwhile or was cut (no answer).
    bool TestSetConfirms(bool inItsTime);
    /// A creep found: the test set is stopped, and the question whether to go on is asked once
    /// it took the stop, the link's polls going on under it. False when the run ended
    /// meanwhile (its Stop, the link cut, the stop never taken: its box said so).
    bool StopBeforeQuestion();
    /// The output last sent has long waited for the test set's report that it was applied: the
    /// test set is asked, and an output it never took is sent once more. True when the tick
    /// must not go on (sent again, or the run cut).
    bool OutputMissing();
    /// An output of the test never reached the test set (lost or garbled on the line, a ramp's
    /// step passed over by the report of a later one, a stream of line noise): the test goes
    /// again from a stop, what it stored so far dropped; the second time the run ends
    /// (OutputLostTwice). Between tests the values after the last one are sent once more.
    void TestOutputLost();
    /// The run ends with one box saying what the line did (ShowOutputLost), naming the test.
    void OutputLostTwice();
    /// The running test again from a stop.
    void RedoTest();
    /// The changes that count from now on are those the link credits to the next output
    /// (TDataModuleCom::CreditFromNextOutput); its start is to be looked at.
    void CreditNextOutput();
    /// Once the test set reported the start of what the run credits (once each): whether it
    /// began without the stop before it (lost on the line); notes whether the contact was
    /// closed then.
    bool BeganWithoutStop();
    /// Whether the relay must rest when the test, or its point, begins: every test but the
    /// zone's sweep, the sensitivity's return phase and the return time.
    bool MustRestAtStart() const;
    /// The relay did not rest at the start of the test: it goes again from a stop once; the
    /// second time the run ends with one box naming it.
    void TestNotFromRest();
    /// "Прервана проверка "<test>" (2 из 3)." for the test under way, or between two tests
    /// for the next one.
    std::string TestText() const;
    void SetGraphKind(int32_t kind);
    /// Empties the contact's trips: the changes that count from now on are those the link
    /// credits to the next output (TDataModuleCom::Credited).
    void ClearContactTrips();
    void SetLamp(bool red);
    void TickMove(int32_t kind);
    void TickZona(double dt);
    void TickZonaEndOfSweep(bool rising);
    void TickKReturn(double dt);
    void TickTime(int32_t kind);
    void TickDownS2();
    void TickCharacteristic(int32_t kind, double dt);

    int64_t startMs_ = 0;
    int64_t lastTickMs_ = 0;
    bool handlersInstalled_ = false;
    bool testEnded_ = false;      // the last test is judged, the next has not started
    bool asking_ = false;         // the test set is asked whether it is there: ticks wait
    bool resent_ = false;         // an output of the test's point was sent again
    bool redone_ = false;         // the running test went again
    bool restAgain_ = false;      // the running test went again for a relay not at rest
    bool startLooked_ = false;    // the start of what is credited was looked at
    bool closedAtStart_ = false;  // the contact was closed then, and open at rest
    int restClosed_ = 0;          // the inputs closed at rest (InputsClosedAtRest)
    size_t testResults_ = 0;      // results stored before the running test
};
