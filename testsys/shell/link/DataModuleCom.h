#pragma once
// The link data module: the serial link to the test set and the relay port.
//
// It owns the test-set port `dComPort` and the relay port `ComPortMRZS`, the link state, the
// run state that the module windows share with it, the timers of the link, and the hooks
// through which the open module window hears the test set's reports. Everything runs on the
// event loop's thread: the poll tick, the reply reader (driven by the port's readiness) and
// the downloads, whose waits keep the windows alive.
//
// The program creates one instance after the main window; `DataModuleCom` points at it.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ByteStream.h"
#include "platform/EventLoop.h"
#include "platform/SerialPort.h"
#include "testsys/shell/link/AwaitedOutputs.h"
#include "testsys/shell/link/BringBack.h"
#include "testsys/shell/link/LinkBoxes.h"
#include "testsys/shell/link/LinkRecords.h"
#include "testsys/shell/link/PointCredit.h"
#include "testsys/shell/link/ReportCount.h"
#include "testsys/shell/link/SentSettings.h"
#include "testsys/shell/link/SilenceWatch.h"
#include "testsys/shell/link/StateRequests.h"
#include "testsys/shell/link/StopConfirmation.h"
#include "testsys/shell/link/StreamCount.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/link/TestSetPacking.h"
#include "testsys/shell/link/TestSetReplies.h"
#include "testsys/shell/modbus/ModbusLink.h"

/// The gauge of the test windows' download progress window; either may be empty.
struct TDownloadProgress {
    std::function<void(int max)> SetMax;
    std::function<void()> Step;
};

/// Number of analog inputs of the test set and whether they measure (6 and true until the
/// test set reports otherwise).
extern int AnalogInputCount;
extern bool AnalogFunctionsAvailable;

class TDataModuleCom {
public:
    /// Creates the module on `loop` (the program's loop when null) and starts polling.
    explicit TDataModuleCom(EventLoop* loop = nullptr);
    ~TDataModuleCom();
    TDataModuleCom(const TDataModuleCom&) = delete;
    TDataModuleCom& operator=(const TDataModuleCom&) = delete;

    // ---- ports ----
    SerialPort dComPort;     ///< the test set: 8 data bits, odd parity, 2 stop bits
    SerialPort ComPortMRZS;  ///< the relay: no parity, 1 stop bit, DTR and RTS off; opened by the
                             ///< MRZS window
    TModbusLink Modbus;      ///< the Modbus exchange on ComPortMRZS
    /// Port number and speed that the poll tick applies when it (re)opens the test-set port:
    /// those of the settings record.
    std::function<int()> PortNumberSetting;
    std::function<int()> PortSpeedSetting;
    /// Device of a port number (SerialPortDevicePath by default; tests give a pseudo-terminal).
    std::function<std::string(int portNumber)> PortDevice;
    /// The same for the relay port (SerialPortDevicePath when empty).
    std::function<std::string(int portNumber)> RelayPortDevice;
    /// The port number and speed configured on dComPort (the settings' at creation; the port
    /// dialog sets them).
    int PortNumber = 1;
    int PortSpeed = 115200;

    // ---- timers ----
    Timer ComTimer;                          ///< 1000 ms: poll and reopen
    Timer TimerAInput;                       ///< 1000 ms: analog-input poll
    Timer TimerControlConnectInActiveRegim;  ///< 15000 ms: in-regime watchdog
    Timer TimerNotRealize;                   ///< 100 ms: deferred command
    Timer TimerGetConfig;                    ///< 100 ms: configuration request

    // ---- link state ----
    bool PortUnusable = true;  ///< the test-set port is closed, failed or dropped
    /// The test set answered during the last poll period; set again by its first report after
    /// the link was lost, so that the link shows up as soon as the test set is back.
    bool Connected = false;
    uint8_t AliveFlag = 0;    ///< set by every valid reply; read and cleared by the poll tick
    int MissedPolls = 0;      ///< poll ticks in a row without an answer
    int MissedPollLimit = 0;  ///< polls that may be missed before the port is reopened
    int OutputKind = 0;  ///< 0 none, 1 AC output, 2 DC output, 4 swing loaded, 7 composite loaded

