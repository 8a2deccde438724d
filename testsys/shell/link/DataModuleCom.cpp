#include "testsys/shell/link/DataModuleCom.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "graphlib/core/NumericUtils.h"
#include "platform/MessageService.h"
#include "testsys/shell/link/LinkCut.h"
#include "testsys/shell/link/MeasuringTexts.h"
#include "testsys/shell/settings/Settings.h"

TDataModuleCom* DataModuleCom = nullptr;
int AnalogInputCount = 6;
bool AnalogFunctionsAvailable = true;

namespace {

/// The test set reports its status on its own after this long without a report.
constexpr int64_t kOwnStatusMs = 500;
/// How often a stop's check looks at its wait.
constexpr int kStopCheckTickMs = 10;
/// How often the link looks whether the test set fell silent.
constexpr int kSilenceTickMs = 100;
/// How often a run that waits for the stop's word looks at it.
constexpr unsigned kStopWordStepMs = 1;

double Seconds(uint32_t counts) {
    return counts * ReplyTimeUnit;
}

/// Clears a flag on every way out of a scope.
struct FlagGuard {
    bool& flag;
    explicit FlagGuard(bool& f) : flag(f) { flag = true; }
    ~FlagGuard() { flag = false; }
};

}  // namespace

TDataModuleCom::TDataModuleCom(EventLoop* loop)
    : dComPort(loop),
      ComPortMRZS(loop),
      Modbus(loop),
      ComTimer(1000, {}, loop),
      TimerAInput(1000, {}, loop),
      TimerControlConnectInActiveRegim(15000, {}, loop),
      TimerNotRealize(100, {}, loop),
      TimerGetConfig(100, {}, loop),
      loop_(loop ? loop : &AppLoop()),
      replyTimeout_(100, {}, loop),
      settings_(loop, requests_),
      stopTimer_(kStopCheckTickMs, {}, loop),
      boxes_(
          stops_, loop, [this] { return Downloading || streaming_; },
          [this] { return stopBoxHolds_ > 0; }),
      silenceTimer_(kSilenceTickMs, {}, loop) {
    PortNumberSetting = [] { return Settings.PortNumber; };
    PortSpeedSetting = [] { return Settings.PortSpeed; };
    PortDevice = [](int number) { return SerialPortDevicePath(number); };
    PortNumber = PortNumberSetting();
    PortSpeed = PortSpeedSetting();

    ComTimer.OnTimer = [this] { ComTimerTimer(); };
    TimerAInput.OnTimer = [this] { TimerAInputTimer(); };
    TimerControlConnectInActiveRegim.OnTimer = [this] { TimerControlConnectInActiveRegimTimer(); };
    TimerNotRealize.OnTimer = [this] { TimerNotRealizeTimer(); };
    TimerGetConfig.OnTimer = [this] { TimerGetConfigTimer(); };
    replyTimeout_.OnTimer = [this] {
        if (!bytesSinceCheck_ && reader_.HasPartialFrame()) {
            reader_.Expire();
            DispatchReplies();
        }
        bytesSinceCheck_ = false;
        if (!reader_.HasPartialFrame()) replyTimeout_.SetEnabled(false);
    };
    stopTimer_.OnTimer = [this] { StopCheckTimer(); };
    TSentSettings::Line line;
    line.Free = [this] {
        return !PortUnusable && dComPort.IsOpen() && !silent_ && !streaming_ && !Downloading;
    };
    line.Put = [this](const Bytes& bytes) { SendBytes(bytes); };
    line.Ask = [this](int count) {
        for (int i = 0; i < count; ++i) SendByte(CmdStateRequest);
    };
    line.AnswerLimitMs = [this] { return AnswerLimitMs + LineLoopMs(); };
    line.Stops = [this] { return stopsSent_; };
    line.Gone = [this] { return PortUnusable || !Connected; };
    line.PointLost = [this] {
        // Its settings lost or changed under it: told nothing true, as after a report lost.
        if (!credit_.UnderWay()) return;
        ++credit_.ReportsLost;
        ++reportsLostUnasked_;
        noiseMet_ = true;
        StopForPointAgain();
    };
    line.MayShowBox = [this] {
        return !RegimeActive && !credit_.UnderWay() && stopBoxHolds_ == 0 && !boxes_.Showing() &&
               !Downloading && !streaming_ && loop_->WaitsUnderWay() == 0;
    };
    line.Notice = [this](const std::string& text) {
        if (OnLinkNotice) OnLinkNotice(text);
    };
    line.BeginSession = [this] { SendByte(CmdGetConfig); };
    settings_.Attach(std::move(line));
    silenceTimer_.OnTimer = [this] {
        const bool portUp = !PortUnusable && dComPort.IsOpen();
        if (!silence_.FallenSilent({loop_->NowMs(), portUp && dComPort.InBuffUsed() > 0})) return;
        if (loading_ || Downloading || streaming_) {
            SilentWhileLineHeld();
            return;
        }
        TestSetSilent();
    };

    dComPort.OnData = [this](const uint8_t* d, size_t n) { OnPortData(d, n); };
    dComPort.OnFailure = [this](const std::string&) { OnPortFailure(); };
    dComPort.OnLineError = [this](int code, bool brk) { dComPortTriggerLineError(code, brk); };
    Modbus.SetRelayPort(ComPortMRZS);
    // Twice what the line takes in one 55 ms wait at 921600 baud (4224 bytes): the line stays
    // busy while a download waits for room.
    dComPort.OutputBufferSize = 8192;

    AuxSupplyVoltage = 220;
    PortUnusable = true;
    // Polling starts with the module, so the link comes up without waiting for a first stop.
    ComTimer.SetEnabled(true);
    silenceTimer_.SetEnabled(true);
    DataModuleCom = this;
}

TDataModuleCom::~TDataModuleCom() {
    if (DataModuleCom == this) DataModuleCom = nullptr;
}

// ---- poll, reopen and the other timers ----

void TDataModuleCom::ComTimerTimer() {
    const bool wasConnected = Connected;
    Connected = AliveFlag != 0;
    if (Connected)
        MissedPolls = 0;
    else
        ++MissedPolls;
    AliveFlag = 0;
    if (Connected != wasConnected && OnLinkState) OnLinkState();
    if (Connected && !wasConnected && !ConfigurationReceived) TimerGetConfig.SetEnabled(true);
    // Reports restart the watchdog; a run launched at a test set that never reports again is
    // guarded from the next tick on.
    if (RegimeActive && !TimerControlConnectInActiveRegim.Enabled()) ArmWatchdog();
    // A poll byte or a reopening in the middle of a download would corrupt its stream, and so
    // would one in the pause between a cut composite stream and its stop.
    if (Downloading || streaming_) return;
    // Noise left an idle test set receiving a stream: the poll would keep it going for ever.
    // A run brings it back when it asks the test set.
    if (bringBack_.DueFromPoll(RegimeActive, Connected)) {
        BringBack();
        return;
    }
    try {
        if (SerialPort::IsPortAvailable(PortDevice(PortNumber))) {
            if (!PortUnusable && dComPort.IsOpen() &&
                (Connected || MissedPolls < MissedPollLimit)) {
                SendByte(CmdPoll);
                return;
            }
            OpenTestSetPort();
        } else {
            PortUnusable = true;
            dComPort.Close();
            if (OnLinkLost) OnLinkLost();
        }
    } catch (...) {
        // Whatever went wrong, the link is down until a later tick opens the port again.
        PortUnusable = true;
        dComPort.Close();
    }
}

void TDataModuleCom::OpenTestSetPort() {
    try {
        PortNumber = PortNumberSetting();
        PortSpeed = PortSpeedSetting();
        dComPort.Open(PortDevice(PortNumber), TestSetLineSettings(PortSpeed));
        dComPort.FlushInBuffer();
        dComPort.FlushOutBuffer();
        reader_.Reset();
        AbandonAwaitedSteps();
        // A test set switched off and on counts its streams, reports and stops from 0.
        streams_.Forget();
        counts_.Forget();
        PortUnusable = false;
        MissedPolls = 0;
    } catch (...) {
        PortUnusable = true;
    }
}

void TDataModuleCom::TimerAInputTimer() {
    if (PortUnusable || !dComPort.IsOpen() || !Connected || Downloading || streaming_) return;
    try {
        SendByte(MultimeterMode ? CmdMultimeterRead : CmdMultimeterMode);
    } catch (const SerialPortError&) {
    }
}

void TDataModuleCom::TimerControlConnectInActiveRegimTimer() {
    TimerControlConnectInActiveRegim.SetEnabled(false);
    RegimeActive = false;
    // Fifteen silent seconds: the switch and the status bar say so before the run's box. The
    // polls go on under that box, and find the test set when it is back.
    MarkLinkLost();
    ComTimer.SetEnabled(true);
    if (OnRegimeAbort) OnRegimeAbort();
    if (OnLinkLost) OnLinkLost();
}

