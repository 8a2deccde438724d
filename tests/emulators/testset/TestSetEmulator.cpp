/*
 * Plays a test set at the master end of a pseudo-terminal: bytes read from the line go through a
 * command parser, complete commands are executed, and replies are encoded and written back. The
 * readable callback and the timer both bring device time up to the loop's clock before they act on
 * commands, so a command takes effect at the moment it arrived. Device time moves in steps of 1
 * ms: each step computes the outputs, runs the added models, feeds the effective values to the
 * device, then lets its contacts stop, start or advance a run. OpenPty must come first, since
 * without a terminal replies are dropped.
 */
#include "tests/emulators/testset/TestSetEmulator.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

#include "graphlib/core/NumericUtils.h"
#include "platform/BytesInFlight.h"
#include "platform/CodePage.h"
#include "testsys/shell/link/TestSetCommands.h"

namespace testset {

namespace {

constexpr double kSqrt2 = 1.4142135623730951;
// A fixed window: effective values of waveforms are taken over this many samples whatever
// Frequency is, while FourierPhasors works out its own window from Frequency.
constexpr size_t kRmsWindow = 198;  // samples in one 50 Hz period

// Reads four bytes, lowest first, so 10 27 00 00 (hex) gives 10000. The caller must make sure that
// at + 3 is inside the block. Each byte is widened to unsigned before its shift, so a set top bit
// does not overflow a signed int.
int32_t GetI32(const Bytes& b, size_t at) {
    return static_cast<int32_t>(uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) |
                                (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24));
}

}  // namespace

// A null loop means the application's own. The timer is built from loop_, already resolved, so
// loop_ has to stay declared before tick_ in the class. The loop must outlive the emulator, as the
// destructor still takes its watch off it.
Emulator::Emulator(EventLoop* loop) : loop_(loop ? loop : &AppLoop()), tick_(1, {}, loop_) {
    tick_.OnTimer = [this] { OnTick(); };
    // Another at every start: a test set on the line that the program knew before it
    // restarted, or another program's emulator, never carries the mark of the one before.
    startMark_ = static_cast<uint16_t>(std::random_device{}());
}

// Both callbacks capture this, so the watch and the timer are stopped before the members go. The
// held slave survives a Vanish on purpose and is closed here at the latest.
Emulator::~Emulator() {
    Vanish();
    if (heldSlave_ >= 0) ::close(heldSlave_);
}

// Replaces any terminal open before and returns the path the program is to open. The device's own
// state is left alone: settings and loaded regimes are cleared by Restart, not here. If it throws,
// the emulator is left without a terminal.
std::string Emulator::OpenPty() {
    Vanish();
    // Non-blocking is essential: ReadFromLine reads until the line is empty and WriteToLine may
    // meet a full one, and either would otherwise hang the loop's thread.
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 || ::grantpt(fd) != 0 || ::unlockpt(fd) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("cannot open a pseudo-terminal");
    }
    char name[128] = {};
    if (::ptsname_r(fd, name, sizeof name) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot name the pseudo-terminal");
    }
    // Raw mode, because the frames are binary: a cooked terminal would echo replies back as
    // commands, translate line ends and act on control bytes.
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    // A slave of our own keeps the terminal's number taken after a Vanish: tests run in
    // parallel, and a terminal another process opens meanwhile must not appear under the
    // vanished device's name, or the link would find "the test set" there again.
    if (heldSlave_ >= 0) ::close(heldSlave_);
    // While this descriptor is open, the master also sees an empty line rather than a hang-up when
    // the program closes its own end.
    heldSlave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    fd_ = fd;
    path_ = name;
    NoteInputFlushed(fd_);
    // All three clocks start together, so the device does not live through the time it spent
    // without a terminal, the line rate earns nothing for it, and the first heartbeat is a full
    // interval away.
    lastTickMs_ = lastSentMs_ = deviceMs_ = loop_->NowMs();
    Watch(true);
    tick_.SetEnabled(true);
    return path_;
}

// Stops or releases the program's output, as if the line had jammed. What the device would send
// during the stall is dropped by Send, SendRaw and WriteToLine, not kept for later.
void Emulator::StallLine(bool on) {
    if (fd_ < 0 || on == stalled_) return;
    // Settings made on the master are the slave's: with XON/XOFF on there, a STOP from this
    // side stops the slave's output in the kernel, and switching XON/XOFF off starts it again.
    termios t{};
    ::tcgetattr(fd_, &t);
    if (on) {
        t.c_iflag |= IXON;
        ::tcsetattr(fd_, TCSANOW, &t);
        // The STOP crosses the line like any byte: packet mode tells when the slave stopped.
        int packet = 1;
        ::ioctl(fd_, TIOCPKT, &packet);
        ::tcflow(fd_, TCIOFF);
        // In packet mode a change of flow control shows up as priority data and is read as a
        // single status byte. The wait blocks the calling thread for up to five seconds; without
        // the event nothing is read, since a read could then take bytes meant for the parser.
        pollfd p{fd_, POLLPRI, 0};
        if (::poll(&p, 1, 5000) == 1 && (p.revents & POLLPRI)) {
            uint8_t status = 0;
            [[maybe_unused]] const ssize_t n = ::read(fd_, &status, 1);
        }
        // Packet mode must be off again before ReadFromLine runs, because it puts a status byte in
        // front of the data of each read.
        packet = 0;
        ::ioctl(fd_, TIOCPKT, &packet);
    } else {
        t.c_iflag &= ~IXON;
        ::tcsetattr(fd_, TCSANOW, &t);
    }
    stalled_ = on;
}