    // ---- run state ----
    bool RegimeActive = false;
    bool Downloading = false;
    bool DownloadAborted = false;
    bool StopSent = false;
    bool DeviceRunning = false;
    bool RunLaunched = false;
    bool DeviceStopped = false;    ///< the last regime was stopped by a binary or analog input
    bool GpsStartPending = false;  ///< the test set waits for the GPS start time
    int CompletedPasses = 0;
    bool RampStepBlocked = false;
    bool MultimeterMode = false;
    double ElapsedTime = 0;  ///< s since the launch (written by the windows' 55 ms timers)
    double RunEndTime = 0;   ///< s, end of the last output step
    int StoppedStep = 0;     ///< step at which the test set stopped; 0 none
    std::array<TStepTime, 101> StepTimes{};            ///< entries 1..100
    int StepTimeCount = 0;                             ///< last filled entry; 0 empty
    std::vector<TBinaryInputEvent> BinaryInputEvents;  ///< changes of the last report
    double BinaryInputEventTime = 0;                   ///< s, time of those changes
    std::vector<TOutputStepAC> OutputStepsAC;
    std::vector<TOutputStepDC> OutputStepsDC;
    /// The quantity a run puts on the test set with its next output (a ramp's value, an angle):
    /// the next SendACOutput or SendDCOutput notes it as the step's RunValue and clears it, so
    /// that the run reads back the value the test set had out when a contact changed.
    double NextStepValue = std::numeric_limits<double>::quiet_NaN();
    TBufferEndCommand EndCommand;
    bool EndCommandBusy = false;
    int AuxSupplyVoltage = 220;  ///< V
    /// Current transformers of the distance window's test object: 0 into the line, 1 towards
    /// the busbars. While it is 1 every output goes out with its currents turned by 180°
    /// (CurrentOutputScaling); the window sets it from its model and clears it when it closes.
    int CTDirection = 0;

    // ---- what the test set reported of itself ----
    bool ConfigurationReceived = false;
    TDeviceConfiguration DeviceConfig;
    std::string DeviceInfo;  ///< the answer to the device-information command

    // ---- hooks (installed by the open module window, cleared when it closes) ----
    std::function<void()> OnLinkLost;
    std::function<void()> OnRegimeAbort;
    std::function<void()> OnRegimeEnd;
    std::function<void()> OnRegimeStart;
    std::function<void()> OnRunReset;
    std::function<void(double time)> OnRunTime;
    std::function<void(uint8_t states)> OnBinaryInputState;
    std::function<void()> OnBinaryInputEvents;
    std::function<void(uint8_t states)> OnBinaryOutputState;
    /// The main window's link switch and status bar hear of every change of Connected: the
    /// test set lost (a dropped port, the watchdog, a run that heard nothing from it) and the
    /// test set answering again.
    std::function<void()> OnLinkState;
    /// The main window hears of the device information and of the configuration report.
    std::function<void(const std::string& text)> OnDeviceInfo;
    std::function<void()> OnConfiguration;
    /// The main window's status bar hears what the link did by itself that the user should
    /// know, without a box over a running series: a test set switched off and on, and its
    /// configuration sent again and confirmed.
    std::function<void(const std::string& text)> OnLinkNotice;
    /// The measuring windows' panels (set while they exist): the multimeter's value; one panel
    /// of the analog-inputs table (input 1..6, column 0..5: constant, variable, maximum,
    /// minimum, frequency, time); one panel of the angles table (input 1..6 against input 1..6).
    std::function<void(const std::string& text)> MultimeterPanel;
    std::function<void(int input, int column, const std::string& text)> AnalogInputPanel;
    std::function<void(int input, int other, const std::string& text)> AnglePanel;

    // ---- operations ----
    /// The output kind as the program sets it. Its own 0 (a stop) holds against the test set's
    /// reports of an AC or DC output sent before the test set took the stop (on a line whose
    /// reports come late) until an output goes out again or the line's loop time has passed.
    void SetOutputKind(int kind);
    /// F2 when the port is usable and the link is up; errors ignored.
    void SendStateRequest();
    /// The all-zero binary-output configuration when the link is up; errors ignored.
    void ClearBinaryOutputConfig();
    /// The binary-input configuration without inputs when the link is up; errors ignored.
    void ClearBinaryInputConfig();
    /// Time of the first step-table entry 1..100 whose step is `step`; 0 when none.
    double GetStepTime(int step) const;
    /// From the last entry down, the first entry time not later than `time`; entry 1's when
    /// none is; 0 when the table is empty.
    double GetStepStartBefore(double time) const;
    /// The output step the test set had out at `time` (s from the launch, as its reports
    /// count), however late its reports came: the last step it reported starting not later
    /// than that. Null when none had started then, or its start has not been reported yet.
    const TOutputStepAC* OutputStepACAt(double time) const;
    const TOutputStepDC* OutputStepDCAt(double time) const;

