#pragma once
// An emulated test set on a pseudo-terminal: it speaks the command protocol, answers with the
// framed reports, holds the six outputs (AC phasors, DC values, waveform playback at the
// sample period, composite programs), the binary outputs and the analog inputs, and carries a
// programmable device under test whose contacts drive the binary inputs.
//
// It runs on an event loop: on virtual time in tests (the link and the emulator share one
// VirtualEventLoop), on real time in the stand-alone program. The device keeps its own time
// (DeviceMs): it lives through every millisecond of the loop's time in order, its outputs, the
// device under test and the models stepped with it (AddModel) alike, however late the loop
// comes to it on a loaded machine; every time it reports is that device time.

#include <array>
#include <complex>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ByteStream.h"
#include "platform/EventLoop.h"
#include "tests/emulators/testset/CommandParser.h"
#include "tests/emulators/testset/DeviceUnderTest.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/link/TestSetPacking.h"
#include "testsys/shell/link/TestSetReplies.h"

namespace testset {

/// The settings a test set holds, as its statuses show them: per item with a register (0 binary
/// inputs, 1 binary outputs, 2 analog inputs, 3 analog step lists, 4 GPS start time), the
/// command it keeps of each kind, by the kind's number.
using KeptSettings = std::array<std::map<uint32_t, Bytes>, 5>;
/// Files a command as the test set keeps it, by its own account of the settings (the protocol's
/// list of items and kinds, apart from the program's): the last command of its kind in its item.
/// A command that is no setting, or a binary-output block whose separators are not where they
/// belong, changes nothing.
void KeepSetting(KeptSettings& settings, const Command& c);
/// What its statuses carry of them: the items it holds something of (bit g), and per item the
/// CRC-32 of the commands it keeps, one after another in the order of their kinds (0 for none).
struct SettingsRegisters {
    uint8_t Holds = 0;
    std::array<uint32_t, 5> Kept{};
    friend bool operator==(const SettingsRegisters&, const SettingsRegisters&) = default;
};
SettingsRegisters RegistersOf(const KeptSettings& settings);
/// The settings a test set holds after taking the bytes (whole commands, as the line brings them).
void KeepSettings(KeptSettings& settings, const Bytes& bytes);

/// A command as the emulator received it, with the time it was complete (ms of the loop), and
/// whether a regime or an output ran when it took it.
struct LoggedCommand {
    int64_t TimeMs = 0;
    Command Cmd;
    bool Running = false;
};

/// The binary-output configuration as last received.
struct BinaryOutputConfig {
    uint8_t StartMask = 0;
    std::array<uint8_t, 8> Table{};  ///< byte j: outputs controlled by input j+1
    uint8_t TimeMask = 0;
    uint8_t PulseMask = 0;
    std::array<int32_t, 8> SwitchTicks{};  ///< sample periods from the launch
    std::array<int32_t, 8> PulseEndTicks{};
};

class Emulator {
public:
    explicit Emulator(EventLoop* loop = nullptr);
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    /// Opens a new pseudo-terminal and serves its master side; returns the slave's path, the
    /// device the program opens. Throws std::runtime_error.
    std::string OpenPty();
    /// Closes the line, as if the test set were switched off or its cable pulled. The device
    /// stays gone until the next OpenPty: no other program's new terminal takes its name.
    void Vanish();
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& SlavePath() const { return path_; }
    /// Stops the line towards the test set outright, as flow control does: the program's port
    /// can write nothing more until the line resumes (what it wrote before still arrives).
    /// The test set sends nothing while it holds the line.
    void StallLine(bool on);
    bool LineStalled() const { return stalled_; }

    // ---- behaviour ----
    double LineRate = 0;    ///< bytes/s taken from the line; 0 as fast as they come
    bool Paused = false;    ///< takes nothing from the line (its input stalls)
    bool Mute = false;      ///< sends nothing
    int HeartbeatMs = 500;  ///< a status report when nothing else was sent for this long
    /// Holds every report back this long before writing it to the line, in order, as a slow
    /// line or a program that reads late would deliver it; the times inside the reports stay
    /// those of the test set. 0 writes each report at once.
    int ReplyDelayMs = 0;
    /// Chatter of every contact, as of an electromechanical relay: after each change of a
    /// binary input the contact changes back and forth this many more times, ContactBounceMs
    /// apart (two: back after 60 ms, again after 120 ms). 0 changes it once.
    int ContactBounces = 0;
    int ContactBounceMs = 60;
    TConfigurationReply Configuration{6,
                                      ConfigAnalogFunctions | ConfigNetworkSyncAvailable |
                                          ConfigGpsAvailable | ConfigAuxSupplyAvailable |
                                          ConfigOutputMask,
                                      220};
    std::string DeviceInfoText = "Испытательная установка (эмулятор), версия 1.0";
    TOutputScaling Scaling;  ///< the converters: ideal, neutral coefficients
    DeviceUnderTest Device;