void TDataModuleCom::TimerNotRealizeTimer() {
    if (PortUnusable) return;
    if (!EndCommand.Pending || EndCommandBusy) {
        if (!EndCommandBusy) TimerNotRealize.SetEnabled(false);
        return;
    }
    TimerNotRealize.SetEnabled(false);
    EndCommand.Pending = false;
    EndCommandBusy = true;
    try {
        SendByte(EndCommand.Command);
        if (WaitForSpace(EndCommand.Data.size(), 55, false) != WaitResult::Ready)
            throw SerialPortError("the output of the test-set port is stalled");
        SendBytes(EndCommand.Data);
        ++outputsSent_;  // no output a run sends again
        const int valueAt = EndCommand.Command == CmdDCStep ? 1 : 0;
        for (int k = 0; k < 6; ++k)
            if (EndCommand.Channels[k][valueAt] != 0)
                stops_.OutputsOn(static_cast<uint8_t>(1u << k));
        if (EndCommand.Command == CmdDCStep) {
            TOutputStepDC step;
            for (int k = 0; k < 6; ++k) step.Values[k] = EndCommand.Channels[k][1];
            OutputStepsDC.push_back(step);
            AwaitReport(1, OutputCheck(EndCommand.Data));
        } else {
            TOutputStepAC step;
            for (int k = 0; k < 6; ++k)
                step.Outputs[k] = {EndCommand.Channels[k][2], EndCommand.Channels[k][0],
                                   EndCommand.Channels[k][1]};
            OutputStepsAC.push_back(step);
            AwaitReport(0, OutputCheck(EndCommand.Data));
        }
    } catch (const SerialPortError&) {
        Disconnect();
    }
}

void TDataModuleCom::TimerGetConfigTimer() {
    if (Downloading || streaming_) return;  // asked once the stream has ended
    TimerGetConfig.SetEnabled(false);
    // Asked already since the link came up (the first settings sent begin the session).
    if (ConfigurationReceived || configAsked_) return;
    try {
        SendByte(CmdGetConfig);
    } catch (const SerialPortError&) {
    }
}

void TDataModuleCom::dComPortTriggerLineError(int errorCode, bool lineBreak) {
    // Both buffers are emptied at once. The box is the link's: it is shown from the link's box
    // timer, never from the port's handler, under which whatever waited (a run's point with
    // its output on, a download, a pause) would stand until the box is answered. An error
    // that comes while a box of its kind is due or open is said by that box.
    if (errorCode == 0 && !lineBreak) return;
    dComPort.FlushInBuffer();
    dComPort.FlushOutBuffer();
    boxes_.LineError(errorCode != 0, lineBreak);
}

// ---- operations ----

void TDataModuleCom::SendStateRequest() {
    if (PortUnusable || !Connected) return;
    try {
        stateRequested_ = true;
        SendByte(CmdStateRequest);
    } catch (const SerialPortError&) {
    }
}

void TDataModuleCom::ClearBinaryOutputConfig() {
    if (!Connected) return;
    try {
        SendConfiguration(EmptyBinaryOutputConfig());
    } catch (const SerialPortError&) {
    }
}

void TDataModuleCom::ClearBinaryInputConfig() {
    if (!Connected) return;
    try {
        SendConfiguration(EmptyBinaryInputConfig());
    } catch (const SerialPortError&) {
    }
}

double TDataModuleCom::GetStepTime(int step) const {
    for (int i = 1; i <= 100; ++i)
        if (StepTimes[i].Step == step) return StepTimes[i].Time;
    return 0;
}

namespace {

template <class Step>
const Step* StepAt(const std::vector<Step>& steps, double time) {
    // Reports come in order: a step whose start is still unknown started after every trip
    // that has come in, so it is passed over, as are the later ones.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        if (it->StartTime >= 0 && it->StartTime <= time) return &*it;
    return nullptr;
}

}  // namespace

const TOutputStepAC* TDataModuleCom::OutputStepACAt(double time) const {
    return StepAt(OutputStepsAC, time);
}

// ---- crediting contact changes ----

void TDataModuleCom::CreditFromNextOutput() {
    credit_.Begin(loop_->NowMs(), false);
    // What was found of the outputs before is the point before's.
    noiseMet_ = false;
    restartMet_ = false;
    startWithoutStop_ = false;
    restartOwed_ = false;
    untakenFound_ = false;
    untakenUnasked_ = 0;
    reportsLostFound_ = false;
    reportsLostUnasked_ = 0;
}

void TDataModuleCom::CreditFromNextStepTime() {
    CreditFromNextOutput();
    credit_.Begin(loop_->NowMs(), true);
}

int TDataModuleCom::PointUntaken() const {
    return !credit_.UnderWay() ? 0
                               : credit_.Untaken + credit_.ReportsLost +
                                     (credit_.Restarted ? 1 : 0) + (restartOwed_ ? 1 : 0);
}

int TDataModuleCom::CreditStartInputs() const {
    return !credit_.UnderWay() || CreditStartTime() < 0 ? -1 : credit_.StartInputs();
}

void TDataModuleCom::CreditEverything() {
    credit_.End();
}

void TDataModuleCom::NoteCreditOutput(int kind, bool live) {
    const size_t size = kind == 0 ? OutputStepsAC.size() : OutputStepsDC.size();
    if (size > 0) credit_.OutputSent(kind, size - 1, stepGeneration_, loop_->NowMs(), live);
}

void TDataModuleCom::NoteCreditStart(double time, bool stepTime) {
    credit_.StartReported(time, stepTime, loop_->NowMs(), lastInputs_, startWithoutStop_);
}

double TDataModuleCom::CreditStartTime() const {
    const auto stepStart = [this](int list, size_t index) {
        if (list == 0)
            return index < OutputStepsAC.size() ? OutputStepsAC[index].StartTime
                                                : kStepStartAwaited;
        return index < OutputStepsDC.size() ? OutputStepsDC[index].StartTime : kStepStartAwaited;
    };
    return credit_.StartTime(stepStart, stepGeneration_, kStepStartAwaited, kStepStartLost);
}

bool TDataModuleCom::OutputAwaitingStart() const {
    // The test set was stopped to bring it back: what began the point runs no more.
    if (restartOwed_) return true;
    if (!credit_.UnderWay()) return AnyOutputAwaited();
    return CreditStartTime() < 0;
}

bool TDataModuleCom::Credited(double time) const {
    const double start = CreditStartTime();
    return start >= 0 && time >= start;
}

int64_t TDataModuleCom::CreditLagMs() const {
    return credit_.LagMs();
}

int64_t TDataModuleCom::CreditStartArrivedMs() const {
    return !credit_.UnderWay() || CreditStartTime() < 0 ? -1 : credit_.StartedMs();
}

const TOutputStepDC* TDataModuleCom::OutputStepDCAt(double time) const {
    return StepAt(OutputStepsDC, time);
}

double TDataModuleCom::GetStepStartBefore(double time) const {
    if (StepTimeCount <= 0) return 0;
    const int last = std::min(StepTimeCount, 100);
    for (int i = last; i >= 1; --i)
        if (StepTimes[i].Time <= time) return StepTimes[i].Time;
    return StepTimes[1].Time;
}

void TDataModuleCom::Disconnect() {
    dComPort.Close();
    reader_.Reset();
    AbandonAwaitedSteps();
    CreditEverything();
    PortUnusable = true;
    MarkLinkLost();
    // The poll tick opens the port again as soon as it is there, whatever a window holds
    // loaded, and also while the run's box stands.
    ComTimer.SetEnabled(true);
    if (RegimeActive) {
        RegimeActive = false;
        TimerControlConnectInActiveRegim.SetEnabled(false);
        if (OnRegimeAbort) OnRegimeAbort();
    }
}

void TDataModuleCom::MarkLinkLost() {
    ++linksLost_;
    Connected = false;
    configAsked_ = false;  // asked again at the next link-up unless it answered
    AliveFlag = 0;
    stopOwed_ = true;
    streams_.Forget();
    counts_.Forget();
    stops_.LinkLost();
    if (OnLinkState) OnLinkState();
}

bool TDataModuleCom::Answering(int withinMs) const {
    return !PortUnusable && dComPort.IsOpen() && replyCount_ > 0 &&
           loop_->NowMs() - lastReplyMs_ <= withinMs;
}