// Takes the terminal away as if the cable were pulled; calling it again does no harm. Replies
// still waiting in held_ are lost, while runs, settings and counters stay as they are.
void Emulator::Vanish() {
    stalled_ = false;
    held_.clear();
    // The watch comes off before the descriptor is closed: the system may hand the same number to
    // another file, and the loop would then be watching that.
    Watch(false);
    tick_.SetEnabled(false);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Safe to call in either state: watch_ is the loop's handle, with 0 for none, so a second call to
// switch on or off changes nothing.
void Emulator::Watch(bool on) {
    if (on && !watch_ && fd_ >= 0) watch_ = loop_->WatchReadable(fd_, [this] { OnReadable(); });
    if (!on && watch_) {
        loop_->Unwatch(watch_);
        watch_ = 0;
    }
}

// Gives the loop time at which the byte at this index of received_ was read, or -1 if no arrivals
// were kept. Each entry holds the index of a chunk's first byte, in rising order, so the chunk
// wanted is the one before the first that starts later. With chunks at 0 (time 100) and 10 (time
// 130), index 9 gives 100 and index 10 gives 130. An index past the end gets the last chunk's
// time.
int64_t Emulator::ArrivalTime(size_t index) const {
    auto it =
        std::upper_bound(arrivals_.begin(), arrivals_.end(), index,
                         [](size_t i, const std::pair<size_t, int64_t>& a) { return i < a.first; });
    return it == arrivals_.begin() ? -1 : std::prev(it)->second;
}

// Filled only while KeepReceived is on, in the order the commands were taken. Commands dropped on
// purpose in TakeCommands are not in it.
std::vector<uint8_t> Emulator::Codes() const {
    std::vector<uint8_t> codes;
    for (const auto& l : log_) codes.push_back(l.Cmd.Code);
    return codes;
}

// These are loop times at which the whole command came out of the parser, so for a long stream
// they can lie well after its first byte. Like Codes, it needs KeepReceived.
std::vector<int64_t> Emulator::TakenAt(uint8_t code) const {
    std::vector<int64_t> times;
    for (const auto& l : log_)
        if (l.Cmd.Code == code) times.push_back(l.TimeMs);
    return times;
}

// ---- the line ----

void Emulator::OnReadable() {
    // Bytes left unread keep the descriptor readable, so the watch is taken off until OnTick puts
    // it back, instead of calling here again and again.
    if (Paused) {
        Watch(false);  // back at the next tick
        return;
    }
    if (LineRate > 0) {
        // Only whole bytes can be read; the fraction stays in budget_. At 960 bytes per second, 1
        // ms earns 0.96 and nothing is read; after 2 ms there is 1.92, one byte is read and 0.92
        // is carried on.
        const size_t n = static_cast<size_t>(budget_);
        if (n == 0) {
            Watch(false);
            return;
        }
        ReadFromLine(n);
    } else {
        ReadFromLine(SIZE_MAX);
    }
}

// Reads until the line is empty, maxBytes are taken or the terminal is gone. Each chunk is parsed
// and its commands executed before the next read, so replies come out in step with what arrived.
// fd_ is tested on every round because a model stepped from here may call Vanish.
void Emulator::ReadFromLine(size_t maxBytes) {
    uint8_t buf[4096];
    size_t taken = 0;
    while (fd_ >= 0 && taken < maxBytes) {
        const ssize_t n = ::read(fd_, buf, std::min(sizeof buf, maxBytes - taken));
        if (n > 0) {
            NoteBytesReceived(fd_, static_cast<size_t>(n));
            const int64_t now = loop_->NowMs();
            // The device has lived up to now with what it had out; the commands act from here.
            AdvanceDevice(now);
            if (KeepReceived) {
                // Must come before the insert: the size of received_ is then the index of this
                // chunk's first byte, which is what ArrivalTime searches for.
                arrivals_.push_back({received_.size(), now});
                received_.insert(received_.end(), buf, buf + n);
            }
            parser_.Feed(buf, static_cast<size_t>(n), now);
            taken += static_cast<size_t>(n);
            TakeCommands(now);
            continue;
        }
        // A signal interrupted the read; nothing was lost, so it is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN)
            Watch(false);  // nobody on the other side: look again at the tick
        break;
    }
    if (LineRate > 0) budget_ = std::max(0.0, budget_ - static_cast<double>(taken));
}

// Puts ready bytes on the line as they are, with no numbering and no delay, so a direct call
// overtakes replies waiting in held_. The heartbeat counts from here even if the line took
// nothing.
void Emulator::SendRaw(const Bytes& bytes) {
    if (fd_ < 0 || Mute || stalled_ || bytes.empty()) return;
    WriteToLine(bytes);
    lastSentMs_ = loop_->NowMs();
}

// Leaves lastSentMs_ alone, because a delayed reply was already counted as sent when Send queued
// it. If the line takes only part of the bytes, the rest is not retried.
void Emulator::WriteToLine(const Bytes& bytes) {
    if (fd_ < 0 || stalled_ || bytes.empty()) return;
    // Nobody reading makes the line full: the bytes are lost, as on a real line.
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n > 0) NoteBytesSent(fd_, static_cast<size_t>(n));
}

// The common way out for replies: numbers them, then loses, delays or writes the frame. With no
// terminal, or while muted or stalled, it returns before any counting, so events in that time do
// not raise events_.
void Emulator::Send(const TTestSetReply& sent) {
    if (fd_ < 0 || Mute || stalled_) return;
    ++repliesSent_;
    // The counts the reports carry: each event report its number, a status and an output's
    // report the counts so far.
    TTestSetReply reply = sent;
    // The count goes up before it is written, so the first event report after a Restart carries 1
    // and a status sent right after it shows the same 1.
    if (EventNumber(reply) >= 0) SetEventNumber(reply, ++events_);
    if (auto* s = std::get_if<TStatusReply>(&reply)) {
        s->Events = events_;
        s->Stops = stops_;
        s->Start = startMark_;
    }
    if (auto* a = std::get_if<TOutputAppliedReply>(&reply)) a->Events = events_;
    const Bytes frame = EncodeReply(reply);
    // The loss comes after the numbering, so the program can see the gap: with events_ at 4, a
    // lost event report uses up 5 and the next one to arrive carries 6.
    if (loseReports_ > 0 && static_cast<ReplyType>(frame[1]) == loseReport_) {
        // Sent, and lost on the line.
        --loseReports_;
        ++repliesLost_;
        lastSentMs_ = loop_->NowMs();
        return;
    }
    // Even without a delay, a reply queues behind those already waiting; written at once, it would
    // reach the program before older ones.
    if (ReplyDelayMs <= 0 && held_.empty()) {
        SendRaw(frame);
        return;
    }
    // The test set has sent it now (its heartbeat counts from here); the line delivers it later.
    held_.push_back({loop_->NowMs() + std::max(ReplyDelayMs, 0), frame});
    lastSentMs_ = loop_->NowMs();
}