    // ---- crediting contact changes to the point under way ----
    /// A point, phase or step of a run begins with the output the run sends next (a regime it
    /// launches next, or a step the test set reports next, when no output goes): from now on a
    /// contact change counts for it only as Credited says.
    void CreditFromNextOutput();
    /// No point is under way: every contact change counts (a run ended).
    void CreditEverything();
    /// Whether the test set has yet to report applied the output that began the point under
    /// way (without one: the output last sent). It reports in order, so a contact change that
    /// comes meanwhile it saw before that output was out. True as well after BringBack stopped
    /// the test set in the point: what began it runs no more.
    bool OutputAwaitingStart() const;
    /// The test set's own time at which the point under way began, as it reported it: when it
    /// applied the point's output. Below 0 while that is not reported (kStepStartAwaited, or
    /// kStepStartLost for an output that will never be); 0 without a point.
    double CreditStartTime() const;
    /// Whether a contact change at the test set's `time`, reported now, belongs to the point
    /// under way: the test set has reported the point's output applied, and the change is not
    /// timed before that. The others belong to what came before it.
    bool Credited(double time) const;
    /// The point under way begins with the next step time the test set reports (the moment the
    /// relay output mask acted), not with a regime start or an output: a point that sends no
    /// output of its own, whose start a late report of an earlier output must not give.
    void CreditFromNextStepTime();
    /// The binary inputs (bit i = input i+1) as the test set had them when it began the point
    /// under way, as far as its reports before that start told; -1 while the start is not
    /// reported or nothing told them. A trip contact already closed then did not reset before
    /// the point: the point cannot be judged.
    int CreditStartInputs() const;
    /// The binary inputs (bit i = input i+1) as the test set last reported them; -1 before
    /// any report.
    int BinaryInputs() const { return lastInputs_; }
    /// Whether the test set began the point under way straight from a run that a stop sent
    /// before should have ended: the stop never reached it (its regime-end report did not come
    /// before the point's regime start, or before the report of an output sent after it that
    /// the test set applied as a change), so the relay under test did not rest before the point.
    bool PointBeganWithoutStop() const;
    /// Loop time from sending the output that began the point under way to the arrival of the
    /// test set's report that it applied it (a slow line); 0 while that report is awaited or
    /// without a point. The test set has run the point for at least the loop time since then.
    int64_t CreditLagMs() const;
    /// Loop time at which the test set's report that it began the point under way came; -1
    /// while that report is awaited, or without a point. The test set's own clock stood at
    /// least at CreditStartTime then: a time counted on the loop from it is no shorter on the
    /// test set's clock, and longer by at most the way of that report and of the next command.
    int64_t CreditStartArrivedMs() const;
    /// Drops the test-set link: closes the port; the link counts as lost (MarkLinkLost); a
    /// running regime is aborted.
    void Disconnect();
    /// The test set is gone: Connected off (until it reports again) and OnLinkState. Its first
    /// report after that gets the stop command: outputs that a cut run left on (the cable
    /// pulled, the line stalled with the stop in it) go off before anything new starts, and so
    /// does a regime a window had loaded into it.
    void MarkLinkLost();
    /// How often the link was lost since it was created (a window whose loaded regime that stop
    /// takes notes the count when it loads it).
    uint64_t LinksLost() const { return linksLost_; }
    /// Whether the test set talks: the port is usable and a report came within `withinMs`.
    bool Answering(int withinMs) const;
    /// Asks the test set for its state and waits for its answer, at most AnswerLimitMs, the
    /// windows alive meanwhile. A run asks before it takes "no operation" as a point's result:
    /// a silent or stalled test set reports no trip either, and whatever the test set reported
    /// before it took the request (a trip on a slow line) has been taken in when the answer
    /// is. False (and the link marked lost) when nothing came or the port is gone.
    bool ConfirmAnswering();
    /// ConfirmAnswering, the port opened first when it is closed (as the poll tick would open
    /// it): a test set that has just come back, or on a port chosen a moment ago, is reached
    /// without waiting for the poll. False during a download.
    bool ReachTestSet();
    /// For a command or a run that needs the test set: Connected, or, while the link reads as
    /// down, ReachTestSet; then, the windows alive, the test set's word that it holds the
    /// settings sent it (AwaitSettings).
    bool LinkUp();
    /// Waits (the windows alive) until the test set holds every setting the program sent it,
    /// or does not take it however often it goes; false then (an output found so does not go).
    bool AwaitSettings() { return settings_.AwaitHeld(); }
    /// Silence after which the test set counts as gone during a run: it reports at least every
    /// 500 ms.
    int AnswerLimitMs = 2000;
    /// A test set from which nothing at all came since it was asked is gone this much sooner:
    /// whatever the line's delay, its own statuses leave it silent for 500 ms at most. (One that
    /// reports but whose answer does not come has AnswerLimitMs.)
    int SilenceLimitMs = 1200;
    void ShowMultimeterText(const std::string& text);
    /// channel 1..6 (0: every panel); quantity 0..4, 100 time.
    void ShowAnalogInputText(int channel, int quantity, const std::string& text);
    /// row 1..6 (0: every panel) against input column + 1 (column 0..5).
    void ShowAngleText(int row, int column, const std::string& text);