bool TDataModuleCom::ConfirmAnswering() {
    // The answer is the status that counts a request sent now (TStateRequests): it left the
    // test set after it took the request, behind everything it reported before, however slow
    // the line, and whatever statuses of its own came first. Two go, so that one the line loses
    // costs nothing; while the answer does not come the test set is asked again, with as many
    // requests as may have been lost.
    const int64_t loopMs = LineLoopMs();
    // A test set off course is brought back first: its answer would say nothing of the point.
    if (bringBack_.OffCourse() && !bringBack_.Active()) return BringBack();
    const uint64_t before = replyCount_;
    const uint64_t mark = requests_.Mark();
    const auto ask = [this](int count) {
        if (PortUnusable || !dComPort.IsOpen()) return false;
        try {
            stateRequested_ = true;
            for (int i = 0; i < count; ++i) SendByte(CmdStateRequest);
        } catch (const SerialPortError&) {
            return false;
        }
        return true;
    };
    bool sent = ask(2);
    const int64_t start = loop_->NowMs();
    int64_t askedMs = start;
    const uint64_t silences = silences_;
    while (sent && !requests_.AnsweredPast(mark)) {
        // Gone, or found fallen silent meanwhile: the asker learns it now.
        if (PortUnusable || silences_ != silences) {
            sent = false;
            break;
        }
        const int64_t waited = loop_->NowMs() - start;
        // Nothing at all from it (bytes that wait to be read are something): gone.
        if (replyCount_ == before && dComPort.InBuffUsed() == 0 &&
            waited >= std::min(SilenceLimitMs, AnswerLimitMs) + loopMs) {
            sent = false;
            break;
        }
        // It reports, but counts none of the requests for longer than any line the program
        // serves takes: nothing it says answers.
        if (waited >= AnswerLimitMs + TStateRequests::kQuietMs) {
            sent = false;
            break;
        }
        // Found off course meanwhile: brought back first (below).
        if (bringBack_.OffCourse() && !bringBack_.Active()) break;
        // It takes whatever comes for the bytes of a stream, the requests too: a bring-back
        // learns that it still receives from a status that came the line's loop time and its
        // own statuses' interval after the requests, and goes again.
        const bool receiving = (lastStatusFlags_ & StatusReceiving) != 0;
        if (receiving && bringBack_.Active() && lastStatusMs_ - start >= loopMs + kOwnStatusMs)
            break;
        if (loop_->NowMs() - askedMs >= AnswerLimitMs + loopMs) {
            askedMs = loop_->NowMs();
            // More requests would only keep such a stream alive.
            if (receiving) continue;
            // Lost on the line, or a line slower than known: asked again.
            sent = ask(requests_.Batch());
            if (!sent) break;
        }
        loop_->Delay(10);
    }
    if (!sent) {
        MarkLinkLost();
        // Asked after a stop that ended a run: that stop's check would find the same.
        boxes_.SaySilentStop();
        return false;
    }
    // The answer (or a report before it) showed the test set off course.
    if (bringBack_.OffCourse() && !bringBack_.Active()) return BringBack();
    // An answer that says nothing runs leaves no stop unanswered: the ones sent while an
    // output was awaited found it never taken.
    if (!(lastStatusFlags_ & StatusRegimeRunning)) {
        stopsUnanswered_ = 0;
        reportedRunning_ = false;
    }
    // Outputs passed over and reports lost are the asker's to deal with now
    // (DropUntakenOutputs).
    if (untakenUnasked_ > 0) untakenFound_ = true;
    untakenUnasked_ = 0;
    if (reportsLostUnasked_ > 0) reportsLostFound_ = true;
    reportsLostUnasked_ = 0;
    return true;
}

bool TDataModuleCom::BringBack() {
    if (bringBack_.Active()) return false;
    noiseMet_ = true;
    return bringBack_.Run(BringBackSteps());
}

TBringBack::Steps TDataModuleCom::BringBackSteps() {
    TBringBack::Steps steps;
    steps.SilenceThenStop = [this] {
        // Nothing else goes out meanwhile: the poll and the configuration request keep silent,
        // the runs wait for the answer they asked for, and whatever is sent meanwhile (a Stop
        // pressed) stays off the line: any byte would keep the stream alive.
        FlagGuard streaming(streaming_);
        const uint64_t silences = silences_;
        {
            FlagGuard silence(silent_);
            // What is still queued would go into the stream too.
            dComPort.FlushOutBuffer();
            // A test set that says nothing meanwhile is gone (its statuses come while the
            // program keeps silent): found as it is anywhere, not after the silence.
            if (!DelayUnlessSilent(static_cast<unsigned>(std::max(0, StreamDropMs)), silences))
                return false;
        }
        if (PortUnusable || !dComPort.IsOpen()) return false;
        // The stream has been dropped, and the stop is a command again.
        try {
            StopSent = true;
            SendByte(CmdStop);
        } catch (const SerialPortError&) {
            Disconnect();
            return false;
        }
        return true;
    };
    steps.Stopped = [this] {
        // Whatever the program sent meanwhile never reached the test set (DropUntakenOutputs
        // takes those outputs out of the lists), and the test set stopped: the point goes
        // again.
        RetireAwaited(true);
        restartOwed_ = true;
        stoppedSinceOutput_ = true;
        streams_.ForgetOwnStream();
        SetOutputKind(0);
    };
    steps.Ask = [this] { return ConfirmAnswering(); };
    steps.Receiving = [this] { return (lastStatusFlags_ & StatusReceiving) != 0; };
    steps.GivenUp = [this] { MarkLinkLost(); };
    return steps;
}

bool TDataModuleCom::ReachTestSet() {
    if (Downloading || streaming_) return false;
    if (PortUnusable || !dComPort.IsOpen()) OpenTestSetPort();
    return !PortUnusable && ConfirmAnswering();
}

bool TDataModuleCom::LinkUp() {
    if (bringBack_.OffCourse() && Connected && !Downloading && !streaming_) return BringBack();
    if (!Connected && !ReachTestSet()) return false;
    // A run that starts waits here for the test set's word on the settings sent it.
    AwaitSettings();
    return true;
}

void TDataModuleCom::ShowMultimeterText(const std::string& text) {
    if (MultimeterPanel) MultimeterPanel(text);
}

void TDataModuleCom::ShowAnalogInputText(int channel, int quantity, const std::string& text) {
    ::ShowAnalogInputText(AnalogInputPanel, channel, quantity, text);
}

void TDataModuleCom::ShowAngleText(int row, int column, const std::string& text) {
    ::ShowAngleText(AnglePanel, row, column, text);
}

// ---- sending ----

void TDataModuleCom::SendByte(uint8_t b) {
    if (std::exchange(maskByteNext_, false)) {
        PutOnLine(b);  // the relay output mask's data byte
        return;
    }
    // What the test set did not take or forgot of its settings goes before anything that stops
    // or starts it; nothing is launched on a test set that may lack them.
    if (!silent_) {
        if ((b == CmdLaunch || b == CmdLaunchPlayback) && !settings_.LetsStart()) return;
        settings_.Before(b);
    }
    PutOnLine(b);
    NoteCommandSent(b);
}

void TDataModuleCom::PutOnLine(uint8_t b) {
    if (!silent_) dComPort.PutByte(b);
}

void TDataModuleCom::NoteCommandSent(uint8_t code) {
    switch (code) {
        case CmdStop:
            if (silent_) {
                // Held back by the bring-back's silence, whose own stop follows it.
                stops_.StopHeldBack();
                return;
            }
            // A stop of a test set that runs (as its reports say, or an output of it awaited)
            // is answered by its regime-end report before anything it starts after it.
            if ((reportedRunning_ || AnyOutputAwaited()) && stopsUnanswered_++ == 0)
                outputsBeforeStop_ = outputsSent_;
            ++stopsSent_;
            lastStopSentMs_ = loop_->NowMs();
            stops_.StopSent(loop_->NowMs(), counts_.Stops());
            stopTimer_.SetEnabled(true);
            return;
        case CmdRelayChannelMask:
            maskByteNext_ = true;
            return;
        case CmdStateRequest:
            // Its answer is the status that counts it.
            requests_.Sent(loop_->NowMs());
            return;
        case CmdGetConfig:
            // A session of the program's begins: the test set shows from now on what it holds
            // of the settings taken since. Its answer comes before that of a request sent after.
            configAsked_ = true;
            configMark_ = requests_.Mark();
            settings_.SessionBegun();
            return;
        case CmdLaunch:
        case CmdLaunchPlayback:
            startUnreported_ = true;  // its regime start (or run reset) is to come
            // What the regime plays is the last download's: the outputs it drives.
            stops_.OutputsOn(loadedOutputs_);
            [[fallthrough]];
        case CmdWaveform:
        case CmdWaveformTimed:
        case CmdCompositeRegime:
            // A stream is loaded, not played: its launch plays it.
            [[fallthrough]];
        case CmdACOutput:
        case CmdDCStep:
            // A regime of the program's own: a stop still waiting for its word is past.
            stops_.RegimeSent();
            boxes_.ForgetSilentStop();
            return;
        default:
            return;
    }
}

void TDataModuleCom::NoteRunStarted() {
    // The test set began a run with the stops sent before still unanswered: it never took them,
    // and went from the last output straight into this one.
    if (stopsUnanswered_ > 0) startWithoutStop_ = true;
    stopsUnanswered_ = 0;
    reportedRunning_ = true;
}