// Acts as a power cycle with the line kept open: what was logged and received stays, and so do the
// faults set up for the line. The program can recognise it by the zeroed counts and the changed
// start mark in the status sent at the end.
void Emulator::Restart() {
    // Whatever ran, was loaded or was being received is gone with the power.
    running_ = false;
    loaded_ = false;
    output_ = loadedOutput_ = Out::None;
    effective_.fill(0);
    phasors_.fill({});
    harmonics_.fill({});
    ac_ = {};
    dc_ = {};
    wave_.clear();
    program_.clear();
    maskActive_ = false;
    // All bits set, so no output counts as switched off until a mask command comes.
    relayMask_ = -1;
    multimeter_ = false;
    outConfig_ = {};
    stopMask_ = startMask_ = 0;
    functions_ = {};
    angles_ = {};
    sound_ = networkSync_ = false;
    password_.clear();
    gps_ = {};
    for (auto& kinds : settings_) kinds.clear();
    // A fresh parser also forgets a command that was half received, whose remaining bytes must not
    // complete it after the restart.
    parser_ = CommandParser{};
    events_ = 0;
    stops_ = 0;
    asked_ = 0;
    held_.clear();
    Device.Reset();
    // Adds something from 1 to 65535 and keeps 16 bits, so the new mark cannot equal the old one.
    // A mark of 65535 with a remainder of 0 becomes 65536, which is stored as 0.
    startMark_ = static_cast<uint16_t>(startMark_ + 1 + std::random_device{}() % 0xFFFF);
    SendStatus();
}

// Puts the counters where a caller wants them; the next event report then carries events + 1.
void Emulator::SetCounts(uint8_t streams, uint8_t events, uint8_t stops) {
    parser_.StreamsBegun = streams;
    events_ = events;
    stops_ = stops;
}

void Emulator::WriteHeldReplies() {
    const int64_t now = loop_->NowMs();
    // Only the front is looked at, which keeps the order: if the delay was shortened meanwhile, a
    // later reply that is already due still waits for the one ahead of it.
    while (!held_.empty() && held_.front().DueMs <= now) {
        WriteToLine(held_.front().Frame);
        held_.pop_front();
    }
}

// ---- time ----

double Emulator::RunTime() const {
    // Counted in device time, not loop time. It is 0 as soon as running_ is cleared, so whoever
    // needs the length of a run must ask before that.
    return running_ ? (deviceMs_ - runStartMs_) / 1000.0 : 0.0;
}

// Converts seconds to the time unit of the replies. It rounds because a quotient a hair below a
// whole number would lose a count if cut off; negative times become 0.
uint32_t Emulator::Counts(double seconds) const {
    return static_cast<uint32_t>(std::max(0.0, std::round(seconds / ReplyTimeUnit)));
}

void Emulator::OnTick() {
    const int64_t now = loop_->NowMs();
    if (LineRate > 0) {
        // At most one second's worth in reserve.
        budget_ = std::min(budget_ + LineRate * double(now - lastTickMs_) / 1000.0, LineRate + 1);
    }
    lastTickMs_ = now;
    if (fd_ < 0) return;
    // This is where reading resumes after a pause, a used-up byte budget or an error on the line.
    if (!Paused) Watch(true);
    WriteHeldReplies();
    AdvanceDevice(now);

    // The parser gets the time even when no bytes come, and any command that this yields is taken
    // at once instead of waiting for the next read.
    parser_.Tick(now);
    TakeCommands(now);
    // Anything sent puts the heartbeat off, replies lost or delayed included. While muted or
    // stalled the send time stands still, so a status that fell due meanwhile goes out on the
    // first tick after the silence.
    if (now - lastSentMs_ >= HeartbeatMs) SendStatus();
}

// Executes the commands the parser has ready, in order. Planned faults come first: a lost command
// is neither logged nor executed, and a spoiled stream is logged as spoiled.
void Emulator::TakeCommands(int64_t nowMs) {
    Command c;
    while (parser_.Next(c)) {
        if (loseCount_ > 0 && c.Code == loseCode_) {
            --loseCount_;
            continue;
        }
        const bool stream =
            c.Code == CmdWaveformTimed || c.Code == CmdWaveform || c.Code == CmdCompositeRegime;
        if (spoilStreams_ > 0 && stream && c.Complete && !c.Data.empty()) {
            --spoilStreams_;
            // Flips one bit in the middle byte and keeps the length, so the stream still counts as
            // complete but its checksum in ReportLoaded no longer matches what the program sent.
            // In 24 bytes, byte 12 changes, say from 80 to 81 (hex).
            c.Data[c.Data.size() / 2] ^= 0x01;
        }
        // running_ is noted before the command acts, so the log tells whether it found a run in
        // progress.
        if (KeepReceived) log_.push_back({nowMs, c, running_});
        Execute(c);
    }
}

// The function is called once for each millisecond of device time, after the outputs are computed
// and before the device sees them. Ids rise, so a model added by another one while it steps still
// gets its turn in the same millisecond.
int Emulator::AddModel(std::function<void()> step) {
    const int id = nextModel_++;
    models_[id] = std::move(step);
    return id;
}

void Emulator::RemoveModel(int id) {
    models_.erase(id);
}

// Steps the device up to nowMs, one millisecond at a time; a time already reached does nothing, so
// both callbacks may call it freely.
void Emulator::AdvanceDevice(int64_t nowMs) {
    // A loop that came very late (a machine that slept) does not replay hours: the device
    // jumps to the last minute and lives through that.
    constexpr int64_t kLongestCatchUpMs = 60000;
    if (nowMs - deviceMs_ > kLongestCatchUpMs) {
        const int64_t skipped = nowMs - kLongestCatchUpMs - deviceMs_;
        deviceMs_ += skipped;
        // Moves the start of the run along with the clock, so the skipped time does not count as
        // run time. With the device at 1000 and now at 100000, 39000 ms are skipped, and a run
        // that was 0.5 s old is still 0.5 s old.
        if (running_) runStartMs_ += skipped;
    }
    while (deviceMs_ < nowMs) {
        ++deviceMs_;
        StepDevice();
    }
}