    // ---- sending ----
    /// Sends one byte as one put-string: a command byte, or the mask byte after the relay
    /// output mask's command. Every stop the program sends goes through here, and the test set
    /// is asked whether it took it (see "the stop confirmed"). Throws SerialPortError.
    void SendByte(uint8_t b);
    /// Sends the bytes one by one: a whole message, or the data of a command. Throws
    /// SerialPortError.
    void SendBytes(const Bytes& bytes);
    /// Sends a settings message (binary inputs, binary outputs, an analog input's settings, a
    /// service switch) as SendBytes does, and keeps it: the test set's statuses must show it
    /// taken, and what it did not take, lost or forgot goes again (TSentSettings). No output,
    /// launch or download goes before they do. Throws SerialPortError.
    void SendConfiguration(const Bytes& message);
    /// The system-functions password went (it is not kept: a restart's notice asks for it).
    void PasswordSent() { settings_.PasswordSent(); }
    /// The stop command alone (StopSent set) while the port is usable: a run's point or step
    /// going again from a stop. False when the port failed.
    bool SendStopCommand();
    /// The stop path of the module windows, in its order: StopSent, 08, RegimeActive off,
    /// Downloading off, output kind 0, poll timer on, watchdog off. With onlyWhenUsable the
    /// byte is sent only while the port is usable; a send error is ignored.
    void StopOutput(bool onlyWhenUsable = false);
    /// Downloads a sample stream with command 05 or 06, paced by free output space, ended with
    /// the end sequence, or aborted (DownloadAborted set, Downloading cleared from outside)
    /// with the end sequence and 08. The test set's report of what it loaded must be the
    /// stream as sent; a 06 waveform is then launched (F4) and plays from its regime start,
    /// reported before this returns. What the test set loaded otherwise (line noise before, in
    /// or after the stream), a load whose report or regime start the line lost, and a test set
    /// switched off and on while the load was awaited: the load is dropped and the test set
    /// brought back (BringBack), and the download goes again once. Returns false when it was
    /// aborted or failed; a download that the link cut (a stalled line, a port error, the test
    /// set gone) leaves the link lost (MarkLinkLost), one that did not fit twice LoadSpoiled;
    /// neither shows anything: the run that downloaded says so in its one box.
    bool DownloadWaveform(const Bytes& stream, uint8_t command,
                          const TDownloadProgress* progress = nullptr);
    /// Downloads a composite-regime stream with command 07, ended with A5; an abort sends A5,
    /// waits 4 s and stops. What the test set loaded is held against the stream as for a
    /// waveform. Returns false when it was aborted or failed (a cut as above).
    bool DownloadComposite(const Bytes& stream, const TDownloadProgress* progress = nullptr);
    /// Whether the last download failed though the test set answered: what it loaded did not
    /// fit the stream twice (the line spoiled it, lost its report or that of its start, the
    /// launch found nothing loaded, or the test set was switched off and on meanwhile). The
    /// link is not lost; the run's one box says the line's fault (NoiseMet is set).
    bool LoadSpoiled() const { return loadSpoiled_; }
    /// Sends a packed AC output block (F5 + block) and records the output step.
    void SendACOutput(const Bytes& data, bool live);
    /// Sends a packed DC sample as the DC output (F6 + flags + sample) and records the step.
    void SendDCOutput(const Bytes& data, bool live);

    // ---- outputs the test set never took ----
    /// Whether an output sent has waited `ms` or longer for the test set's report that it was
    /// applied, while no such report came; on a line whose reports come late, `ms` longer than
    /// the line's loop time. At once when an output was found never taken (passed over) or the
    /// test set is off course: the run asks the test set now.
    bool OutputReportOverdue(int ms) const;
    /// Right after the test set answered a state request (ConfirmAnswering): the outputs it has
    /// not reported applied never reached it whole (lost or garbled on the line), for it
    /// reports in order. They leave the step lists, and no report is awaited for them any
    /// more; true when there were any, when a report passed over an output since the last
    /// call, or when BringBack stopped the test set meanwhile (the point goes again).
    bool DropUntakenOutputs();
    /// Sends the output last sent once more, as it was (after DropUntakenOutputs); a change
    /// of an AC output that the test set stopped meanwhile (BringBack) goes as a new output of
    /// the same values. Nothing when the test set took it (an earlier one was passed over) and
    /// runs on: a change applied twice would turn its phases twice.
    void ResendLastOutput();
    /// Outputs found never taken by the test set since the link was created: passed over by
    /// the report of a later output (each report names the output it applied), dropped by
    /// DropUntakenOutputs, or swallowed by a stream of line noise. A ramp whose step the test
    /// set never took sees the count grow within its phase.
    uint64_t UntakenOutputs() const { return untaken_; }
    /// The outputs of the point under way (sent since CreditFromNextOutput) found never taken,
    /// one more when BringBack stopped the test set meanwhile, and the test set's reports of
    /// the point the line lost: a ramp's phase with one such step or report is measured again,
    /// whatever the later steps gave. 0 without a point.
    int PointUntaken() const;