bool TDataModuleCom::PointBeganWithoutStop() const {
    return credit_.UnderWay() && CreditStartTime() >= 0 && credit_.WithoutStop();
}

void TDataModuleCom::StopCheckTimer() {
    if (!stops_.Pending()) {
        stopTimer_.SetEnabled(false);
        boxes_.ForgetSilentStop();
        return;
    }
    TStopConfirmation::Now now;
    now.Ms = loop_->NowMs();
    now.LoopMs = LineLoopMs();
    now.AnswerLimitMs = AnswerLimitMs;
    now.SilenceLimitMs = SilenceLimitMs;
    now.StallTimeoutMs = StallTimeoutMs;
    now.LineHeld = Downloading || streaming_;
    now.PortUsable = !PortUnusable && dComPort.IsOpen();
    now.Queued = now.PortUsable ? dComPort.OutBuffUsed() : 0;
    now.Replies = replyCount_;
    now.Arriving = now.PortUsable && dComPort.InBuffUsed() > 0;
    now.RequestMark = requests_.Mark();
    try {
        const TStopConfirmation::Step step = stops_.Tick(now);
        // The check decided the box that the test set did not stop.
        if (stops_.BoxDue() != TStopConfirmation::Box::None) boxes_.StopBoxDue();
        switch (step) {
            case TStopConfirmation::Step::None:
                return;
            case TStopConfirmation::Step::PortGone:
                // The port is gone: the stop goes again when the test set is back.
                stopOwed_ = true;
                boxes_.SaySilentStop();
                return;
            case TStopConfirmation::Step::LinkLost:
                MarkLinkLost();
                boxes_.SaySilentStop();
                return;
            case TStopConfirmation::Step::StartsLost:
                AbandonAwaitedSteps(true);
                return;
            case TStopConfirmation::Step::SendStop:
                StopSent = true;
                SendByte(CmdStop);
                return;
            case TStopConfirmation::Step::Ask: {
                stateRequested_ = true;
                const int count = stops_.AskingAgain() ? requests_.Batch() : 2;
                for (int i = 0; i < count; ++i) SendByte(CmdStateRequest);
                return;
            }
        }
    } catch (const SerialPortError&) {
        stops_.Drop();
        Disconnect();
        boxes_.SaySilentStop();
    }
}

void TDataModuleCom::SilentWhileLineHeld() {
    // A download (its stream, its pauses, its wait for the load) or a bring-back's silence holds
    // the line: it stops where it stands (SilentSince) and ends as one the link cut, its run's
    // one box saying so. The link is lost now: the main window says so at once.
    ++silences_;
    MarkLinkLost();
    if (stops_.Pending()) {
        stops_.Drop();
        boxes_.SaySilentStop();
    }
}

bool TDataModuleCom::SilentSince(uint64_t silences) const {
    return silences_ != silences;
}

bool TDataModuleCom::DelayUnlessSilent(unsigned ms, uint64_t silences) {
    const int64_t end = loop_->NowMs() + ms;
    while (loop_->NowMs() < end) {
        loop_->Delay(static_cast<unsigned>(std::min<int64_t>(end - loop_->NowMs(), 50)));
        if (SilentSince(silences)) return false;
    }
    return true;
}

void TDataModuleCom::TestSetSilent() {
    // The run under way (a point, its pause, a question over it) ends with its box, which says
    // the link lost with what it may hold; the stop that ended a run says it otherwise; with
    // neither, the link says the outputs the test set may hold.
    // A stop that ended a run (its end, the user's Stop) says it with what it cut: the run is
    // over, whatever its window still winds up.
    const bool runEnded = stops_.Pending() && boxes_.SilentStopAsked();
    ++silences_;
    MarkLinkLost();
    if (stops_.Pending()) {
        stops_.Drop();
        boxes_.SaySilentStop();
    }
    if (RegimeActive) {
        RegimeActive = false;
        TimerControlConnectInActiveRegim.SetEnabled(false);
    }
    ComTimer.SetEnabled(true);
    // A dropped port aborted its regime then; a run between its points finds the port gone at
    // its next question.
    if (OnRegimeAbort && !PortUnusable && !runEnded) OnRegimeAbort();
    boxes_.SaySilent();
}

bool TDataModuleCom::AwaitStopWord(const std::function<bool()>& goesOn) {
    // Each round of the check (the answer, then the stop again) takes at most this long, and
    // an answer as long as the slowest line the program serves takes; the check itself ends on
    // a silent test set. The settings sent before the stop (a restart's, what the test set did
    // not take) have their word with it: the next point begins on a test set that holds them.
    const int64_t limit = (stops_.Resends + 2) * (AnswerLimitMs + LineLoopMs() + kOwnStatusMs) +
                          TStateRequests::kQuietMs;
    const int64_t start = loop_->NowMs();
    // Its box is the run's to show.
    const StopBoxHold hold(*this);
    settings_.Hurry();
    while ((stops_.Pending() || (!settings_.Settled() && Connected)) && !PortUnusable &&
           loop_->NowMs() - start < limit) {
        loop_->Delay(kStopWordStepMs);
        if (goesOn && !goesOn()) return false;
    }
    return true;
}

std::string TDataModuleCom::TakeSettingsNotTakenText() {
    if (!settings_.Settled()) {
        // Every send left and its answer, as the run's own wait for them would take.
        const int64_t limit =
            (settings_.Held().Resends + 2) * (AnswerLimitMs + LineLoopMs() + kOwnStatusMs);
        const int64_t start = loop_->NowMs();
        settings_.Hurry();
        while (!settings_.Settled() && Connected && !PortUnusable && loop_->NowMs() - start < limit)
            loop_->Delay(10);
    }
    return settings_.TakeNotTakenText();
}

bool TDataModuleCom::AwaitStopAnswer() {
    const uint64_t answers = stops_.Answers();
    // One round of the check: the answer, or no answer in time (the link lost).
    const int64_t limit = 2 * (AnswerLimitMs + LineLoopMs() + kOwnStatusMs);
    const int64_t start = loop_->NowMs();
    const StopBoxHold hold(*this);
    while (stops_.Pending() && stops_.Answers() == answers && !PortUnusable &&
           loop_->NowMs() - start < limit)
        loop_->Delay(kStopWordStepMs);
    return !stops_.Pending() || stops_.Answers() != answers;
}

std::string TDataModuleCom::TakeNotStoppedText() {
    if (stops_.BoxDue() != TStopConfirmation::Box::NotStopped) return {};
    return stops_.TakeBoxText();
}

bool TDataModuleCom::TakeStoppedAfterAll() {
    if (stops_.BoxDue() != TStopConfirmation::Box::Stopped) return false;
    stops_.TakeBoxText();
    return true;
}

void TDataModuleCom::StopStrayRegime() {
    // Left on by a run whose stop's word never came, or by noise taken for a command, or by
    // whatever ran before the program opened the port.
    StopSent = true;
    try {
        SendByte(CmdStop);
    } catch (const SerialPortError&) {
        Disconnect();
        return;
    }
    stops_.StrayStopSent();
}

void TDataModuleCom::SendBytes(const Bytes& bytes) {
    for (uint8_t b : bytes) PutOnLine(b);
}

void TDataModuleCom::SendConfiguration(const Bytes& message) {
    settings_.Send(message);
}

bool TDataModuleCom::SendStopCommand() {
    if (PortUnusable) return true;
    StopSent = true;
    try {
        SendByte(CmdStop);
    } catch (const SerialPortError&) {
        return false;
    }
    return true;
}

void TDataModuleCom::StopOutput(bool onlyWhenUsable) {
    StopSent = true;
    if (!onlyWhenUsable || !PortUnusable) {
        try {
            SendByte(CmdStop);
        } catch (const SerialPortError&) {
        }
    }
    AbortStateChanges();
}

void TDataModuleCom::AbortStateChanges() {
    // The run ended: no point is under way any more.
    CreditEverything();
    RegimeActive = false;
    Downloading = false;
    SetOutputKind(0);
    ComTimer.SetEnabled(true);
    TimerControlConnectInActiveRegim.SetEnabled(false);
}

void TDataModuleCom::FailDownload() {
    DownloadAborted = true;
    AbortStateChanges();
}

TDataModuleCom::WaitResult TDataModuleCom::WaitForSpace(size_t bytes, unsigned stepMs,
                                                        bool checkAbort) {
    // Every step keeps the windows alive; a port whose output does not move for
    // StallTimeoutMs is stalled.
    const unsigned step = stepMs;
    size_t best = dComPort.OutBuffFree();
    int64_t lastMove = loop_->NowMs();
    while (dComPort.OutBuffFree() < bytes) {
        if (!dComPort.IsOpen()) throw SerialPortError("the test-set port is closed");
        loop_->Delay(step);
        // A test set that fell silent takes no more of the stream: it stops here.
        if (streaming_ && SilentSince(streamSilences_)) return WaitResult::Stalled;
        if (checkAbort && (DownloadAborted || !Downloading)) return WaitResult::Aborted;
        const size_t free = dComPort.OutBuffFree();
        if (free > best) {
            best = free;
            lastMove = loop_->NowMs();
        }
        if (loop_->NowMs() - lastMove >= StallTimeoutMs) return WaitResult::Stalled;
    }
    return WaitResult::Ready;
}