void Emulator::StepDevice() {
    // Taken before UpdateOutputs, which may end the run and so turn RunTime to 0; events found in
    // this step still carry the time at which they happened.
    const double t = RunTime();
    UpdateOutputs(t);
    for (auto it = models_.begin(); it != models_.end();) {
        const int id = it->first;
        const auto step = it->second;  // a model may remove itself while it steps
        step();
        // The iterator may be dead after step(), so the next model is found by id, which works
        // whether or not this one is still in the map.
        it = models_.upper_bound(id);
    }
    const uint8_t before = inputs_;
    // The device sees the outputs computed in this same step; in a composite regime it is also
    // told when the current step began.
    inputs_ = Chatter(Device.Step(t, effective_, output_ == Out::Composite ? stepStart_ : 0));
    if (inputs_ != before) {
        const uint8_t changed = inputs_ ^ before;
        // Sent before the branches below, so the program learns of the contact before it hears
        // that the contact stopped or started a run.
        Send(TInputEventsReply{Counts(t), inputs_, changed});
        const uint8_t rose = changed & inputs_;
        // Only closing contacts stop or start a run: going from 01 to 10, both bits changed but
        // only 10 rose. Because of the else, a contact in both masks that ends a run does not
        // start the next in the same step.
        if (running_ && (rose & stopMask_)) {
            EndRun(RegimeEndReason::BinaryInput);
        } else if (!running_ && loaded_ && (rose & startMask_)) {
            StartRun(loadedOutput_);
        } else if (running_ && output_ == Out::Composite && step_ < program_.size()) {
            // A negative contact means that the step waits for none. Either edge counts, but only
            // the first within a step; UpdateComposite uses the time on the next millisecond.
            const int contact = program_[step_].Contact;
            if (contact >= 0 && (changed & (1u << contact)) && contactAt_ < 0) contactAt_ = t;
        }
    }
    // Comes last, so a run just ended is left out and a run just started is evaluated at t = 0,
    // the value taken before it began.
    if (running_) UpdateBinaryOutputs(t, inputs_);
}

// Makes contacts bounce after each change of their settled state. StepDevice compares the bounced
// result, so each bounce is reported as an input event and can stop or start a run. A new change
// restarts the count for that contact.
uint8_t Emulator::Chatter(uint8_t settled) {
    const uint8_t changed = settled ^ settled_;
    settled_ = settled;
    uint8_t contacts = settled;
    for (int i = 0; i < 8; ++i) {
        const uint8_t bit = static_cast<uint8_t>(1u << i);
        if (changed & bit) {
            changedMs_[i] = deviceMs_;
            everChanged_[i] = true;
        }
        if (ContactBounces <= 0 || ContactBounceMs <= 0 || !everChanged_[i]) continue;
        // Back on the odd intervals after the change, as it settled on the even ones.
        const int64_t k = (deviceMs_ - changedMs_[i]) / ContactBounceMs;
        // With 3 bounces of 2 ms, a contact that changes at 0 shows its new state for 0-1 ms, the
        // old for 2-3, the new for 4-5, the old for 6-7, and stays settled from 8 on.
        if (k >= 1 && k <= ContactBounces && k % 2 == 1) contacts ^= bit;
    }
    return contacts;
}

// ---- outputs ----

double Emulator::ChannelPhase(int k, int64_t nowMs) const {
    // Degrees, from the phase at the reference time plus what the frequency has added since: 50 Hz
    // for 5 ms adds 90. The result grows without bound, so callers bring it into range where that
    // matters.
    const ACChannel& c = ac_[k];
    return c.phase + 360.0 * c.frequency * (nowMs - c.refMs) / 1000.0;
}

// These are the values as set, still there after a run ends and untouched by the relay mask;
// effective_ is what the device really gets.
std::array<double, 6> Emulator::ACMagnitude() const {
    std::array<double, 6> v{};
    for (int k = 0; k < 6; ++k) v[k] = ac_[k].magnitude;
    return v;
}

std::array<double, 6> Emulator::ACFrequency() const {
    std::array<double, 6> v{};
    for (int k = 0; k < 6; ++k) v[k] = ac_[k].frequency;
    return v;
}

// Taken at device time, which follows the loop's clock only when AdvanceDevice runs.
std::array<double, 6> Emulator::ACPhaseNow() const {
    std::array<double, 6> v{};
    for (int k = 0; k < 6; ++k) v[k] = NormalizeAngle180(ChannelPhase(k, deviceMs_));
    return v;
}

// DC steps, waveforms and composite samples all pass through here, so the sign is turned back in
// one place.
std::array<double, 6> Emulator::SampleValues(const std::array<uint8_t, 12>& frame) const {
    // The amplifiers invert: the program sends every value negated.
    auto v = UnpackSample(Scaling, frame.data());
    for (double& x : v) x = -x;
    return v;
}

// The angles are absolute here and count from the present moment, unlike in ApplyACChange, where
// they turn the phase already reached.
void Emulator::StartAC(const TACOutputBlock& b) {
    for (int k = 0; k < 6; ++k)
        ac_[k] = {b.Phasors.Magnitude[k], b.Phasors.Frequency[k], b.Phasors.Angle[k], deviceMs_};
}

void Emulator::ApplyACChange(const TACOutputBlock& b) {
    // The running phase goes on without a jump, turned by the step the block carries.
    const int64_t now = deviceMs_;
    // Each channel gets a new reference at this moment; otherwise a new frequency would also be
    // applied to the time before the change. A 50 Hz channel started at 0 stands at 90 after 5 ms,
    // and a block angle of 30 makes it go on from 120.
    for (int k = 0; k < 6; ++k) {
        const double phase = ChannelPhase(k, now) + b.Phasors.Angle[k];
        ac_[k] = {b.Phasors.Magnitude[k], b.Phasors.Frequency[k], NormalizeAngle180(phase), now};
    }
}

// Measures each channel at Frequency and at HarmonicOrder times that, by summing the samples
// from..to-1 against a turning unit vector. A cosine with phase p comes out with angle p, the same
// convention as the phasors of an AC run.
template <class SampleAt>
void Emulator::FourierPhasors(size_t from, size_t to, SampleAt sampleAt) {
    // Sample times count from the start of the source, so every window shares one reference.
    const double period = 1.0 / std::max(Frequency, 1e-3);
    const size_t n =
        std::max<size_t>(1, static_cast<size_t>(std::lround(period / DeviceSamplePeriod)));
    // One period is used, the latest, because over a whole period the other harmonics cancel out.
    // Early in a source there are fewer samples, and the result is only an estimate.
    if (to - from > n) from = to - n;
    std::array<std::complex<double>, 6> sum{}, harmonic{};
    const double w = 2 * std::numbers::pi * Frequency * DeviceSamplePeriod;
    for (size_t j = from; j < to; ++j) {
        const std::array<double, 6> v = sampleAt(j);
        const std::complex<double> e = std::polar(1.0, -w * double(j));
        const std::complex<double> h = std::polar(1.0, -w * HarmonicOrder * double(j));
        for (int k = 0; k < 6; ++k) {
            sum[k] += v[k] * e;
            harmonic[k] += v[k] * h;
        }
    }
    // A sine with peak 10 over 200 samples sums to 10 * 200 / 2 = 1000; times sqrt(2) / 200 that
    // is 7.07, its effective value.
    const double scale =
        kSqrt2 / double(std::max<size_t>(1, to - from));  // peak 2/N, effective /sqrt2
    for (int k = 0; k < 6; ++k) {
        phasors_[k] = sum[k] * scale;
        harmonics_[k] = harmonic[k] * scale;
    }
}