    // ---- reports the line lost ----
    /// Event reports (a contact change, a regime's start or end, a step time, a run time) that
    /// the line lost, found by the gaps in their numbers, since the link was created. One lost
    /// in a point makes it as an output never taken does: OutputReportOverdue at once, the
    /// point's DropUntakenOutputs true (the point, phase, test or step goes again from a stop,
    /// never judged on what came), and NoiseMet for the box of a second time.
    uint64_t ReportsLost() const { return reportsLost_; }
    /// Whether the test set's account of the point under way is lost: a report of it the line
    /// lost, or the test set switched off and on in it (RestartMet). Either makes the point go
    /// again from a stop, never judged on what came.
    bool PointReportLost() const { return credit_.ReportsLost > 0 || credit_.Restarted; }
    /// Whether the test set was switched off and on in the point under way (its statuses
    /// carry another mark of its start): the run's box of a second time says so.
    bool RestartMet() const { return restartMet_; }
    /// The test set switched off and on: how often it was found so (a window notes the count
    /// when it loads a regime: one more, and the regime is gone), and whether the configuration
    /// sent to it again waits for its word.
    const TTestSetRestart& Restart() const { return settings_.Restart(); }
    /// The settings the program sent the test set, and what its statuses show of them.
    const TSentSettings& SentSettings() const { return settings_; }
    /// For a run's box: "Установка не приняла настройки: …" (empty when it took them all).
    /// Settings still on their way (sent again, their answer awaited) have the test set's word
    /// first, the windows alive meanwhile: what it does not take of them is the box's first
    /// line, never a box of its own after it.
    std::string TakeSettingsNotTakenText();

    // ---- a test set off the program's course ----
    /// Whether the test set's reports showed a state the program did not ask for: receiving a
    /// download stream the program never began (line noise that held a download command), or
    /// having applied an output the program never sent (a garbled one). Until BringBack, every
    /// run that asks the test set (ConfirmAnswering) brings it back first.
    bool OffCourse() const { return bringBack_.OffCourse(); }
    /// Brings an off-course test set back by what cannot complete a stream: a silence (no poll,
    /// nothing sent, a stop pressed meanwhile held back) long enough for it to drop any stream,
    /// then the stop, and its state asked; a test set still receiving then gets the same once
    /// more. The end sequence would complete a stream that noise opened with a waveform command,
    /// and the test set would load and play the noise. Whatever the program sent meanwhile
    /// never reached the test set: those outputs count as never taken (DropUntakenOutputs
    /// reports them), and the point under way is begun again. False, the link marked lost, when
    /// the test set does not come back (NoiseMet stays set for the run's box); the poll tick
    /// then tries no more until the test set reports no stray stream or a run asks.
    bool BringBack();
    /// Silence after which the test set drops a download stream whose bytes stopped, and some.
    int StreamDropMs = 2500;
    /// Whether the line's noise sent the test set off course since the point under way began
    /// (CreditFromNextOutput): the run's box says so.
    bool NoiseMet() const { return noiseMet_; }
    /// Whether BringBack stopped the test set after the output last sent: the next output of
    /// a run must be a new one (a change would find no output to change, or turn phases that
    /// run no more).
    bool StoppedSinceLastOutput() const { return stoppedSinceOutput_; }

    // ---- the stop confirmed ----
    /// Every stop the program sends (a run's end, a point's or step's stop, the user's Stop, a
    /// download's abort) is confirmed by the test set (TStopConfirmation); a test set silent
    /// meanwhile counts as lost, and gets the stop when it is back (MarkLinkLost).
    /// Whether a stop waits for the test set's word.
    bool StopUnconfirmed() const { return stops_.Pending(); }
    /// Waits (the windows alive) until the stop under way has the test set's word, or the link
    /// is lost; a run waits so before its next point, lest it begin from a test set it could
    /// not stop. False when `goesOn` (looked at meanwhile, when given) says that the run that
    /// waits went meanwhile. The link's box that the test set did not stop waits as long: it is
    /// the waiting run's to show.
    bool AwaitStopWord(const std::function<bool()>& goesOn = {});
    /// Waits (the windows alive) only until the test set has answered the stop last sent: it
    /// took it, or its status shows it did not (the check sends it again meanwhile, and says
    /// later what the test set did), or the link is lost. A run whose stop the test set did
    /// not take decides its box so, at once. False when no answer came.
    bool AwaitStopAnswer();
    /// Loop time the last stop went out (the check's sends again included); 0 before any.
    int64_t LastStopSentMs() const { return lastStopSentMs_; }
    /// While one lives, the link's box that the test set did not stop waits for the run that
    /// holds it (a run's pause after its stop, its wait for the stop's word): the run ends with
    /// it as its own box.
    class StopBoxHold {
    public:
        explicit StopBoxHold(TDataModuleCom& link) : link_(link) { ++link_.stopBoxHolds_; }
        ~StopBoxHold() { --link_.stopBoxHolds_; }
        StopBoxHold(const StopBoxHold&) = delete;
        StopBoxHold& operator=(const StopBoxHold&) = delete;