TDataModuleCom::PortionsResult TDataModuleCom::SendPortions(const Bytes& stream,
                                                            const TDownloadProgress* progress) {
    for (size_t pos = 0; pos < stream.size(); pos += SampleSize) {
        const WaitResult w = WaitForSpace(SampleSize, 55, true);
        if (w == WaitResult::Stalled) return PortionsResult::Stalled;
        if (w == WaitResult::Aborted) return PortionsResult::Aborted;
        // The bytes of a portion go to the port together: the same bytes on the line, one
        // write instead of twelve.
        dComPort.PutBytes(stream.data() + pos, std::min(SampleSize, stream.size() - pos));
        if (progress && progress->Step) progress->Step();
        if (DownloadAborted || !Downloading) return PortionsResult::Aborted;
    }
    return PortionsResult::Sent;
}

bool TDataModuleCom::Stalled() {
    // What is still queued would reach the test set as a cut stream whenever the port moves.
    dComPort.FlushOutBuffer();
    FailDownload();
    // A test set found silent meanwhile counts as lost already.
    if (!SilentSince(streamSilences_)) MarkLinkLost();
    return false;
}

bool TDataModuleCom::DownloadWaveform(const Bytes& stream, uint8_t command,
                                      const TDownloadProgress* progress) {
    return DownloadLoaded(stream, command, progress);
}

bool TDataModuleCom::DownloadComposite(const Bytes& stream, const TDownloadProgress* progress) {
    return DownloadLoaded(stream, CmdCompositeRegime, progress);
}

bool TDataModuleCom::DownloadLoaded(const Bytes& stream, uint8_t command,
                                    const TDownloadProgress* progress) {
    loadSpoiled_ = false;
    if (stream.empty()) return true;
    // From its first byte to its load's report the download holds the line: a test set that
    // falls silent meanwhile ends it where it stands.
    FlagGuard loading(loading_);
    streamSilences_ = silences_;
    loadedOutputs_ = StreamOutputs(command, stream);
    // The test set plays only what the program sent: what it loaded is held against the
    // stream before anything of it plays. Noise that opened a stream before it (the download
    // went into that stream), came within it or after it (the launch went into noise's
    // stream), a report of the load or of its start the line lost, or a test set switched off
    // and on meanwhile: the load is dropped, the test set brought back, and the download goes
    // again once. The second time the download fails, the test set answering: the run says
    // the line's fault in its one box (LoadSpoiled), and the link is not lost.
    const bool owedBefore = restartOwed_;
    for (int attempt = 0;; ++attempt) {
        // Nothing is loaded into a test set that may lack the settings the program sent it, the
        // second time neither: a test set switched off and on meanwhile gets them again, and its
        // word on them comes before the stream. The run says what it did not take in its one
        // box.
        if (!settings_.AwaitHeld()) {
            loadSpoiled_ = Connected && !PortUnusable;
            FailDownload();
            return false;
        }
        switch (SendStream(stream, command, progress)) {
            case StreamResult::Aborted:
                return false;
            case StreamResult::Cut:
                return Stalled();
            case StreamResult::Sent:
                break;
        }
        switch (AwaitLoad(stream, command)) {
            case LoadResult::Loaded:
                // What the bring-back stopped was this download, not the point's regime.
                restartOwed_ = owedBefore;
                return true;
            case LoadResult::Cancelled:
                return false;
            case LoadResult::Silent:
                return Stalled();
            case LoadResult::NotLoaded:
                break;
        }
        // BringBack says the line's noise in the run's box, and drops what the test set took.
        // A test set that does not come back is lost (BringBack says so); one that answers is
        // not: it loaded twice what the program did not send.
        if (!BringBack() || attempt > 0) {
            loadSpoiled_ = Connected && !PortUnusable;
            FailDownload();
            return false;
        }
        // A Cancel meanwhile is the user's: the test set was stopped, nothing goes again.
        if (DownloadAborted) return false;
    }
}

TDataModuleCom::StreamResult TDataModuleCom::SendStream(const Bytes& stream, uint8_t command,
                                                        const TDownloadProgress* progress) {
    if (progress && progress->SetMax)
        progress->SetMax(static_cast<int>(stream.size() / SampleSize));
    const bool composite = command == CmdCompositeRegime;
    const auto& endSequence = WaveformEndSequence();
    FlagGuard streaming(streaming_);
    DownloadAborted = false;  // a cancel belongs to the download it was given in
    lastLoaded_.reset();
    loadGone_ = false;
    try {
        SendByte(command);
        streams_.OwnStreamBegun();
        Downloading = true;
        const PortionsResult sent = SendPortions(stream, progress);
        if (sent == PortionsResult::Stalled) return StreamResult::Cut;
        if (sent == PortionsResult::Sent) {
            if (!DelayUnlessSilent(55, streamSilences_)) return StreamResult::Cut;
            if (WaitForSpace(composite ? 1 : endSequence.size(), 5, false) != WaitResult::Ready)
                return StreamResult::Cut;
            Downloading = false;
            if (composite)
                SendByte(CmdCompositeEnd);
            else
                dComPort.PutBytes(endSequence.data(), endSequence.size());
            return StreamResult::Sent;
        }
        if (composite) {
            // Abort: A5, four seconds for the test set to drop the cut program, then the stop.
            if (WaitForSpace(2, 5, false) != WaitResult::Ready) return StreamResult::Cut;
            DownloadAborted = true;
            Downloading = false;
            SendByte(CmdCompositeEnd);
            if (!DelayUnlessSilent(4000, streamSilences_)) return StreamResult::Cut;
        } else {
            // Abort: the end sequence and the stop command.
            if (WaitForSpace(endSequence.size() + 1, 5, false) != WaitResult::Ready)
                return StreamResult::Cut;
            DownloadAborted = true;
            Downloading = false;
            dComPort.PutBytes(endSequence.data(), endSequence.size());
        }
        StopSent = true;
        SendByte(CmdStop);
        AbortStateChanges();
        return StreamResult::Aborted;
    } catch (const SerialPortError&) {
        return StreamResult::Cut;  // the port failed or the test set went away: the link broke
    }
}

TDataModuleCom::LoadResult TDataModuleCom::AwaitLoad(const Bytes& stream, uint8_t command) {
    // The test set reports what it loaded of the stream once it took its end: the bytes and
    // their check must be the program's own.
    // A Cancel meanwhile drops what the test set loaded; a Stop pressed meanwhile has done so.
    const uint64_t stops = stopsSent_;
    const auto cancelled = [&] { return DownloadAborted || stopsSent_ != stops; };
    const auto cancel = [&] {
        if (stopsSent_ == stops) StopOutput();
        DownloadAborted = true;
        return LoadResult::Cancelled;
    };
    // A report the line lost before the load's came may be the load's own; a test set switched
    // off and on has lost what it loaded: the load does not fit.
    FlagGuard awaiting(awaitingLoad_);
    loadReportLost_ = false;
    // A test set that says nothing at all meanwhile is gone, not spoiled by the line.
    const uint64_t replies = replyCount_;
    if (!AwaitAnswer(
            [&] { return lastLoaded_.has_value() || loadReportLost_ || loadGone_ || cancelled(); }))
        return PortUnusable || replyCount_ == replies || SilentSince(streamSilences_)
                   ? LoadResult::Silent
                   : LoadResult::NotLoaded;
    if (cancelled()) return cancel();
    if (!lastLoaded_ || loadGone_) return LoadResult::NotLoaded;
    const TStreamLoadedReply& loaded = *lastLoaded_;
    if (loaded.Command != command || loaded.Size != stream.size() ||
        loaded.Check != ReplyChecksum(stream.data(), stream.size()))
        return LoadResult::NotLoaded;
    if (command != CmdWaveform) return LoadResult::Loaded;
    // A waveform that plays over and over is launched once the test set has its own samples,
    // and plays once it said it began: a launch that noise after the stream swallowed never
    // does.
    const uint64_t starts = regimeStarts_;
    loadReportLost_ = false;
    try {
        SendByte(CmdLaunchPlayback);
    } catch (const SerialPortError&) {
        return LoadResult::NotLoaded;
    }
    const uint64_t before = replyCount_;
    // A run reset says the test set held nothing to launch; a report lost before the regime's
    // start came may be that start.
    if (!AwaitAnswer([&] {
            return regimeStarts_ != starts || !startUnreported_ || loadReportLost_ || loadGone_ ||
                   cancelled();
        }))
        return PortUnusable || replyCount_ == before || SilentSince(streamSilences_)
                   ? LoadResult::Silent
                   : LoadResult::NotLoaded;
    if (cancelled()) return cancel();
    return regimeStarts_ != starts && !loadGone_ ? LoadResult::Loaded : LoadResult::NotLoaded;
}