// Computes the outputs afresh for this millisecond, so nothing of an earlier step can linger. It
// may end the run, when a single waveform or a composite program is over.
void Emulator::UpdateOutputs(double t) {
    effective_.fill(0);
    phasors_.fill({});
    harmonics_.fill({});
    if (!running_) return;
    switch (output_) {
        case Out::None:
            break;
        case Out::AC: {
            for (int k = 0; k < 6; ++k) {
                effective_[k] = ac_[k].magnitude;
                // The angle is the phase at this instant, so these phasors turn with device time;
                // the angle between two channels is steady only while their frequencies are equal.
                phasors_[k] = std::polar(ac_[k].magnitude,
                                         ChannelPhase(k, deviceMs_) * std::numbers::pi / 180);
            }
            MaskOutputs();
            break;
        }
        case Out::DC:
            // The effective value of a constant is its size without the sign. It has no component
            // at Frequency, so the phasors stay zero.
            for (int k = 0; k < 6; ++k) effective_[k] = std::fabs(dc_[k]);
            MaskOutputs();
            break;
        case Out::Wave: {
            if (wave_.empty()) break;
            size_t i = static_cast<size_t>(t / DeviceSamplePeriod);
            if (i >= wave_.size()) {
                if (!waveLoop_) {
                    EndRun(RegimeEndReason::Completed);
                    // EndRun has already cleared the outputs, so nothing more may be computed
                    // here.
                    return;
                }
                i %= wave_.size();
            }
            if (waveLoop_) {
                // A repeated waveform is measured over its last samples as played, across
                // the seam where it starts again.
                const size_t n = wave_.size();
                // Counts the samples played since the start without wrapping. For 1000 samples and
                // to = 1050 the window starts at 852 and covers 852 to 999, then 0 to 49 of the
                // next pass.
                const size_t to = static_cast<size_t>(t / DeviceSamplePeriod) + 1;
                const size_t from = to >= kRmsWindow ? to - kRmsWindow : 0;
                std::array<double, 6> sum{};
                for (size_t j = from; j < to; ++j)
                    for (int k = 0; k < 6; ++k) sum[k] += wave_[j % n][k] * wave_[j % n][k];
                for (int k = 0; k < 6; ++k) effective_[k] = std::sqrt(sum[k] / double(to - from));
                FourierPhasors(from, to, [this, n](size_t j) { return wave_[j % n]; });
                break;
            }
            // waveSquares_ row m holds the sum of the first m squares, so one subtraction gives
            // the whole window. At i = 500 the window is 303 to 500, and its sum is row 501 minus
            // row 303.
            const size_t from = i + 1 >= kRmsWindow ? i + 1 - kRmsWindow : 0;
            for (int k = 0; k < 6; ++k) {
                const double sum = waveSquares_[i + 1][k] - waveSquares_[from][k];
                // Rounding can leave the difference slightly below zero, and the root of that
                // would not be a number.
                effective_[k] = std::sqrt(std::max(0.0, sum / double(i + 1 - from)));
            }
            FourierPhasors(from, i + 1, [this](size_t j) { return wave_[j]; });
            break;
        }
        case Out::Composite:
            UpdateComposite(t);
            break;
    }
}

// Moves the program on to the step due at t, which may mean several steps in one call, then
// computes that step's outputs. It ends the run after the last one.
void Emulator::UpdateComposite(double t) {
    // Steps end after their time, or after their contact acted (steady steps go on for dT).
    while (step_ < program_.size()) {
        const CompositeStep& s = program_[step_];
        double length = 0;
        // A wave step stops at once when its contact acts, otherwise after its samples.
        if (s.kind == CompositeStep::Wave) {
            length = s.Samples.size() * DeviceSamplePeriod;
            if (contactAt_ >= 0) length = contactAt_ - stepStart_;
        } else {
            // The time after the step runs in either case. With 1.0 s set, 0.1 s after it and a
            // contact at 0.3 s, the step lasts 0.4 s; without a contact its length is just the 1.0
            // s.
            length = s.DurationTicks * DeviceSamplePeriod;
            if (contactAt_ >= 0)
                length =
                    std::min(length, contactAt_ - stepStart_) + s.AfterTicks * DeviceSamplePeriod;
        }
        if (t < stepStart_ + length) break;
        // Adds the exact length instead of taking t, so the 1 ms grid adds no error from step to
        // step.
        stepStart_ += length;
        ++step_;
        // The next step waits for its own contact; a time left over would end it too early.
        contactAt_ = -1;
        // Reports count steps from 1, so index 1 is sent as 2, with 255 for anything higher. The
        // end of the last step is told by EndRun instead.
        if (step_ < program_.size())
            Send(TStepTimeReply{static_cast<uint8_t>(std::min<size_t>(step_ + 1, 255)),
                                Counts(stepStart_)});
    }
    if (step_ >= program_.size()) {
        EndRun(RegimeEndReason::Completed);
        return;
    }
    const CompositeStep& s = program_[step_];
    if (s.kind == CompositeStep::SteadyAC) {
        // The block's angles are used as they stand, not turned by time as in a plain AC run.
        const TOutputPhasors p = DecodeACOutputBlock(Scaling, s.Block.data()).Phasors;
        effective_ = p.Magnitude;
        for (int k = 0; k < 6; ++k)
            phasors_[k] = std::polar(p.Magnitude[k], p.Angle[k] * std::numbers::pi / 180);
    } else if (s.kind == CompositeStep::SteadyDC) {
        std::array<uint8_t, 12> frame{};
        std::copy(s.Block.begin(), s.Block.begin() + 12, frame.begin());
        const auto v = SampleValues(frame);
        for (int k = 0; k < 6; ++k) effective_[k] = std::fabs(v[k]);
    } else if (!s.Samples.empty()) {
        // Division may round up to the number of samples at the very end of the step, so the index
        // is held at the last one.
        const size_t i = std::min(s.Samples.size() - 1,
                                  static_cast<size_t>((t - stepStart_) / DeviceSamplePeriod));
        // The window does not reach back into the step before: early in a wave step it holds only
        // the samples played so far.
        const size_t from = i + 1 >= kRmsWindow ? i + 1 - kRmsWindow : 0;
        std::array<double, 6> sum{};
        for (size_t j = from; j <= i; ++j) {
            const auto v = SampleValues(s.Samples[j]);
            for (int k = 0; k < 6; ++k) sum[k] += v[k] * v[k];
        }
        for (int k = 0; k < 6; ++k) effective_[k] = std::sqrt(sum[k] / double(i + 1 - from));
        FourierPhasors(from, i + 1, [this, &s](size_t j) { return SampleValues(s.Samples[j]); });
    }
}