    // ---- faults of the line towards it ----
    /// The line loses the next `count` commands with this code whole: the test set never sees
    /// them (nor logs them).
    void LoseCommands(uint8_t code, int count = 1) {
        loseCode_ = code;
        loseCount_ = count;
    }
    /// The line garbles the code byte of the next command with this code: the test set skips
    /// it as a byte no command starts with and takes the command's data bytes for commands of
    /// their own.
    void GarbleCommand(uint8_t code) { parser_.GarbleNextCode = code; }

    // ---- faults of the line back from it ----
    /// The line loses the next `count` reports of this type on their way to the program: the
    /// test set sent them (and counts them), the program never gets them.
    void LoseReports(ReplyType type, int count = 1) {
        loseReport_ = type;
        loseReports_ = count;
    }
    /// Loop time it last sent a report (a muted or stalled test set sends none).
    int64_t LastSentMs() const { return lastSentMs_; }
    /// Reports the line lost so far.
    size_t RepliesLost() const { return repliesLost_; }

    /// The line flips a bit of one byte in the middle of each of the next `count` download
    /// streams (05, 06, 07) on its way to the test set, keeping the stream's length: the test
    /// set loads it and reports its size, and only the check tells.
    void SpoilStreams(int count = 1) { spoilStreams_ = count; }

    // ---- its own doing ----
    /// The next `count` launches (F3, F4) find the loaded regime dropped (its own stop key
    /// pressed just before): each is answered with a run reset, and nothing runs.
    void ResetLaunches(int count = 1) { resetLaunches_ = count; }

    // ---- its power ----
    /// Switched off and on again at once, the line kept: nothing runs or is loaded, the
    /// outputs are off, the settings it was sent are gone (binary inputs and outputs, the
    /// analog inputs' functions and angles, the sound, the mains synchronisation, the GPS start
    /// time, the password), its counts (streams, event reports, stops) and its registers of
    /// the settings begin again, and it draws another mark of its start. Its first report is its
    /// status, sent at once.
    void Restart();
    /// The counts a test set long switched on has: streams begun, event reports sent, stops
    /// taken (modulo 256).
    void SetCounts(uint8_t streams, uint8_t events, uint8_t stops);
    /// The mark of its start its statuses carry.
    uint16_t StartMark() const { return startMark_; }

    // ---- what it received ----
    const Bytes& Received() const { return received_; }
    /// Loop time (ms) at which the received byte with this index arrived.
    int64_t ArrivalTime(size_t index) const;
    void ClearReceived() {
        received_.clear();
        arrivals_.clear();
    }
    /// Keeps every received byte and command for Received and Log (off for long runs).
    bool KeepReceived = true;
    const std::vector<LoggedCommand>& Log() const { return log_; }
    void ClearLog() { log_.clear(); }
    /// Codes of the logged commands, in order.
    std::vector<uint8_t> Codes() const;
    /// Its own times (ms) at which it took the logged commands with this code, in order.
    std::vector<int64_t> TakenAt(uint8_t code) const;

    // ---- its own time ----
    /// The device's time, ms on its loop's scale: the last millisecond it has lived through.
    int64_t DeviceMs() const { return deviceMs_; }
    /// A model of a device wired to the test set (a relay's protection) that the test set steps
    /// once every millisecond of its time, after the outputs took that moment's values and
    /// before it reads its binary inputs. Returns an id for RemoveModel.
    int AddModel(std::function<void()> step);
    void RemoveModel(int id);

