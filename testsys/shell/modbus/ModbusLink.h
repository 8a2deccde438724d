#pragma once
// The Modbus exchange of the link data module on the relay port: one request at a time, each
// reply collected by size, checked, stored and chained to the next request of a read or write
// sequence of an MRZS relay. The MRZS window starts a sequence with one request and hears of
// its end through the hooks.
//
// An answer is taken only for the request it answers, told by its look against the tries still
// owed an answer, each for a minute after it went (ModbusAnswerOrder.h holds the rules): on a
// line that owes nothing every request goes once and its answer is taken as it comes, at no
// cost. A try that got nothing costs its time-out and, for a read, one check: the answer after
// the repeat may be the late one with an older value, so once the line has been quiet for as
// long as answers take now the request goes once more and is taken when two answers agree; a
// write's echo is taken as it comes. The try stays owed: within the minute a read whose answer
// would look like it (block 1600 after block 1480, the same block in the next command) asks its
// registers in two pieces whose answers look like nothing owed, so that each can only be its
// own (one more request); a write of that register and value, whose echo cannot look
// otherwise, takes echoes only once they outnumber the owed ones (the request goes once more
// after a quiet line). A frame that nothing owed explains is never taken: the request goes
// again after a quiet line, or the sequence ends with one box. Every wait for a quiet line is
// shown while it runs.
//
// A relay port that goes away (a hang-up of its device, a send that fails, a port found closed)
// is marked failed at once, and a sequence then running ends at once with the lost port's
// message naming the port, instead of waiting out the time-outs of its attempts. Nothing is
// sent while the port is marked failed; whoever opens it again (the next command that needs the
// relay) clears the mark.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/BusyCursor.h"
#include "platform/EventLoop.h"
#include "platform/SerialPort.h"
#include "testsys/shell/modbus/ModbusAnswerOrder.h"
#include "testsys/shell/modbus/ModbusChain.h"
#include "testsys/shell/modbus/ModbusDataPacket.h"
#include "testsys/shell/modbus/ModbusRequest.h"
#include "testsys/shell/modbus/ModbusRtu.h"
#include "testsys/shell/modbus/ModbusTransport.h"

/// Texts of the exchange.
inline constexpr const char* ModbusFailedText =
    "Ошибка передачи данных или неправильный номер устройства в сети!";
inline constexpr const char* ModbusReadDoneText = "Данные успешно считаны!";
inline constexpr const char* ModbusWrittenText = "Данные успешно записаны!";
inline constexpr const char* ModbusNoPortText = "Нет доступа к COM порту!";

/// The message of a relay port that cannot be used: ModbusNoPortText, then a line naming the
/// port (when it has a name) and what to do.
std::string ModbusPortLostText(const std::string& portName);

/// How many times one request goes out before its sequence fails: the first time and two
/// repeats, each after a missing or spoiled reply, or a frame that no try owed explains
/// (only a request that may be repeated, ModbusRequestRepeatable). The checks of an answer in
/// doubt come on top (at most TModbusAnswerOrder::kMaxChecks).
inline constexpr int ModbusAttempts = 3;

/// Why a request goes again.
enum class ModbusRepeatCause {
    NoAnswer,  ///< nothing came within its time-out
    Spoilt,    ///< the bytes that came are no good frame
    Foreign,   ///< a frame that no try owed explains
};

/// What a request sent again is shown by while it waits: why, what it asks, which attempt and
/// how long it waits at most ("Повтор запроса (нет ответа): чтение регистров 64–98, попытка 2
/// из 3, до 27.5 с").
std::string ModbusRepeatText(const TModbusRequest& request, int attempt, int attempts,
                             ModbusRepeatCause cause, int timeOutMs);