// Reports only a real change, so it may be called on every step.
void Emulator::SetOutputs(uint8_t states) {
    if (states == outputs_) return;
    outputs_ = states;
    Send(TOutputStateReply{outputs_});
}

void Emulator::UpdateBinaryOutputs(double t, uint8_t inputs) {
    const BinaryOutputConfig& c = outConfig_;
    // The states follow from the time, the inputs and the configuration alone, with no memory of
    // earlier calls, so they can be worked out again at any moment, as when a new configuration
    // arrives during a run.
    uint8_t states = c.StartMask;
    const double ticks = t / DeviceSamplePeriod;
    for (int i = 0; i < 8; ++i) {
        const uint8_t bit = static_cast<uint8_t>(1u << i);
        bool toggled = false;
        if ((c.TimeMask & bit) && c.SwitchTicks[i] > 0 && ticks >= c.SwitchTicks[i]) toggled = true;
        // With a switch at 100 ticks and a pulse end at 300, the output differs from its start
        // state from 100 up to, but not including, 300.
        if ((c.PulseMask & bit) && c.PulseEndTicks[i] > 0 && ticks >= c.PulseEndTicks[i])
            toggled = false;
        // Each active input assigned to this output turns it over once more, so two active inputs
        // cancel each other.
        for (int j = 0; j < 8; ++j)
            if ((c.Table[j] & bit) && (inputs & (1u << j))) toggled = !toggled;
        if (toggled) states ^= bit;
    }
    SetOutputs(states);
}

// A running AC or DC output goes before a loaded regime, and a regime is shown from loading on,
// not just while it plays.
int Emulator::OutputKind() const {
    if (output_ == Out::AC && running_) return 1;
    if (output_ == Out::DC && running_) return 2;
    if (loaded_ && loadedOutput_ == Out::Composite) return 7;
    if (loaded_ && loadedOutput_ == Out::Wave) return 4;
    return 0;
}

// The event count, the stop count and the start mark are filled in by Send, so they are right at
// the moment of sending. The answer flag separates a requested status from a heartbeat.
void Emulator::SendStatus(bool answer) {
    uint8_t flags = answer ? StatusAnswer : 0;
    if (running_) flags |= StatusRegimeRunning;
    if (loaded_) flags |= StatusRegimeLoaded;
    if (multimeter_) flags |= StatusMultimeter;
    if (parser_.Receiving()) flags |= StatusReceiving;
    if (sound_) flags |= StatusSoundOn;
    if (networkSync_) flags |= StatusNetworkSyncOn;
    const SettingsRegisters registers = Registers();
    Send(TStatusReply{flags, static_cast<uint8_t>(OutputKind()), inputs_, outputs_,
                      parser_.StreamsBegun, 0, 0, 0, asked_, registers.Holds, registers.Kept});
}

// Bit k + 1 belongs to channel k: a mask of 06 (hex) leaves channels 0 and 1 on and clears 2 to 5.
// It must run after the outputs are computed in each step, since UpdateOutputs fills them anew.
void Emulator::MaskOutputs() {
    if (!maskActive_) return;
    for (int k = 0; k < 6; ++k)
        if (!(relayMask_ & (1 << (k + 1)))) {
            effective_[k] = 0;
            phasors_[k] = {};
            harmonics_[k] = {};
        }
}

// Also used while another output runs; that run is then replaced without an end report. What is to
// play must be in place before the call.
void Emulator::StartRun(Out what) {
    // A mask from an earlier run does not carry over; it takes a new mask command during this run
    // to apply one.
    maskActive_ = false;
    output_ = what;
    running_ = true;
    runStartMs_ = deviceMs_;
    step_ = 0;
    stepStart_ = 0;
    contactAt_ = -1;
    stepInputs_ = inputs_;
    // Set directly, without a report: the start states are known from the configuration, and only
    // later changes are sent.
    outputs_ = outConfig_.StartMask;
    Device.Reset();
    Send(TRegimeStartReply{});
    if (what == Out::Composite && !program_.empty()) Send(TStepTimeReply{1, 0});
    SendStatus();
}

void Emulator::EndRun(RegimeEndReason reason) {
    // Must be read before running_ is cleared, or both reports below would give 0.
    const double t = RunTime();
    const bool stopByInput = reason == RegimeEndReason::BinaryInput;
    const uint8_t stoppedStep = (stopByInput && output_ == Out::Composite)
                                    ? static_cast<uint8_t>(std::min<size_t>(step_ + 1, 255))
                                    : 0;
    const uint16_t passes = reason == RegimeEndReason::Completed ? 1 : 0;
    running_ = false;
    output_ = Out::None;
    // A downloaded regime that ran stays loaded: the next launch plays it again. A stop
    // unloads it.
    if (reason == RegimeEndReason::StopCommand) loaded_ = false;
    effective_.fill(0);
    phasors_.fill({});
    harmonics_.fill({});
    // With the outputs off the device drops out. The clock stands between runs, so its reset
    // delay would never run out there, and its contact would open only at the next start, as
    // a change at that run's first moment.
    Device.Reset();
    // The run's own time first: the program returns its time-controlled outputs at it.
    Send(TRunTimeReply{Counts(t)});
    Send(TRegimeEndReply{reason, stoppedStep, passes, Counts(t)});
    SendStatus();
}