    // ---- its state ----
    int OutputKind() const;
    /// Whether a download stream is being received.
    bool Receiving() const { return parser_.Receiving(); }
    bool Running() const { return running_; }
    bool Loaded() const { return loaded_; }
    bool MultimeterMode() const { return multimeter_; }
    /// Effective values of the six outputs now, V and A.
    std::array<double, 6> Effective() const { return effective_; }
    /// The AC outputs: magnitude (V, A), frequency (Hz), and the phase now (degrees).
    std::array<double, 6> ACMagnitude() const;
    std::array<double, 6> ACFrequency() const;
    std::array<double, 6> ACPhaseNow() const;
    const std::array<double, 6>& DCValues() const { return dc_; }
    /// Fundamental phasors of the six outputs now, for protection-device models: effective
    /// magnitude (V, A) and angle against one reference common to the six. AC outputs and
    /// steady AC steps of a composite regime give their set phasors; waveforms a one-period
    /// Fourier of their last samples at the fundamental `Frequency`; DC and idle outputs zero.
    std::array<std::complex<double>, 6> Phasors() const { return phasors_; }
    /// Phasors of the harmonic of order HarmonicOrder of the six outputs, taken with the
    /// fundamental's Fourier from waveforms (zero for AC, DC and idle outputs): what a
    /// harmonic-restraint relay measures.
    std::array<std::complex<double>, 6> HarmonicPhasors() const { return harmonics_; }
    int HarmonicOrder = 2;
    /// The fundamental of waveform outputs, Hz.
    double Frequency = 50;
    size_t WaveformSamples() const { return wave_.size(); }
    const std::vector<CompositeStep>& Program() const { return program_; }
    uint8_t BinaryOutputs() const { return outputs_; }
    const BinaryOutputConfig& OutputConfig() const { return outConfig_; }
    uint8_t StopMask() const { return stopMask_; }
    uint8_t StartMask() const { return startMask_; }
    bool SoundOn() const { return sound_; }
    bool NetworkSyncOn() const { return networkSync_; }
    const std::string& Password() const { return password_; }
    /// What its statuses carry of the settings it took since the program's session began (its
    /// configuration request, E2), or since it was switched on.
    SettingsRegisters Registers() const { return RegistersOf(settings_); }
    /// State requests (F2) taken since it was switched on (modulo 65536).
    uint16_t RequestsTaken() const { return asked_; }
    std::array<int, 3> GpsStartTime() const { return gps_; }  ///< h, m, s (UTC)
    /// The last relay output mask (-1 none). While an AC or DC output runs, a mask holds the
    /// outputs whose bit (1..6 = Ua..Ic) is 0 at zero until the next stop or new run.
    int RelayMask() const { return relayMask_; }
    size_t RepliesSent() const { return repliesSent_; }
    /// Stop commands taken, and event reports sent, since it was switched on (modulo 256).
    uint8_t StopsTaken() const { return stops_; }
    uint8_t EventsSent() const { return events_; }
    /// The download streams it loaded whole (reported with their size and check), in order.
    const std::vector<TStreamLoadedReply>& StreamsLoaded() const { return streamsLoaded_; }

    // ---- actions ----
    /// Sends bytes as they are (noise, cut frames).
    void SendRaw(const Bytes& bytes);
    void Send(const TTestSetReply& reply);

private:
    enum class Out { None, AC, DC, Wave, Composite };
    bool stalled_ = false;
    struct ACChannel {
        double magnitude = 0, frequency = 50;
        double phase = 0;  // degrees at refMs
        int64_t refMs = 0;
    };

    void OnReadable();
    void OnTick();
    /// Lives through the device's milliseconds up to `nowMs`, one after another.
    void AdvanceDevice(int64_t nowMs);
    /// One millisecond of the device: outputs, models, the device under test, binary inputs
    /// and outputs, each change reported with this moment's time.
    void StepDevice();
    /// The binary inputs as the contacts give them: the device's states with their chatter.
    uint8_t Chatter(uint8_t settled);
    void ReadFromLine(size_t maxBytes);
    /// Executes the commands the parser has complete (those the line loses excepted).
    void TakeCommands(int64_t nowMs);
    void Execute(const Command& c);
    void StartAC(const TACOutputBlock& b);
    void ApplyACChange(const TACOutputBlock& b);
    void StartRun(Out what);
    void EndRun(RegimeEndReason reason);
    void UpdateOutputs(double t);
    void MaskOutputs();
    /// One-period Fourier of samples [from, to) of a sample source, into phasors_.
    template <class SampleAt>
    void FourierPhasors(size_t from, size_t to, SampleAt sampleAt);
    void UpdateComposite(double t);
    void LoadWaveform(const Command& c);
    void UpdateBinaryOutputs(double t, uint8_t inputs);
    void SetOutputs(uint8_t states);
    /// A status; `answer` when it answers a state request just taken.
    void SendStatus(bool answer = false);
    void SendMeasurements();
    double RunTime() const;
    uint32_t Counts(double seconds) const;
    double ChannelPhase(int k, int64_t nowMs) const;
    std::array<double, 6> SampleValues(const std::array<uint8_t, 12>& frame) const;
    void Watch(bool on);
    void WriteToLine(const Bytes& bytes);
    /// Writes the held reports whose time has come.
    void WriteHeldReplies();