    private:
        TDataModuleCom& link_;
    };
    /// Whether the stop's check found the test set still running and its box is not shown yet.
    bool NotStoppedUnsaid() const { return stops_.BoxDue() == TStopConfirmation::Box::NotStopped; }
    /// Whether that box was said (or is due) and the test set not seen idle since.
    bool NotStoppedTold() const { return stops_.NotStoppedTold(); }
    /// "Могут оставаться включёнными выходы: Ia, Ib, Ic.": the outputs the program put on since
    /// its last stop the test set confirmed, the test set not seen idle since (a silent test
    /// set may hold them); empty when none.
    std::string OutputsMayBeOnText() const { return stops_.OutputsMayBeOnText(); }
    /// The text of that box, for a run that ends on it and shows it as its own; the link then
    /// shows it no more.
    std::string TakeNotStoppedText();
    /// Whether a test set said not stopped was seen idle since and that is still to be said; a
    /// run whose box opens only now says that instead (the link then says it no more).
    bool TakeStoppedAfterAll();
    /// The stop just sent ends a run: its end, or the user's Stop. Should its check find the
    /// test set silent (the link lost; the test set may still run its last output), one box
    /// says so ("Нет связи с устройством!"), with `what` (the point, phase or step the stop cut;
    /// empty after a complete run) on a line of its own, unless a run's box said the link lost
    /// first (SilenceSaid). Nothing when no stop is being checked.
    void SayIfSilent(const std::string& what) { boxes_.SayIfSilent(what); }
    /// A run said the link lost in its own box (or will say it, once its box opens): the stop
    /// that ended it says it no more, nor does the link's box of a silent test set.
    void SilenceSaid() { boxes_.SilenceSaid(); }
    /// A window's box of one of the link's reports (a hook) or of a port callback: it opens as
    /// the link's own boxes do, at the first turn of the loop that holds no wait, with the text
    /// `text` gives then (nothing when empty). A box opened from the hook itself would open
    /// inside whatever wait read the report, and hold it until answered.
    void ShowWhenFree(MsgKind kind, std::function<std::string()> text) {
        boxes_.ShowWhenFree(kind, std::move(text));
    }

    /// Restarts the in-regime watchdog. Every report restarts it while a regime runs, and the
    /// poll tick arms it when it finds a regime running without it.
    void ArmWatchdog();

    /// A wait for output space gives up when the space has not grown for this long.
    int StallTimeoutMs = 5000;

    // ---- event handlers ----
    void ComTimerTimer();
    void TimerAInputTimer();
    void TimerControlConnectInActiveRegimTimer();
    void TimerNotRealizeTimer();
    void TimerGetConfigTimer();
    void dComPortTriggerLineError(int errorCode, bool lineBreak);