void Emulator::SendMeasurements() {
    const int64_t now = deviceMs_;
    Send(TMultimeterReply{0, static_cast<int32_t>(std::lround(effective_[0] * 1000))});
    // Held to 6, because there are only six channels to index.
    const int count = std::clamp<int>(Configuration.AnalogInputCount, 0, 6);
    for (int c = 0; c < count; ++c) {
        for (int f = 0; f < 5; ++f) {
            if (!functions_[c][f]) continue;
            double v = 0;
            if (f == 1) v = effective_[c];
            // Peak values, assuming a sine: 100 effective gives 141.421, sent in thousandths as
            // 141421.
            if (f == 2) v = effective_[c] * kSqrt2;
            if (f == 3) v = -effective_[c] * kSqrt2;
            if (f == 4) v = output_ == Out::AC ? ac_[c].frequency : 0;
            Send(TAnalogValueReply{static_cast<uint8_t>(c + 1), static_cast<uint8_t>(f),
                                   static_cast<int32_t>(std::lround(v * 1000))});
        }
        for (int j = 0; j < count; ++j) {
            if (j == c || !angles_[c][j]) continue;
            const double a = NormalizeAngle180(ChannelPhase(c, now) - ChannelPhase(j, now));
            Send(TAngleReply{static_cast<uint8_t>(c + 1), static_cast<uint8_t>(j + 1),
                             static_cast<int32_t>(std::lround(a * 1000))});
        }
    }
}

// ---- commands ----

void Emulator::ReportLoaded(uint8_t command, const uint8_t* data, size_t size) {
    // The size and the checksum cover what was really taken, so the sender can tell a damaged or
    // shortened stream from its own.
    const TStreamLoadedReply loaded{command, static_cast<uint32_t>(size), ReplyChecksum(data, size),
                                    0};
    // Kept before sending, so the record is there even if the reply gets lost.
    streamsLoaded_.push_back(loaded);
    Send(loaded);
}

void Emulator::LoadWaveform(const Command& c) {
    if (!c.Complete) return;  // a cut stream loads nothing
    const Bytes& d = c.Data;
    // What it loads: the whole samples of the stream.
    ReportLoaded(c.Code, d.data(), d.size() / 12 * 12);
    wave_.clear();
    // Starts with a row of zeros, so there is one row more than samples. Values 2 and 3 give rows
    // 0, 4 and 13, and the second sample alone is 13 - 4 = 9.
    waveSquares_.assign(1, std::array<double, 6>{});
    // A tail shorter than 12 bytes is ignored: 30 bytes make two samples.
    for (size_t p = 0; p + 12 <= d.size(); p += 12) {
        std::array<uint8_t, 12> frame{};
        std::copy(d.begin() + long(p), d.begin() + long(p + 12), frame.begin());
        const auto v = SampleValues(frame);
        wave_.push_back(v);
        auto sq = waveSquares_.back();
        for (int k = 0; k < 6; ++k) sq[k] += v[k] * v[k];
        waveSquares_.push_back(sq);
    }
    if (wave_.empty()) return;
    // 06 plays over and over from its launch until stopped, 05 once.
    waveLoop_ = c.Code == CmdWaveform;
    loaded_ = true;
    loadedOutput_ = Out::Wave;
    SendStatus();
}

namespace {

/// The item with a register and the number of the kind a command is filed under, as the
/// protocol lists them; item -1 for a command the test set keeps nothing of.
struct Place {
    int Item = -1;
    uint32_t Kind = 0;
};

// Sorts a command by what it sets, so that a later one replaces an earlier one of the same kind
// and different settings stand side by side.
Place PlaceOf(const Command& c) {
    const uint32_t code = c.Code;
    const Bytes& d = c.Data;
    switch (c.Code) {
        case 0x23:
        case 0x24:
            return {0, code << 16};
        case 0x03:
            // A block whose separators are not where they belong is not taken.
            if (d.size() != 85 || d[1] != 0x21 || d[18] != 0x22) return {};
            return {1, code << 16};
        case 0xEA:
            return {4, code << 16};
        default:
            break;
    }
    if (code < 0x30 || code > 0x8F) return {};
    // The top bit keeps these kinds apart from the plain code << 16 ones, which stay below it.
    // Codes 40 and 41 (hex) with first byte 2 both give 1400002, so switching off replaces
    // switching on.
    const uint32_t input = 0x1000000u | ((code & 0xF0) << 16);
    switch (code & 0x0F) {
        case 0:  // a function or an angle on
        case 1:  // off: the same kind
            if (d.empty()) return {};
            if (d[0] <= 4) return {2, input | d[0]};
            // The extra 100 (hex) keeps an angle to input 3 (103) apart from function 3.
            if (d[0] == 5 && d.size() >= 2 && d[1] < 6) return {2, input | 0x100 | d[1]};
            return {};
        case 4:
        case 5:
        case 6:
            return {2, code << 16};
        case 7:
            return {1, code << 16};
        case 8:
            return {3, code << 16};
        default:
            return {};
    }
}

}  // namespace

void KeepSetting(KeptSettings& settings, const Command& c) {
    if (!c.Complete) return;
    const Place place = PlaceOf(c);
    if (place.Item < 0) return;
    Bytes command{c.Code};
    command.insert(command.end(), c.Data.begin(), c.Data.end());
    // The newest command of a kind wins, stored whole with its code in front, ready for the
    // checksum.
    settings[static_cast<size_t>(place.Item)][place.Kind] = std::move(command);
}

// Runs raw bytes through the same parser and filing as the emulator, so the registers of both can
// be compared. A command cut off at the end is not kept unless the parser hands it out as
// complete.
void KeepSettings(KeptSettings& settings, const Bytes& bytes) {
    CommandParser parser;
    parser.Feed(bytes.data(), bytes.size(), 0);
    Command c;
    while (parser.Next(c)) KeepSetting(settings, c);
}

SettingsRegisters RegistersOf(const KeptSettings& settings) {
    SettingsRegisters r;
    for (size_t g = 0; g < settings.size(); ++g) {
        if (settings[g].empty()) continue;
        // One bit for each item that holds anything: items 1 and 3 give 0A (hex).
        r.Holds |= static_cast<uint8_t>(1u << g);
        Bytes all;
        for (const auto& [kind, command] : settings[g])
            all.insert(all.end(), command.begin(), command.end());
        r.Kept[g] = ReplyCheck32(all.data(), all.size());
    }
    return r;
}