bool TDataModuleCom::AwaitAnswer(const std::function<bool()>& come) {
    // The bytes still queued at the port and on the line go first: while a status shows the
    // test set still receiving the stream, its end has not reached it yet. What it reports of
    // what it took comes before its answer to a state request sent after: once the time an
    // answer takes on the line as known has passed, it is asked, and its answer tells that
    // nothing more comes, however slow the line.
    int64_t since = loop_->NowMs(), askedMs = 0;
    uint64_t mark = 0;
    bool asked = false;
    while (!come()) {
        if (PortUnusable || SilentSince(streamSilences_)) return false;
        if (asked && requests_.AnsweredPast(mark)) return come();
        since = std::max(since, receivingSeenMs_);
        if (dComPort.OutBuffUsed() > 0) since = loop_->NowMs();
        const int64_t now = loop_->NowMs();
        if (asked && now - since >= AnswerLimitMs + TStateRequests::kQuietMs) return false;
        if (now - std::max(since, askedMs) >= AnswerLimitMs + LineLoopMs()) {
            try {
                if (!asked) mark = requests_.Mark();
                const int count = asked ? requests_.Batch() : 2;
                for (int i = 0; i < count; ++i) SendByte(CmdStateRequest);
            } catch (const SerialPortError&) {
                return false;
            }
            asked = true;
            askedMs = now;
        }
        loop_->Delay(10);
    }
    return true;
}

void TDataModuleCom::SendACOutput(const Bytes& data, bool live) {
    const double value = NextStepValue;
    NextStepValue = std::numeric_limits<double>::quiet_NaN();
    if (data.size() != ACOutputBlockSize) return;
    if (!settings_.LetsStart()) {
        Withhold(CmdACOutput, data, live, value);
        return;
    }
    try {
        SendByte(CmdACOutput);
        SendBytes(data);
    } catch (const SerialPortError&) {
        Disconnect();
        return;
    }
    NoteOutputSent(CmdACOutput, data, live, value);
    if (!live) StartNewOutput();
    RecordACStep(data);
    OutputStepsAC.back().RunValue = value;
    lastOutput_.Outputs = OutputStepsAC.back().Outputs;
    AwaitReport(0, OutputCheck(data));
    NoteCreditOutput(0, live);
}

void TDataModuleCom::SendDCOutput(const Bytes& data, bool live) {
    const double value = NextStepValue;
    NextStepValue = std::numeric_limits<double>::quiet_NaN();
    if (data.size() != SampleSize) return;
    if (!settings_.LetsStart()) {
        Withhold(CmdDCStep, data, live, value);
        return;
    }
    const Bytes block = DCOutputBlock(data, live);
    try {
        SendByte(CmdDCStep);
        SendBytes(block);
    } catch (const SerialPortError&) {
        Disconnect();
        return;
    }
    NoteOutputSent(CmdDCStep, data, live, value);
    if (!live) StartNewOutput();
    RecordDCStep(data);
    OutputStepsDC.back().RunValue = value;
    AwaitReport(1, OutputCheck(block));
    NoteCreditOutput(1, live);
}

void TDataModuleCom::Withhold(uint8_t command, const Bytes& data, bool live, double value) {
    // Sent again as it is (ResendLastOutput) once the run asked the test set.
    lastOutput_ = {command, data, live, value};
    lastOutputTaken_ = false;
    ++untaken_;
    ++untakenUnasked_;
    if (credit_.UnderWay()) ++credit_.Untaken;
}

void TDataModuleCom::NoteOutputSent(uint8_t command, const Bytes& data, bool live, double value) {
    // The wait for a report starts with the first output that has none coming.
    if (!AnyOutputAwaited()) outputWaitSinceMs_ = loop_->NowMs();
    lastOutput_ = {command, data, live, value};
    // The outputs it puts on may stay on if its stop never takes.
    if (command == CmdACOutput) {
        const TACOutputBlock block = DecodeACOutputBlock(CurrentOutputScaling(), data.data());
        for (int k = 0; k < 6; ++k)
            if (block.Phasors.Magnitude[k] > 0) stops_.OutputsOn(static_cast<uint8_t>(1u << k));
    } else {
        const auto values = UnpackSample(CurrentOutputScaling(), data.data());
        for (int k = 0; k < 6; ++k)
            if (values[k] != 0) stops_.OutputsOn(static_cast<uint8_t>(1u << k));
    }
    ownStopMs_ = -1;
    stoppedSinceOutput_ = false;
    lastOutputTaken_ = false;
    ++outputsSent_;
}

void TDataModuleCom::AwaitReport(int list, uint16_t check) {
    const size_t size = list == 0 ? OutputStepsAC.size() : OutputStepsDC.size();
    awaited_.Add(list, {outputsSent_, check, loop_->NowMs(), stepGeneration_, size - 1});
}

void TDataModuleCom::LoseAwaited(int list, const AwaitedOutput& out) {
    ++untaken_;
    // An output sent before the point under way began is the point before's.
    if (!credit_.UnderWay() || out.SentMs >= credit_.SentMs()) {
        ++untakenUnasked_;
        ++credit_.Untaken;
    }
    if (out.Generation != stepGeneration_) return;
    const auto lose = [&](auto& steps) {
        if (out.Index < steps.size() && steps[out.Index].StartTime == kStepStartAwaited)
            steps[out.Index].StartTime = kStepStartLost;
    };
    if (list == 0)
        lose(OutputStepsAC);
    else
        lose(OutputStepsDC);
}

void TDataModuleCom::SetOutputKind(int kind) {
    OutputKind = kind;
    ownStopMs_ = kind == 0 ? loop_->NowMs() : -1;
}

void TDataModuleCom::TakeReportedOutputKind(int kind) {
    // An AC or DC output the test set reported before it took the program's stop: its report
    // comes late, and a live change sent on its word would switch on an idle test set.
    if ((kind == 1 || kind == 2) && ownStopMs_ >= 0 &&
        loop_->NowMs() - ownStopMs_ <= LineLoopMs() + kOwnStatusMs)
        return;
    OutputKind = kind;
}

bool TDataModuleCom::AnyOutputAwaited() const {
    // Reports fill the steps in order: the last one waits whenever any does.
    const auto awaited = [](const auto& steps) {
        return !steps.empty() && steps.back().StartTime == kStepStartAwaited;
    };
    return awaited(OutputStepsAC) || awaited(OutputStepsDC);
}

bool TDataModuleCom::OutputReportOverdue(int ms) const {
    if (untakenUnasked_ > 0 || reportsLostUnasked_ > 0 || bringBack_.OffCourse()) return true;
    return AnyOutputAwaited() && loop_->NowMs() - outputWaitSinceMs_ >= ms + LineLoopMs();
}

bool TDataModuleCom::DropUntakenOutputs() {
    const auto drop = [](auto& steps) {
        bool any = false;
        while (!steps.empty() && steps.back().StartTime == kStepStartAwaited) {
            steps.pop_back();
            any = true;
        }
        return any;
    };
    // Outputs found never taken since the last call, and a test set stopped to bring it back,
    // leave the point to go again.
    bool lost = untakenFound_ || untakenUnasked_ > 0 || restartOwed_ || reportsLostFound_ ||
                reportsLostUnasked_ > 0;
    untakenFound_ = false;
    reportsLostFound_ = false;
    reportsLostUnasked_ = 0;
    // Outputs a new output dropped from the lists before their reports came, and whose
    // reports have not come by now, never reached the test set either.
    if (RetireAwaited(true) > 0) lost = true;
    untakenUnasked_ = 0;
    restartOwed_ = false;
    drop(OutputStepsAC);
    drop(OutputStepsDC);
    return lost;
}

void TDataModuleCom::ResendLastOutput() {
    if (lastOutputTaken_ && !stoppedSinceOutput_) return;
    const SentOutput out = lastOutput_;
    NextStepValue = out.Value;
    if (out.Command == CmdACOutput) {
        if (out.Live && stoppedSinceOutput_) {
            // The test set stopped: the change's phase steps would be taken for angles. The
            // output goes anew with the values it had.
            TOutputPhasors p;
            for (size_t k = 0; k < 6; ++k) {
                const TOutputStateAC& o = out.Outputs[k];
                p.Magnitude[k] = o.Magnitude;
                p.Angle[k] = o.Angle;
                p.Frequency[k] = o.Frequency;
            }
            const TACOutputBlock sent =
                DecodeACOutputBlock(CurrentOutputScaling(), out.Data.data());
            Bytes block;
            PackVectorOutput(CurrentOutputScaling(), sent.PerPhaseFrequency, 0, p, {}, block);
            SendACOutput(block, false);
            return;
        }
        SendACOutput(out.Data, out.Live);
    } else if (out.Command == CmdDCStep) {
        SendDCOutput(out.Data, out.Live && !stoppedSinceOutput_);
    }
}