    /// The reply reader (its counters tell how many frames were dropped).
    const TestSetReplyReader& Replies() const { return reader_; }

private:
    enum class WaitResult { Ready, Aborted, Stalled };
    enum class StreamResult { Sent, Aborted, Cut };
    enum class LoadResult { Loaded, NotLoaded, Cancelled, Silent };
    /// A download whose load the test set reports, once more when the line spoiled it.
    bool DownloadLoaded(const Bytes& stream, uint8_t command, const TDownloadProgress* progress);
    /// The stream with its command and end (or its abort).
    StreamResult SendStream(const Bytes& stream, uint8_t command,
                            const TDownloadProgress* progress);
    /// The test set's report of what it loaded, held against the stream; a 06 waveform
    /// launched and begun.
    LoadResult AwaitLoad(const Bytes& stream, uint8_t command);
    /// Waits (the windows alive) until `come`, as long as an answer may take; false when it
    /// did not come or the port is gone.
    bool AwaitAnswer(const std::function<bool()>& come);
    /// Event reports the line lost: the point under way goes again.
    void NoteReportsLost(int count);
    /// The test set is stopped at once, and the point under way goes again from that stop.
    void StopForPointAgain();
    /// A status carries another mark of its start: the test set was switched off and on.
    void TestSetRestarted();
    /// An output the test set may not hold its settings for: not sent, and counted as one it
    /// never took (the run begins its point again, or ends with its box).
    void Withhold(uint8_t command, const Bytes& data, bool live, double value);
    WaitResult WaitForSpace(size_t bytes, unsigned stepMs, bool checkAbort);
    enum class PortionsResult { Sent, Aborted, Stalled };
    /// Sends the stream in 12-byte portions paced by free output space.
    PortionsResult SendPortions(const Bytes& stream, const TDownloadProgress* progress);
    /// The end of a download that the link cut: nothing queued is sent any more, the link is
    /// lost, the failure state is set; false.
    bool Stalled();
    void FailDownload();
    void AbortStateChanges();
    void OpenTestSetPort();
    void OnPortData(const uint8_t* data, size_t size);
    /// A whole report came: AliveFlag, and a link that was down is up again.
    void NoteAnswer();
    void OnPortFailure();
    void DispatchReplies();
    /// A report goes through the link's rules (the stop's check, the lost reports, the stray
    /// regime, the test set off course, the link's state), then, in order, to the windows
    /// (Deliver) unless it has nothing for them. The rules take every report as it comes,
    /// also while a window's hook shows a box or waits; the windows hear of it after that hook.
    /// What a report brings the windows: kNews, and for a status which lamps.
    static constexpr uint8_t kNews = 1, kNewsInputs = 2, kNewsOutputs = 4;
    uint8_t Rule(const TTestSetReply& reply);
    void Deliver(const TTestSetReply& reply, uint8_t news);
    uint8_t Rule(const TStatusReply& r);
    uint8_t Rule(const TRegimeStartReply& r);
    uint8_t Rule(const TRegimeEndReply& r);
    uint8_t Rule(const TRunResetReply& r);
    uint8_t Rule(const TInputStateReply& r);
    uint8_t Rule(const TInputEventsReply& r);
    uint8_t Rule(const TOutputStateReply& r);
    uint8_t Rule(const TStepTimeReply& r);
    uint8_t Rule(const TOutputAppliedReply& r);
    uint8_t Rule(const TMultimeterReply& r);
    uint8_t Rule(const TConfigurationReply& r);
    uint8_t Rule(const TStreamLoadedReply& r);
    /// The reports whose only rule is to reach the windows.
    template <class Report>
    uint8_t Rule(const Report&) {
        return kNews;
    }
    void On(const TStatusReply& r, uint8_t news);
    void On(const TRegimeStartReply& r);
    void On(const TRegimeEndReply& r);
    void On(const TRunResetReply& r);
    void On(const TRunTimeReply& r);
    void On(const TInputStateReply& r);
    void On(const TInputEventsReply& r);
    void On(const TOutputStateReply& r);
    void On(const TStepTimeReply& r);
    void On(const TAnalogValueReply& r);
    void On(const TMultimeterReply& r);
    void On(const TAngleReply& r);
    void On(const TDeviceInfoReply& r);
    void On(const TConfigurationReply& r);
    void On(const TOutputAppliedReply&) {}
    void On(const TStreamLoadedReply&) {}
    /// A new steady output (not a live change): the step lists start anew, no device stop.
    void StartNewOutput();
    /// The output just recorded in list `list` (0 AC, 1 DC) awaits its report, with this check.
    void AwaitReport(int list, uint16_t check);
    /// An awaited output the test set will never report: its step, when still in the list,
    /// never started.
    void LoseAwaited(int list, const AwaitedOutput& out);
    /// No report is awaited any more for the outputs still awaited; their checks are kept for
    /// their late reports. With `untaken` they count as never taken (UntakenOutputs, and the
    /// point's when sent in it). Returns how many there were.
    size_t RetireAwaited(bool untaken);
    /// The bring-back's steps on the line.
    TBringBack::Steps BringBackSteps();
    /// The byte goes on the line, unless a bring-back keeps the line silent.
    void PutOnLine(uint8_t b);
    /// What a command byte the program sent means for the stop's confirmation and for the
    /// regimes the program runs.
    void NoteCommandSent(uint8_t code);
    /// The check of a stop: asks, sends the stop again, decides its box.
    void StopCheckTimer();
    /// A regime runs that no run of the program began: it goes off.
    void StopStrayRegime();
    void ClearOutputSteps();
    void RecordACStep(const Bytes& data);
    void RecordDCStep(const Bytes& sample);
    void FillStepStart(int kind, double time, uint16_t check);
    /// The port closed or opened afresh: the reports of the steps still awaited are gone; with
    /// `untaken`, the test set never took them (a stop's check found it).
    void AbandonAwaitedSteps(bool untaken = false);
    /// Whether a step of either list still waits for its report.
    bool AnyOutputAwaited() const;
    /// An output went out: what ResendLastOutput sends, and the wait for its report.
    void NoteOutputSent(uint8_t command, const Bytes& data, bool live, double value);
    /// The output just recorded in list `kind` (0 AC, 1 DC): the first of the point under way
    /// begins it; a new steady output within the point begins the test set's time anew, and
    /// the point with it.
    void NoteCreditOutput(int kind, bool live);
    /// A report that starts a regime or a step at the test set's `time` begins a point still
    /// waiting for its output.
    void NoteCreditStart(double time, bool stepTime);