/// What a request is shown by when it goes once more to check its answer, and why: "Повтор
/// запроса (ответ мог быть на прежнюю попытку): чтение регистров 512–519, до 5.5 с".
std::string ModbusAskAgainText(const TModbusRequest& request, ModbusDoubt why, int timeOutMs);
/// What a request is shown by while the line must be quiet before it goes again, or before its
/// answer is taken: "Ожидание тишины на линии 0.72 с (ответ мог быть на прежнюю попытку):
/// чтение регистров 1480–1599".
std::string ModbusQuietText(const TModbusRequest& request, ModbusDoubt why, int quietMs);
/// The message of a request whose answers to its tries and its checks never agreed: nothing of
/// it was taken; repeating the command helps.
std::string ModbusAnswersDifferText(const TModbusRequest& request);
/// What a first attempt is shown by once it has waited ModbusSlowAnswerMs: what it asks, and
/// how long it waits at most ("Ожидание ответа: чтение регистров 64–98, попытка 1 из 3, до
/// 27.5 с").
std::string ModbusWaitText(const TModbusRequest& request, int attempts, int timeOutMs);
/// An answer later than this is shown as awaited (the relay answers in milliseconds).
inline constexpr int ModbusSlowAnswerMs = 2000;

/// Milliseconds a frame of `bytes` takes on the line at `baud` (8N1), with the silence that ends
/// it.
int ModbusLineTimeMs(size_t bytes, int baud);

/// The relay port until the MRZS settings file gives its own: the port after the test set's, at
/// 115200 baud (8 data bits, no parity, 1 stop bit, DTR and RTS off).
constexpr int RelayPortDefaultBaud = 115200;
inline int DefaultRelayPortNumber(int testSetPortNumber) {
    return testSetPortNumber + 1;
}

/// A text control of the MRZS window (its settings-update edit), cleared when a sequence ends.
class TStatusControl {
public:
    virtual ~TStatusControl() = default;
    virtual void SetText(const std::string& text) = 0;
};

/// The relay link's Modbus members and operations. The link data module holds one and binds it
/// to its relay port with SetRelayPort; everything runs on the event loop's thread.
class TModbusLink {
public:
    explicit TModbusLink(EventLoop* loop = nullptr);
    ~TModbusLink();
    TModbusLink(const TModbusLink&) = delete;
    TModbusLink& operator=(const TModbusLink&) = delete;

    /// Binds the relay port (not owned; nullptr unbinds): its received bytes go to waitData.
    void SetRelayPort(TModbusTransport* port);
    /// Binds the link data module's relay serial port (not owned) through an adapter.
    void SetRelayPort(SerialPort& port);
    /// (Re)opens the relay serial port on path at baud with the relay line settings (both
    /// buffers emptied) and binds it; the path becomes RelayPortName. RelayPortFailed tells the
    /// outcome: cleared on success, set when the port cannot be opened. Returns the success.
    bool OpenRelayPort(SerialPort& port, const std::string& path, int baud);
    TModbusTransport* RelayPort() const { return port_; }

    // ---- state ----
    TModbusRequest ModbusRequest;  ///< the request outstanding or last sent
    TModbusDataPacket waitData;    ///< the reply collector; size and time-out set per request
    int ModbusRetries = 0;         ///< failed attempts of the current request
    /// Attempts allowed for one request; 0 or 1: the first failure ends the sequence.
    int ModbusRetryLimit = ModbusAttempts;
    /// The port went away, a send failed or it did not open: nothing is sent until it is opened
    /// again (OpenRelayPort).
    bool RelayPortFailed = false;
    /// The relay port as the user knows it, named by the lost port's message.
    std::string RelayPortName;
    /// The relay line's speed (OpenRelayPort): the line's own time for a frame.
    int LineBaud = RelayPortDefaultBaud;

    std::array<uint8_t, ModbusTxBufferSize> TxBuffer{};  ///< the frame last built
    int TxSize = 0;
    std::array<uint8_t, ModbusRxBufferSize>
        RxBuffer{};  ///< the last packet; cleared before every request
    int RxSize = 0;
    /// Register values of an MRZS-05L read by register number 0..3000; written only from good
    /// read replies that fit.
    std::array<uint16_t, ModbusRegisterImageSize> RegisterImage{};
    std::array<uint16_t, ModbusWriteValuesSize> WriteValues{};  ///< values of a function-16 request