void TDataModuleCom::StartNewOutput() {
    ClearOutputSteps();
    // A stop by the device belongs to the regime before, even while the test set's report of
    // the new one is still on its way.
    DeviceStopped = false;
}

void TDataModuleCom::ClearOutputSteps() {
    // The outputs still awaited stay awaited (their reports are on the way) without a step.
    OutputStepsAC.clear();
    OutputStepsDC.clear();
    ++stepGeneration_;
}

void TDataModuleCom::AbandonAwaitedSteps(bool untaken) {
    startUnreported_ = false;
    for (auto& s : OutputStepsAC)
        if (s.StartTime == kStepStartAwaited) s.StartTime = kStepStartLost;
    for (auto& s : OutputStepsDC)
        if (s.StartTime == kStepStartAwaited) s.StartTime = kStepStartLost;
    RetireAwaited(untaken);
}

size_t TDataModuleCom::RetireAwaited(bool untaken) {
    const std::vector<AwaitedOutput> retired = awaited_.Retire();
    if (untaken)
        for (const AwaitedOutput& out : retired) {
            ++untaken_;
            if (out.SentMs >= credit_.SentMs()) ++credit_.Untaken;
        }
    return retired.size();
}

void TDataModuleCom::RecordACStep(const Bytes& data) {
    const TACOutputBlock block = DecodeACOutputBlock(CurrentOutputScaling(), data.data());
    TOutputStepAC step;
    for (int k = 0; k < 6; ++k) {
        double angle = block.Phasors.Angle[k];
        // A change carries phase steps: the angle is the previous step's turned by it.
        if (block.Live && !OutputStepsAC.empty())
            angle = NormalizeAngle180(OutputStepsAC.back().Outputs[k].Angle + angle);
        step.Outputs[k] = {block.Phasors.Frequency[k], block.Phasors.Magnitude[k], angle};
    }
    OutputStepsAC.push_back(step);
}

void TDataModuleCom::RecordDCStep(const Bytes& sample) {
    TOutputStepDC step;
    step.Values = UnpackSample(CurrentOutputScaling(), sample.data());
    OutputStepsDC.push_back(step);
}

void TDataModuleCom::FillStepStart(int kind, double time, uint16_t check) {
    const int list = kind == 1 ? 0 : 1;
    // The report names its output by its check. Reports come in order: the outputs sent
    // before it that are still awaited never reached the test set whole.
    const TAwaitedOutputs::Match m = awaited_.Take(list, check, loop_->NowMs());
    if (m.What == TAwaitedOutputs::Match::Kind::Stray) {
        // Neither an output awaited nor the late report of one whose wait ended: the line
        // garbled an output, or noise made one.
        bringBack_.NoteOffCourse();
        return;
    }
    if (m.What == TAwaitedOutputs::Match::Kind::Late) return;
    // A report of an output came: the next one awaited waits from here.
    outputWaitSinceMs_ = loop_->NowMs();
    for (const AwaitedOutput& passed : m.PassedOver) LoseAwaited(list, passed);
    const AwaitedOutput& match = m.Output;
    if (match.Number == outputsSent_) lastOutputTaken_ = true;
    // An output sent after a stop that the test set has not answered, applied as a change of
    // the run it had (no regime start before it): the stop never reached it.
    if (stopsUnanswered_ > 0 && match.Number > outputsBeforeStop_) startWithoutStop_ = true;
    // An output a new output dropped from the list starts none of the new steps.
    if (match.Generation != stepGeneration_) return;
    const auto fill = [&](auto& steps) {
        if (match.Index >= steps.size() || steps[match.Index].StartTime != kStepStartAwaited)
            return;
        steps[match.Index].StartTime = time;
        credit_.OutputApplied(list, match.Index, stepGeneration_, loop_->NowMs(), lastInputs_,
                              startWithoutStop_);
    };
    if (list == 0)
        fill(OutputStepsAC);
    else
        fill(OutputStepsDC);
}

void TDataModuleCom::ArmWatchdog() {
    TimerControlConnectInActiveRegim.SetEnabled(false);
    TimerControlConnectInActiveRegim.SetEnabled(true);
}

// ---- the reply side ----

void TDataModuleCom::OnPortData(const uint8_t* data, size_t size) {
    const size_t whole = reader_.GoodFrames();
    if (size > 0) silence_.Heard(loop_->NowMs());
    reader_.Feed(data, size);
    // A whole reply shows that the test set answers, also while a hook holds the replies back
    // (a box open over the reply that raised it): the link does not read as lost meanwhile.
    if (reader_.GoodFrames() != whole) NoteAnswer();
    bytesSinceCheck_ = true;
    if (reader_.HasPartialFrame()) replyTimeout_.SetEnabled(true);
    DispatchReplies();
}

void TDataModuleCom::OnPortFailure() {
    Disconnect();
}

void TDataModuleCom::DispatchReplies() {
    TTestSetReply reply;
    if (dispatching_) {
        // A window's hook runs further up: it may show a box (modal: the loop runs under it) or
        // wait. The link's own rules take each report now, as when no box stands; the windows
        // hear of it once that hook has returned, in order, and no hook runs within another.
        while (reader_.Next(reply))
            if (const uint8_t news = Rule(reply)) {
                // A box that stands for ever holds no more than the reader does.
                if (held_.size() >= kMostHeldReplies) held_.pop_front();
                held_.push_back({reply, news});
            }
        return;
    }
    FlagGuard busy(dispatching_);
    for (;;) {
        if (!held_.empty()) {
            const HeldReply h = std::move(held_.front());
            held_.pop_front();
            Deliver(h.Reply, h.News);
            continue;
        }
        if (!reader_.Next(reply)) return;
        if (const uint8_t news = Rule(reply)) Deliver(reply, news);
    }
}

void TDataModuleCom::NoteAnswer() {
    AliveFlag = 1;
    if (Connected) return;
    // The test set is back: the switch and the status bar say so now, not a poll tick later.
    Connected = true;
    MissedPolls = 0;
    if (!ConfigurationReceived) TimerGetConfig.SetEnabled(true);
    if (OnLinkState) OnLinkState();
}

uint8_t TDataModuleCom::Rule(const TTestSetReply& reply) {
    NoteAnswer();
    boxes_.Heard();
    ++replyCount_;
    lastReplyMs_ = loop_->NowMs();
    if (stopOwed_ && !Downloading && !streaming_) {
        stopOwed_ = false;
        StopSent = true;
        try {
            SendByte(CmdStop);
        } catch (const SerialPortError&) {
        }
    }
    if (RegimeActive) ArmWatchdog();
    // A gap before an event report's number: the line lost the ones between.
    if (const int number = EventNumber(reply); number >= 0)
        NoteReportsLost(counts_.Event(static_cast<uint8_t>(number)));
    return std::visit([this](const auto& r) { return Rule(r); }, reply);
}

void TDataModuleCom::Deliver(const TTestSetReply& reply, uint8_t news) {
    std::visit(
        [this, news](const auto& r) {
            if constexpr (std::is_same_v<std::decay_t<decltype(r)>, TStatusReply>)
                On(r, news);
            else
                On(r);
        },
        reply);
}

void TDataModuleCom::NoteReportsLost(int count) {
    if (count <= 0) return;
    reportsLost_ += static_cast<uint64_t>(count);
    // A download waiting for its load: the report lost may be the load's (or its regime's
    // start), and the download takes it as a load that does not fit.
    if (awaitingLoad_) {
        loadReportLost_ = true;
        return;
    }
    // Between points nothing is judged on what they told; the statuses tell the contacts.
    if (!credit_.UnderWay()) return;
    // A contact change, a regime's start or end, a step time or run time of the point that
    // never came: the point is told nothing true. The test set stops at once (a ramp goes no
    // further), and the point goes again from that stop as after a bring-back (the run asks
    // the test set at once, DropUntakenOutputs); a second time the box says the line spoils.
    credit_.ReportsLost += count;
    reportsLostUnasked_ += count;
    noiseMet_ = true;
    StopForPointAgain();
}

void TDataModuleCom::StopForPointAgain() {
    if (restartOwed_ || streaming_) return;
    if (!SendStopCommand()) return;
    restartOwed_ = true;
    stoppedSinceOutput_ = true;
    SetOutputKind(0);
}