    EventLoop* loop_;
    TestSetReplyReader reader_;
    Timer replyTimeout_;  // gives up a partial reply frame that never completes
    bool bytesSinceCheck_ = false;
    bool dispatching_ = false;
    // Reports the rules took while a window's hook ran, for the windows once it has returned.
    struct HeldReply {
        TTestSetReply Reply;
        uint8_t News = 0;
    };
    std::deque<HeldReply> held_;
    static constexpr size_t kMostHeldReplies = 1024;
    bool streaming_ = false;  // a download procedure runs, its end or abort pause included
    bool stateRequested_ = false;
    bool stopOwed_ = false;  // the link was lost: the next report gets the stop command
    uint64_t linksLost_ = 0;
    uint64_t replyCount_ = 0;  // valid reports so far
    // Which statuses answer the state requests the program sent.
    TStateRequests requests_;
    // The configuration request went since the link came up, the requests' mark then.
    bool configAsked_ = false;
    uint64_t configMark_ = 0;
    int64_t lastReplyMs_ = 0;  // loop time of the last valid report
    // Since when an output has waited for its report with none coming (loop time).
    int64_t outputWaitSinceMs_ = 0;
    // The outputs still awaiting their reports, those a new output dropped from the lists
    // included, and the line's loop time.
    TAwaitedOutputs awaited_;
    uint64_t untaken_ = 0;
    uint64_t outputsSent_ = 0;      // F5 and F6 sent so far
    bool lastOutputTaken_ = false;  // the test set reported the output last sent applied
    int untakenUnasked_ = 0;        // found since the test set was last asked
    bool untakenFound_ = false;     // found before it was asked, for DropUntakenOutputs
    // The counts the reports carry, and the event reports the line lost: in all, of the point
    // under way since the test set was last asked, and found before it was asked.
    TReportCount counts_;
    uint64_t reportsLost_ = 0;
    int reportsLostUnasked_ = 0;
    bool reportsLostFound_ = false;
    // What the test set reported it loaded of the last download stream, its regime starts,
    // and the stops the program sent (each counted).
    std::optional<TStreamLoadedReply> lastLoaded_;
    // A download waits for the test set's load report (or the start of what it loaded); a
    // report was lost meanwhile, the test set was switched off and on since its stream began;
    // the last download did not fit twice.
    bool awaitingLoad_ = false;
    bool loadReportLost_ = false;
    bool loadGone_ = false;
    bool loadSpoiled_ = false;
    int64_t receivingSeenMs_ = 0;  // loop time of the last status showing a stream received
    uint64_t regimeStarts_ = 0;
    uint64_t stopsSent_ = 0;
    int64_t lastStopSentMs_ = 0;
    TBringBack bringBack_;
    bool noiseMet_ = false;
    bool restartMet_ = false;  // the test set was switched off and on in the point under way
    // The settings it was sent, and what a restart asks of the link.
    TSentSettings settings_;
    bool restartOwed_ = false;  // BringBack stopped the test set: the point goes again
    bool stoppedSinceOutput_ = false;
    // The test set's count of streams begun, and the program's own stream.
    TStreamCount streams_;
    uint8_t lastStatusFlags_ = 0;
    int64_t lastStatusMs_ = 0;  // loop time the last status came
    // The bring-back's silence: nothing goes on the line.
    bool silent_ = false;
    // The next byte SendByte sends is the data byte of the relay output mask.
    bool maskByteNext_ = false;
    // A launch or a playing download went out whose regime start has not been reported.
    bool startUnreported_ = false;
    // The stop's confirmation, and the regimes the program runs.
    TStopConfirmation stops_;
    Timer stopTimer_;
    int stopBoxHolds_ = 0;  // runs that wait for the stop's word: its box is held
    // The boxes the checks decide, a port error's and a silent test set's, shown when the loop
    // is free.
    TLinkBoxes boxes_;
    // A test set that falls silent, looked for a few times a second.
    TSilenceWatch silence_;
    Timer silenceTimer_;
    uint64_t silences_ = 0;  // how often it was found fallen silent
    /// The test set fell silent: the link is lost, a run under way ends with its box, and the
    /// outputs it may hold are said.
    void TestSetSilent();
    /// The same while a download or a bring-back holds the line: the link is lost, and what
    /// holds the line stops where it stands and ends as a cut link ends it.
    void SilentWhileLineHeld();
    /// Whether the test set was found fallen silent since `silences` was counted.
    bool SilentSince(uint64_t silences) const;
    /// Waits `ms` (the windows alive); false as soon as the test set is found fallen silent
    /// since `silences` was counted.
    bool DelayUnlessSilent(unsigned ms, uint64_t silences);
    // A download runs, from its first byte to the report of its load, and the silences counted
    // when it began.
    bool loading_ = false;
    uint64_t streamSilences_ = 0;
    // The outputs the last download's regime drives when it plays (bit k = Ua..Ic).
    uint8_t loadedOutputs_ = 0x3F;
    // Stops sent to a running test set whose regime-end report has not come, whether the test
    // set runs as its reports say, and a run it began with such a stop unanswered.
    int stopsUnanswered_ = 0;
    uint64_t outputsBeforeStop_ = 0;  // outputs sent before the first of them
    bool reportedRunning_ = false;
    bool startWithoutStop_ = false;
    /// The test set reported a new run (a regime start).
    void NoteRunStarted();
    // The line's loop time: the longest of the last outputs' from sending to their reports.
    int64_t LineLoopMs() const { return awaited_.LineLoopMs(); }
    // Loop time the program set the output kind to 0 (a stop); -1 once an output went out.
    int64_t ownStopMs_ = -1;
    /// The output kind a status report brings (SetOutputKind).
    void TakeReportedOutputKind(int kind);
    struct SentOutput {
        uint8_t Command = 0;  // CmdACOutput or CmdDCStep; 0 none yet
        Bytes Data;           // the block (AC) or the sample (DC)
        bool Live = false;
        double Value = std::numeric_limits<double>::quiet_NaN();
        std::array<TOutputStateAC, 6> Outputs{};  // AC: the values it set
    } lastOutput_;
    int lastInputs_ = -1, lastOutputs_ = -1;
    // The point under way (CreditFromNextOutput), and what it met.
    TPointCredit credit_;
    uint64_t stepGeneration_ = 0;  // counts the new starts of the step lists
};

/// The program's link module (null before it exists).
extern TDataModuleCom* DataModuleCom;