void Emulator::Execute(const Command& c) {
    const Bytes& d = c.Data;
    // Filed before the command acts, so a status sent by the command already covers it.
    KeepSetting(settings_, c);
    switch (c.Code) {
        case CmdPoll:
            SendStatus();
            return;
        case CmdStateRequest:
            // Raised first, so the answer includes the request it answers.
            ++asked_;
            SendStatus(true);
            return;
        case CmdBinaryOutputConfig: {
            // The length check also covers the reads below: eight switch times from byte 21 and
            // eight pulse ends from 53, the last of them ending at byte 84.
            if (d.size() != 85 || d[1] != CmdBinaryOutputTables || d[18] != CmdBinaryOutputTimes)
                return;
            BinaryOutputConfig cfg;
            cfg.StartMask = d[0];
            std::copy(d.begin() + 2, d.begin() + 10, cfg.Table.begin());
            cfg.TimeMask = d[19];
            cfg.PulseMask = d[20];
            for (int i = 0; i < 8; ++i) {
                cfg.SwitchTicks[i] = GetI32(d, 21 + 4 * i);
                cfg.PulseEndTicks[i] = GetI32(d, 53 + 4 * i);
            }
            outConfig_ = cfg;
            // The outputs switch as the new configuration has them from now on.
            if (running_)
                UpdateBinaryOutputs(RunTime(), inputs_);
            else
                SetOutputs(cfg.StartMask);
            return;
        }
        case CmdStopDeviceInputs:
            stopMask_ = d[0];
            return;
        case CmdStartDeviceInputs:
            startMask_ = d[0];
            return;
        case CmdMultimeterMode:
            multimeter_ = true;
            SendStatus();
            return;
        case CmdMultimeterRead:
            SendMeasurements();
            return;
        case CmdWaveformTimed:
        case CmdWaveform:
            LoadWaveform(c);
            return;
        case CmdCompositeRegime: {
            if (!c.Complete) return;
            auto program = DecodeCompositeProgram(d);
            // A program that cannot be decoded is answered with size 0, and the one loaded before
            // stays in place.
            if (!program || program->empty()) {
                ReportLoaded(c.Code, nullptr, 0);  // nothing loaded
                return;
            }
            ReportLoaded(c.Code, d.data(), d.size());
            program_ = std::move(*program);
            loaded_ = true;
            loadedOutput_ = Out::Composite;
            SendStatus();
            return;
        }
        case CmdLaunch:
        case CmdLaunchPlayback:
            // A planned failure: the regime is unloaded just before the launch, which then finds
            // nothing to play and answers with a reset.
            if (resetLaunches_ > 0 && !running_) {
                --resetLaunches_;
                loaded_ = false;
                loadedOutput_ = Out::None;
            }
            if (loaded_ && !running_)
                StartRun(loadedOutput_);
            else if (!running_)
                Send(TRunResetReply{});  // nothing to launch
            return;
        case CmdStop:
            // Counted even when nothing runs, so the program can see in the status that its stop
            // arrived.
            ++stops_;
            maskActive_ = false;
            if (running_) EndRun(RegimeEndReason::StopCommand);
            loaded_ = false;
            output_ = Out::None;
            SendStatus();
            return;
        case CmdSoundOn:
            sound_ = true;
            return;
        case CmdSoundOff:
            sound_ = false;
            return;
        case CmdNetworkSyncOn:
            networkSync_ = true;
            return;
        case CmdNetworkSyncOff:
            networkSync_ = false;
            return;
        case CmdAboutDevice:
            Send(TDeviceInfoReply{DeviceInfoText});
            return;
        case CmdGetConfig: {
            // The program's session begins: its statuses show from now on what it holds of the
            // settings it takes (what an earlier session left it acts on, unshown).
            for (auto& kinds : settings_) kinds.clear();
            // Works on a copy: the sound and network sync flags show the present state, and
            // Configuration itself stays as it was set.
            TConfigurationReply r = Configuration;
            r.Flags = static_cast<uint8_t>((r.Flags & ~(ConfigSoundOn | ConfigNetworkSyncOn)) |
                                           (sound_ ? ConfigSoundOn : 0) |
                                           (networkSync_ ? ConfigNetworkSyncOn : 0));
            Send(r);
            return;
        }
        case CmdPassword:
            // The first byte is not part of the text, so at least two are needed.
            if (d.size() >= 2) password_ = FromCp1251(std::string(d.begin() + 1, d.end()));
            return;
        case CmdGpsStartTime:
            // The three bytes are stored in reverse: 30, 15, 12 becomes 12, 15, 30.
            gps_ = {d[2], d[1], d[0]};
            return;
        case CmdRelayChannelMask:
            relayMask_ = d[0];
            // A running output switches the relay's outputs off at once, and the moment is
            // reported as a step time.
            if (running_ && (output_ == Out::AC || output_ == Out::DC)) {
                maskActive_ = true;
                Send(TStepTimeReply{1, Counts(RunTime())});
            }
            return;
        case CmdACOutput: {
            const TACOutputBlock b = DecodeACOutputBlock(Scaling, d.data());
            // A live block changes a running AC output without restarting its clock. In any other
            // case, live or not, it starts a new run at time 0.
            if (b.Live && running_ && output_ == Out::AC) {
                ApplyACChange(b);
                Send(TOutputAppliedReply{1, Counts(RunTime()), OutputCheck(d)});
                return;
            }
            StartAC(b);
            StartRun(Out::AC);
            Send(TOutputAppliedReply{1, 0, OutputCheck(d)});
            return;
        }
        case CmdDCStep: {
            std::array<uint8_t, 12> frame{};
            std::copy(d.begin() + 1, d.begin() + 13, frame.begin());
            // Set before the branch, so a live step acts from the next millisecond on, within the
            // same run.
            dc_ = SampleValues(frame);
            const bool live = (d[0] & OutputFlagLive) != 0;
            if (live && running_ && output_ == Out::DC) {
                Send(TOutputAppliedReply{2, Counts(RunTime()), OutputCheck(d)});
                return;
            }
            StartRun(Out::DC);
            Send(TOutputAppliedReply{2, 0, OutputCheck(d)});
            return;
        }
        default:
            break;
    }
    int k = c.Code & 0x0F;
    // The high digit names the input and the low one the action: 51 (hex) gives input 2 and action
    // 1.
    const int input = (c.Code >> 4) - 3;
    if (c.Code >= 0x30 && c.Code <= 0x88 && input >= 0 && input < 6 &&
        (k == AnalogInputOn || k == AnalogInputOff) && !d.empty()) {
        const bool on = k == AnalogInputOn;
        if (d[0] <= 4) functions_[input][d[0]] = on;
        // A first byte of 5 means an angle, and the second byte names the other input.
        if (d[0] == 5 && d.size() >= 2 && d[1] < 6) angles_[input][d[1]] = on;
    }
}

}  // namespace testset