    std::vector<uint16_t> WriteQueue;  ///< registers to be written one by one
    int WriteIndex = 0;                ///< next entry of WriteQueue
    bool DecodeReplies = false;        ///< call OnModbusDecode after every good read reply
    bool WritePending = false;         ///< a queued write follows the read ending at register 256
    bool StateRead = false;            ///< the device state was read before writing (MRZS-05M)
    bool DeviceWriteMode = false;      ///< queued writes from register 256 on use function 31
    uint8_t WriteResult = 0;           ///< handed to OnModbusWritten at the end of a queued write
    bool ShowWrittenMessage = false;  ///< "Данные успешно записаны!" after a queued MRZS-05L write
    uint16_t DeviceWordValue = 0;  ///< the extra word of a function-31 request
    std::string RelayVersion;      ///< firmware text of the relay; "5.1" changes the chaining

    Timer* RunTimer = nullptr;  ///< the window's run timer; on during an automatic test
    TStatusControl* StatusControl = nullptr;  ///< the window's settings-update edit

    // ---- hooks of the MRZS window ----
    std::function<void(uint16_t start)> OnModbusDecode;
    std::function<void(uint16_t reg)> OnModbusEncode;
    std::function<void(int code)> OnModbusFailed;
    std::function<void(uint8_t result)> OnModbusWritten;
    std::function<void()> OnModbusWriteStart;
    /// The busy (hourglass) cursor switched on or off.
    std::function<void(bool busy)> OnBusyCursor;
    /// A good reply was taken (after its decoding, before the next request): the window counts
    /// the progress of a sequence by it.
    std::function<void()> OnModbusReply;
    /// A sequence ended: after its last reply (failed false; called before the end's message
    /// or OnModbusWritten, so that a sequence started from there is a new one), or at its
    /// failure (failed true; after the error message).
    std::function<void(bool failed)> OnModbusSequenceEnd;
    /// RelayPortFailed may have changed (the window's port error label follows it).
    std::function<void()> OnRelayPortState;
    /// A sequence failed with this message (the exchange's error or the lost port's), called
    /// after OnModbusFailed: true when the receiver says it in a box of its own (the automatic
    /// test, which says one thing per cut), false or empty to let the link show it.
    std::function<bool(const std::string& text)> OnModbusFailureText;
    /// A read ended well: true when the receiver says it in a box of its own (what it adds to
    /// "Данные успешно считаны!"), false or empty to let the link show the message.
    std::function<bool()> OnModbusReadDone;
    /// A request waits long for its answer (ModbusWaitText) or goes again (ModbusRepeatText,
    /// ModbusAskAgainText): shown until its answer (OnModbusReply) or the end of its sequence.
    std::function<void(const std::string& text)> OnModbusWaiting;

    // ---- operations ----
    /// Builds the frame of request (which becomes ModbusRequest) and sends it when the port has
    /// room for it. A request that does not fit the buffers or the free transmit space is not
    /// sent; the reply's time-out then fails it. A port marked failed, found closed, or whose
    /// send fails (it is closed then and marked failed) sends nothing, and the sequence fails at
    /// once, from the event loop, with the lost port's message.
    void SendModbusRequest(const TModbusRequest& request);
    /// Appends a register to WriteQueue.
    void AddRegister(uint16_t reg);
    /// Checks RxBuffer (RxSize bytes) as the reply to request.
    bool CheckModbusReply(const TModbusRequest& request) const;
    /// The failure path: resends a request that may be repeated while attempts remain,
    /// otherwise ends the sequence with ModbusFailedText.
    void ModbusRetryOrFail();
    /// waitData's packet handler: a frame for one of the tries of the request outstanding. A
    /// good one is stored and chained once it is proven the request's answer (see the head of
    /// this file); one that no try owed explains, or a spoilt one, makes the request go
    /// again after a quiet line, or ends the sequence.
    void waitDataPacket(const uint8_t* data, size_t size);
    /// waitData's time-out handler.
    void waitDataTimeout();
    /// Drops the sequence running: nothing more is sent or waited for (its window went away).
    void StopSequence();
    /// A request waits for its answer, or for the line to be quiet before it goes again or its
    /// answer is taken.
    bool Waiting() const { return waitData.Enabled() || quiet_.Enabled(); }