void TDataModuleCom::TestSetRestarted() {
    // Whatever it ran or took is gone; its counts begin again, and the stream it shows while
    // the program's download runs is that download's.
    streams_.TestSetRestarted(streaming_ && !bringBack_.Active());
    stops_.TestSetRestarted();
    // A launch it took before never starts.
    startUnreported_ = false;
    const TTestSetRestart::Cut cut = settings_.Restarted({awaitingLoad_, credit_.UnderWay()});
    if (cut == TTestSetRestart::Cut::Load) loadGone_ = true;  // the download goes again
    if (cut == TTestSetRestart::Cut::Point) {
        // Never judged on the fresh test set, which knows nothing of it: it goes again from a
        // stop (its configuration before it) as after a report the line lost, and a second
        // time the run ends with its one box, which says so.
        credit_.Restarted = restartMet_ = true;
        ++reportsLostUnasked_;
        StopForPointAgain();
    }
    // Between points the settings go at once, and the test set's statuses prove them taken.
}

uint8_t TDataModuleCom::Rule(const TStatusReply& r) {
    lastStatusFlags_ = r.Flags;
    lastStatusMs_ = loop_->NowMs();
    if (r.Flags & StatusReceiving) receivingSeenMs_ = loop_->NowMs();
    const TReportCount::StatusCounts counts = counts_.Status(r);
    requests_.OnStatus(r.Asked, counts.Restarted, loop_->NowMs());
    // The answer to a request sent after the configuration request came without the
    // configuration: one or the other was lost on the line, and it is asked again.
    if (configAsked_ && !ConfigurationReceived && requests_.AnsweredPast(configMark_)) {
        configAsked_ = false;
        TimerGetConfig.SetEnabled(true);
    }
    if (counts.Restarted)
        TestSetRestarted();
    else
        NoteReportsLost(counts.Lost);
    // What it holds of the settings the program sent it.
    settings_.OnStatus(r);
    if (streams_.Stray(r.Streams, (r.Flags & StatusReceiving) != 0,
                       streaming_ && !bringBack_.Active()))
        bringBack_.NoteOffCourse();
    else
        bringBack_.NoteNoStrayStream();
    const bool stopAwaited = stops_.Pending();
    const TStopConfirmation::Stop stop =
        stops_.OnStatus(r, loop_->NowMs(), requests_.Answered(), streaming_ || bringBack_.Active(),
                        AnyOutputAwaited() || startUnreported_);
    if (stopAwaited && !stops_.Pending()) {
        // Seen idle after the stop: no stop sent before is unanswered, though no end of a
        // regime came (a test set switched off and on again with its regime running ends it
        // without a word), and the next run it begins is no run begun without its stop.
        stopsUnanswered_ = 0;
        reportedRunning_ = false;
    }
    switch (stop) {
        case TStopConfirmation::Stop::None:
            break;
        case TStopConfirmation::Stop::Stray:
            StopStrayRegime();
            break;
        case TStopConfirmation::Stop::Again:
            // A test set said not stopped runs on: the stop goes again as the line lets it.
            SendStopCommand();
            break;
    }
    if (stops_.BoxDue() != TStopConfirmation::Box::None) boxes_.StopBoxDue();
    TakeReportedOutputKind(r.OutputKind);
    MultimeterMode = (r.Flags & StatusMultimeter) != 0;
    GpsStartPending = (r.Flags & StatusGpsStartPending) != 0;
    // The lamps hear of the states when they changed, and after a state request.
    const bool requested = std::exchange(stateRequested_, false);
    uint8_t news = 0;
    if (requested || r.Inputs != lastInputs_) news |= kNewsInputs;
    if (requested || r.Outputs != lastOutputs_) news |= kNewsOutputs;
    lastInputs_ = r.Inputs;
    lastOutputs_ = r.Outputs;
    return news;
}

void TDataModuleCom::On(const TStatusReply& r, uint8_t news) {
    if ((news & kNewsInputs) && OnBinaryInputState) OnBinaryInputState(r.Inputs);
    if ((news & kNewsOutputs) && OnBinaryOutputState) OnBinaryOutputState(r.Outputs);
}

uint8_t TDataModuleCom::Rule(const TRegimeStartReply&) {
    startUnreported_ = false;
    ++regimeStarts_;
    NoteRunStarted();
    NoteCreditStart(0, false);
    return kNews;
}

void TDataModuleCom::On(const TRegimeStartReply&) {
    // A new run: what the last one reported goes.
    StepTimes = {};
    StepTimeCount = 0;
    StoppedStep = 0;
    CompletedPasses = 0;
    DeviceStopped = false;
    DeviceRunning = true;
    GpsStartPending = false;
    if (OnRegimeStart) OnRegimeStart();
}

uint8_t TDataModuleCom::Rule(const TRegimeEndReply&) {
    reportedRunning_ = false;
    stopsUnanswered_ = 0;
    return kNews;
}

void TDataModuleCom::On(const TRegimeEndReply& r) {
    RunEndTime = Seconds(r.EndTime);
    StoppedStep = r.StoppedStep;
    CompletedPasses = r.CompletedPasses;
    DeviceStopped =
        r.Reason == RegimeEndReason::BinaryInput || r.Reason == RegimeEndReason::AnalogInput;
    DeviceRunning = false;
    RunLaunched = false;
    // A stop the program sent itself is no news to the window.
    if (r.Reason == RegimeEndReason::StopCommand) return;
    RegimeActive = false;
    TimerControlConnectInActiveRegim.SetEnabled(false);
    if (OnRegimeEnd) OnRegimeEnd();
}

uint8_t TDataModuleCom::Rule(const TRunResetReply&) {
    startUnreported_ = false;  // the launch found nothing to start
    return kNews;
}

void TDataModuleCom::On(const TRunResetReply&) {
    if (OnRunReset) OnRunReset();
}

void TDataModuleCom::On(const TRunTimeReply& r) {
    if (OnRunTime) OnRunTime(Seconds(r.Time));
}

uint8_t TDataModuleCom::Rule(const TInputStateReply& r) {
    lastInputs_ = r.Inputs;
    return kNews;
}

void TDataModuleCom::On(const TInputStateReply& r) {
    if (OnBinaryInputState) OnBinaryInputState(r.Inputs);
}

uint8_t TDataModuleCom::Rule(const TInputEventsReply& r) {
    lastInputs_ = r.Inputs;
    return kNews;
}

void TDataModuleCom::On(const TInputEventsReply& r) {
    BinaryInputEvents.clear();
    for (int i = 0; i < 8; ++i)
        if (r.Changed & (1 << i)) BinaryInputEvents.push_back({i, (r.Inputs >> i) & 1});
    BinaryInputEventTime = Seconds(r.Time);
    if (OnBinaryInputEvents) OnBinaryInputEvents();
}

uint8_t TDataModuleCom::Rule(const TOutputStateReply& r) {
    lastOutputs_ = r.Outputs;
    return kNews;
}

void TDataModuleCom::On(const TOutputStateReply& r) {
    if (OnBinaryOutputState) OnBinaryOutputState(r.Outputs);
}

uint8_t TDataModuleCom::Rule(const TStepTimeReply& r) {
    NoteCreditStart(Seconds(r.Time), true);
    return kNews;
}

void TDataModuleCom::On(const TStepTimeReply& r) {
    if (StepTimeCount >= 100) return;
    ++StepTimeCount;
    StepTimes[StepTimeCount] = {r.Step, Seconds(r.Time)};
}

uint8_t TDataModuleCom::Rule(const TOutputAppliedReply& r) {
    NoteReportsLost(counts_.EventsSoFar(r.Events));
    reportedRunning_ = true;
    FillStepStart(r.Kind, Seconds(r.Time), r.Check);
    EndCommandBusy = false;
    return 0;
}

void TDataModuleCom::On(const TAnalogValueReply& r) {
    ShowAnalogInputText(r.Input, r.Quantity == 5 ? 100 : r.Quantity, AnalogValueText(r));
}

uint8_t TDataModuleCom::Rule(const TMultimeterReply&) {
    MultimeterMode = true;
    return kNews;
}

void TDataModuleCom::On(const TMultimeterReply& r) {
    ShowMultimeterText(MultimeterText(r));
}

void TDataModuleCom::On(const TAngleReply& r) {
    ShowAngleText(r.Input, r.Other - 1, AngleText(r));
}

void TDataModuleCom::On(const TDeviceInfoReply& r) {
    DeviceInfo = r.Text;
    if (OnDeviceInfo) OnDeviceInfo(r.Text);
}

uint8_t TDataModuleCom::Rule(const TConfigurationReply& r) {
    ConfigurationReceived = true;
    configAsked_ = false;
    DeviceConfig = DeviceConfigurationOf(r);
    AnalogInputCount = DeviceConfig.AnalogInputCount;
    AnalogFunctionsAvailable = DeviceConfig.AnalogFunctionsAvailable;
    return kNews;
}

void TDataModuleCom::On(const TConfigurationReply&) {
    if (OnConfiguration) OnConfiguration();
}

uint8_t TDataModuleCom::Rule(const TStreamLoadedReply& r) {
    lastLoaded_ = r;
    return 0;
}