    EventLoop* loop_;
    int fd_ = -1;
    int heldSlave_ = -1;  // keeps the terminal's number taken after a Vanish (see OpenPty)
    int watch_ = 0;
    std::string path_;
    Timer tick_;
    CommandParser parser_;
    Bytes received_;
    std::vector<std::pair<size_t, int64_t>> arrivals_;  // first index of a portion, its time
    std::vector<LoggedCommand> log_;
    double budget_ = 0;
    int64_t lastTickMs_ = 0;
    int64_t lastSentMs_ = 0;
    int64_t deviceMs_ = 0;
    uint8_t loseCode_ = 0;
    int loseCount_ = 0;
    ReplyType loseReport_ = ReplyType::Status;
    int loseReports_ = 0;
    size_t repliesLost_ = 0;
    uint8_t events_ = 0;  // event reports sent (their numbers)
    uint8_t stops_ = 0;   // stop commands taken
    uint16_t startMark_ = 0;
    int spoilStreams_ = 0;
    int resetLaunches_ = 0;
    std::vector<TStreamLoadedReply> streamsLoaded_;
    /// Reports what it loaded of a download stream: its bytes and their check.
    void ReportLoaded(uint8_t command, const uint8_t* data, size_t size);
    std::map<int, std::function<void()>> models_;
    int nextModel_ = 1;
    size_t repliesSent_ = 0;
    struct HeldReply {
        int64_t DueMs = 0;
        Bytes Frame;
    };
    std::deque<HeldReply> held_;  // reports waiting for ReplyDelayMs to pass

    // outputs
    Out output_ = Out::None;
    Out loadedOutput_ = Out::None;
    bool loaded_ = false;
    bool running_ = false;
    bool waveLoop_ = false;
    int64_t runStartMs_ = 0;
    std::array<ACChannel, 6> ac_{};
    std::array<double, 6> dc_{};
    std::vector<std::array<double, 6>> wave_;
    std::vector<std::array<double, 6>> waveSquares_;  // prefix sums of squares
    std::vector<CompositeStep> program_;
    size_t step_ = 0;
    double stepStart_ = 0;
    double contactAt_ = -1;
    uint8_t stepInputs_ = 0;
    std::array<double, 6> effective_{};
    std::array<std::complex<double>, 6> phasors_{};
    std::array<std::complex<double>, 6> harmonics_{};

    // binary inputs and outputs
    uint8_t inputs_ = 0;
    uint8_t settled_ = 0;                 // the device's contact states without chatter
    std::array<int64_t, 8> changedMs_{};  // device time of each contact's last change
    std::array<bool, 8> everChanged_{};
    uint8_t outputs_ = 0;
    BinaryOutputConfig outConfig_;
    uint8_t stopMask_ = 0, startMask_ = 0;

    // service state
    bool multimeter_ = false;
    bool sound_ = false;
    bool networkSync_ = false;
    std::string password_;
    std::array<int, 3> gps_{};
    // The settings it keeps, as its statuses show them: per item with a register, the last
    // command of each kind taken in the program's session.
    KeptSettings settings_{};
    uint16_t asked_ = 0;  // state requests taken
    int relayMask_ = -1;
    bool maskActive_ = false;  // the relay mask holds the outputs whose bit is 0 at zero
    std::array<std::array<bool, 5>, 6> functions_{};
    std::array<std::array<bool, 6>, 6> angles_{};
};

}  // namespace testset