    /// The hourglass cursor: on while a sequence runs. The link holds the program's busy cursor
    /// (platform/BusyCursor.h) from the start of a sequence to its end.
    void SetBusyCursor(bool busy);
    bool BusyCursor() const { return busy_; }

private:
    bool RunTimerOn() const { return RunTimer && RunTimer->Enabled(); }
    bool QueueAtEnd() const;
    void Encode(uint16_t reg);
    void Written(uint8_t result);
    void ClearStatus();
    void SequenceEnded(bool failed);
    /// "Данные успешно считаны!", or what the receiver of OnModbusReadDone says instead.
    void ReadDone();
    /// The failure path: a repeat while attempts remain, said by OnModbusWaiting; otherwise
    /// the end of the sequence.
    void RetryOrFail(ModbusRepeatCause cause);
    /// Ends the sequence running: the hourglass off, the run's hook, the message, the hooks.
    void FailSequence(const std::string& text);
    /// The request outstanding ends unanswered: the sequence fails with ModbusFailedText, or
    /// ModbusAnswersDifferText when its answers differed.
    void FailRequest();
    /// The port can no longer be used: marked, and a request outstanding fails at once.
    void MarkPortFailed();
    void PortLost();
    void SendNext();
    bool StoreRegisterImage();

    // ---- which request a frame answers ----
    int64_t Now() const;
    /// Sends a new request.
    void SendFresh();
    /// The shape of the next try of a read: the registers not yet answered, or, when an answer
    /// owed has the look of theirs, the first of two pieces whose looks nothing is owed. False
    /// when there is none (the registers as they are then). Any other request: as it is.
    bool PlanPiece(TModbusRequest& piece, int& packet);
    /// Sends the next piece of a read (PlanPiece) as a request of its own.
    void SendPiece();
    /// The request outstanding goes again: a read that a try of another request may answer in
    /// pieces of clean looks where there are such; otherwise as a try of the same request (its
    /// repeat, or its check).
    void SendAgain();
    /// Sends a try of the request outstanding.
    void SendTry();
    /// The answer taken into RxBuffer.
    void Store(const std::vector<uint8_t>& answer);
    /// Acts on what the answers say after a frame or a quiet line.
    void Step(ModbusAnswerStep step);
    /// Listens on for frames until the line has been quiet (shown while it waits).
    void Listen();
    /// (Re)starts the wait for a quiet line: from the last byte, bounded by the request's
    /// time-out from when the listening began.
    void WaitQuiet();
    void Take(const std::vector<uint8_t>& frame);
    int TimeOutMs() const;
    /// How long the line must be quiet now (the answer order's QuietMs for this request).
    int QuietMs() const;

    void Chain();
    void ChainAfterRead();
    void ReadEndRule();
    void ChainQueuedWrite05L();
    void ChainQueuedWrite05M();
    void ChainSequentialWrite05M();

    TModbusTransport* port_ = nullptr;
    std::unique_ptr<TModbusTransport> ownTransport_;  // the adapter of a bound SerialPort
    bool busy_ = false;
    std::optional<::BusyCursor> cursor_;  // open while busy_
    EventLoop* loop_;                     // nullptr: the program's loop
    TModbusAnswerOrder answers_;          // which request and try each frame answers
    TModbusRequest whole_;  // the request of the sequence, of which ModbusRequest may be a piece
    int wholePacket_ = 0;   // its packet size
    std::vector<uint16_t> words_;  // the registers of a read that its pieces have answered
    Timer lostTimer_;              // fails the outstanding request of a lost port from the loop
    Timer quiet_;                  // the line quiet long enough: a check goes
    int64_t listenUntil_ = 0;      // the quiet's bound: the request's time-out from its first frame
    int64_t lastByteMs_ = 0;       // when the line last brought bytes
    ModbusRepeatCause voidCause_ = ModbusRepeatCause::Spoilt;  // why the next try goes
    bool voided_ = false;  // the try after the quiet line is a repeat (an attempt)
    Timer slow_;           // a first attempt that waits long is shown
};
