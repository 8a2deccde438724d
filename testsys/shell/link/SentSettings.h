#pragma once
// The settings the program sent the test set, on the line: kept, sent again, proven held.
//
// Every configuration message (the binary inputs and outputs, the analog inputs, the service
// switches) goes through here. The test set's statuses prove what it holds (TConfigurationHeld):
// only the answer to a state request sent after a send (TStateRequests) proves or disproves it,
// whatever the line's delay; two requests go as soon as a send is out, again while their answer
// does not come. What the test set did not take, lost, or forgot by being switched off and on
// (TTestSetRestart) goes again: at once when the line is free, else before the next command
// that stops or starts something, never into a stream.
//
// Nothing begins on a test set that may lack what the program sent it. A run waits for the
// test set's word where it waits anyway (AwaitHeld, the windows alive): at its start (LinkUp),
// before a point (TestSetAnswers), after a point's stop (with the stop's word), before a
// download. An output or a launch waits for it too where a setting is still on its way (a step
// that changes a binary output as it begins): one round trip on a good line (LetsStart); one
// that finds a group the test set did not take however often it went does not go: the run finds
// it never taken and begins its point again, or ends with one box that names what the test set
// did not take. One whose settings the test set lost with nothing on their way is a point that
// goes again.
//
// What it says: the restart's notice in the status bar once the test set holds what went again;
// one box when a group is not taken however often it went and no run is there to say it (a run
// says it in its own box: TakeNotTakenText).

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ByteStream.h"
#include "platform/EventLoop.h"
#include "testsys/shell/link/ConfigurationHeld.h"
#include "testsys/shell/link/StateRequests.h"
#include "testsys/shell/link/TestSetReplies.h"
#include "testsys/shell/link/TestSetRestart.h"

class TSentSettings {
public:
    /// What the link lends it.
    struct Line {
        /// The port is usable and no stream, silence or download holds the line.
        std::function<bool()> Free;
        /// Puts bytes on the line as they are; throws SerialPortError.
        std::function<void(const Bytes&)> Put;
        /// `count` state requests; throws SerialPortError.
        std::function<void(int count)> Ask;
        /// How long an answer may take before the test set is asked again: the answer limit
        /// and the line's loop time as the link knew it.
        std::function<int64_t()> AnswerLimitMs;
        /// Stops the program sent so far: a wait for the word ends when one goes.
        std::function<uint64_t()> Stops;
        /// The port is gone, or the test set silent: no word comes.
        std::function<bool()> Gone;
        /// The test set lost what it held with nothing on its way: the point under way goes
        /// again.
        std::function<void()> PointLost;
        /// Whether the link's own box may open now: no run is there to say it, no wait under
        /// way, no other box of the link.
        std::function<bool()> MayShowBox;
        /// The status bar's notice.
        std::function<void(const std::string&)> Notice;
        /// Begins the program's session: the configuration request goes (SessionBegun follows).
        /// Throws SerialPortError.
        std::function<void()> BeginSession;
    };
    /// `requests`: which statuses answer the state requests (the link's, outliving this).
    TSentSettings(EventLoop* loop, const TStateRequests& requests);
    void Attach(Line line) { line_ = std::move(line); }

    // ---- what the program sends ----
    /// A configuration message goes on the line now and waits for the test set's word.
    /// Throws SerialPortError.
    void Send(const Bytes& message);
    /// The link is about to send command `code`: what goes again goes first when it stops or
    /// starts something. Throws SerialPortError.
    void Before(uint8_t code);
    /// The program's configuration request went: a new session, in which the test set shows
    /// only what it took since: everything kept goes again. The first settings of the program's
    /// run go behind it (Send begins the session when it has not begun).
    void SessionBegun();
    /// Something waits for the test set's word (a run's next point): what is owed or to be asked
    /// goes at the next turn of the loop.
    void Hurry();
    /// The system-functions password went: a restart takes it, and it cannot go again.
    void PasswordSent() { restart_.PasswordSent(); }

    /// Waits (the windows alive) until the test set shows that it holds everything the program
    /// sent it; groups it did not take go once more first. False when it does not, when a stop
    /// goes meanwhile, or when the port goes or the test set falls silent: nothing may begin.
    /// True at once while a stream or a silence holds the line (nothing can go then). For the
    /// waits of a run: its start, before a point, after a point's stop.
    bool AwaitHeld();
    /// Whether an output or a launch may go now: the test set holds every group the program sent
    /// (or a stream or a silence holds the line). A setting on its way is waited for (the windows
    /// alive): its answer comes within one round trip on a good line; one the test set does not
    /// take goes again first. A group the test set did not take however often it went is not
    /// waited for: it goes once more, and the output does not go (the run finds it never taken),
    /// nor does one whose wait a stop or the test set's silence ended.
    bool LetsStart();
    /// Nothing owed or waiting for the test set's word.
    bool Settled() const { return held_.Settled(); }

    // ---- the test set's word ----
    /// Every status, after the link's own rules (a restart first) and the requests' count.
    void OnStatus(const TStatusReply& r);
    /// The test set was switched off and on: what it ends; everything kept goes again.
    TTestSetRestart::Cut Restarted(const TTestSetRestart::Situation& s);

    // ---- what is known ----
    const TConfigurationHeld& Held() const { return held_; }
    const TTestSetRestart& Restart() const { return restart_; }
    /// The sound and the mains synchronisation as the test set's last status showed them; -1
    /// before any status.
    int SoundReported() const { return sound_; }
    int NetworkSyncReported() const { return networkSync_; }
    /// For a run's box: "Установка не приняла настройки: …" for the groups the test set did
    /// not take (empty when none); the link's own box then says it no more.
    std::string TakeNotTakenText();

private:
    void Tick();
    void BoxTick();
    void SendOwed();
    void SayNotice();
    /// Waits for the test set's word on everything sent; false when a stop went meanwhile, the
    /// test set fell silent or did not answer in time.
    bool AwaitWord();

    EventLoop* loop_;
    const TStateRequests& requests_;
    Line line_;
    TConfigurationHeld held_;
    TTestSetRestart restart_;
    Timer tick_;
    Timer boxTimer_;
    unsigned restartGroups_ = 0;  // what went again since the last restart
    int sound_ = -1, networkSync_ = -1;
    bool showingBox_ = false;
    bool waiting_ = false;  // an output or a launch waits for the word
    bool sessionBegun_ = false;
};
