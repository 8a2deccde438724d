#pragma once
// The Modbus exchange of the link data module on the relay port: one request at a time, each
// reply collected by size, checked, stored and chained to the next request of a read or write
// sequence of an MRZS relay. The MRZS window starts a sequence with one request and hears of
// its end through the hooks.
//
// An answer is taken only for the request it answers. A Modbus RTU answer does not name its
// request, so the link keeps count of the tries it sent and the frames that came for them:
//   - a try that got no answer in its time-out may still be answered later; until long after,
//     a frame that looks like its answer (address, function and byte count of a read; address,
//     function and register of a write) is dropped wherever it comes, unless it looks like the
//     answer of the request outstanding;
//   - a request whose answer would look like one still owed to an earlier request does not go
//     until that answer came or could no longer come (its try's time-out once more), so that
//     no answer is ever ambiguous between two requests;
//   - once a request went again, the frames that come are answers to one of its tries: after a
//     good one the link listens the line's time for another (the frame on the line and the
//     relay's own answer time); two that differ are not told apart (the relay's registers
//     changed between the tries, and the line may have held either answer), so the request
//     goes once more, alone, and its answer stands;
//   - a request whose tries were all answered, or that went only once, takes its answer at
//     once, whatever an earlier answer held.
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
/// repeats, each after a missing or spoiled reply (only a request that may be repeated,
/// ModbusRequestRepeatable).
inline constexpr int ModbusAttempts = 3;

/// What a request sent again is shown by while it waits: why, what it asks, which attempt and
/// how long it waits at most ("Повтор запроса (нет ответа): чтение регистров 64–98, попытка 2
/// из 3, до 27.5 с").
std::string ModbusRepeatText(const TModbusRequest& request, int attempt, int attempts,
                             bool timedOut, int timeOutMs);
/// What a request is shown by when it goes once more because two of its tries were answered
/// with different values ("Повтор запроса (ответы на попытки различаются): чтение регистров
/// 1480–1599, до 2.75 с").
std::string ModbusAskAgainText(const TModbusRequest& request, int timeOutMs);
/// What a request is shown by while it waits for the late answer still owed to an earlier one
/// that looks like its own ("Ожидание опоздавшего ответа: чтение регистров 1480–1599, до
/// 5.5 с").
std::string ModbusLateAnswerText(const TModbusRequest& owedTo, int waitMs);
/// What a first attempt is shown by once it has waited ModbusSlowAnswerMs: what it asks, and
/// how long it waits at most ("Ожидание ответа: чтение регистров 64–98, попытка 1 из 3, до
/// 27.5 с").
std::string ModbusWaitText(const TModbusRequest& request, int attempts, int timeOutMs);
/// An answer later than this is shown as awaited (the relay answers in milliseconds).
inline constexpr int ModbusSlowAnswerMs = 2000;
/// The relay's own time to answer, beyond the line's time for the frames: after a good answer
/// to a request that went again, the link listens this long (and the line's time) for the
/// answer of another try.
inline constexpr int ModbusRelayAnswerMs = 500;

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
    /// The relay line's speed (OpenRelayPort), which bounds the wait for a late answer.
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
    /// A request waits long for its answer (ModbusWaitText), goes again (ModbusRepeatText,
    /// ModbusAskAgainText) or waits for an answer owed to an earlier one before it goes
    /// (ModbusLateAnswerText): shown until its answer (OnModbusReply) or the end of its
    /// sequence.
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
    /// good one is stored, checked and chained once it is known to stand (see the head of this
    /// file); a spoilt one goes again or ends the sequence.
    void waitDataPacket(const uint8_t* data, size_t size);
    /// waitData's time-out handler.
    void waitDataTimeout();
    /// Drops the sequence running: nothing more is sent or waited for (its window went away).
    void StopSequence();
    /// A request waits for its answer, for the answer of another of its tries, or for an answer
    /// still owed to an earlier request before it goes.
    bool Waiting() const { return waitData.Enabled() || guard_.Enabled() || defer_.Enabled(); }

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
    /// The failure path: a repeat while attempts remain (`timedOut`: no answer came), said by
    /// OnModbusWaiting; otherwise the end of the sequence.
    void RetryOrFail(bool timedOut);
    /// Ends the sequence running: the hourglass off, the run's hook, the message, the hooks.
    void FailSequence(const std::string& text);
    /// The port can no longer be used: marked, and a request outstanding fails at once.
    void MarkPortFailed();
    void PortLost();
    void SendNext();
    bool StoreRegisterImage();

    // ---- which request a frame answers ----
    /// An answer a try may still get: what it looks like, until when it may come.
    struct TOwedAnswer {
        TModbusRequest Request;     ///< what the try asked
        std::vector<uint8_t> Head;  ///< the bytes every answer to it begins with
        size_t Length = 0;          ///< the bytes of such an answer
        int64_t WaitUntil = 0;      ///< a request whose answer looks the same waits until then
        int64_t DropUntil = 0;      ///< a frame that looks like it is dropped until then
        bool Looks(const TOwedAnswer& o) const { return Head == o.Head && Length == o.Length; }
    };
    /// What an answer to the request outstanding looks like.
    TOwedAnswer AnswerLook() const;
    int64_t Now() const;
    /// Sends a new request, or holds it while an answer of its look is owed to an earlier one.
    void SendFresh();
    /// Sends a try of the request outstanding.
    void SendTry();
    /// waitData's StrayFrame: a frame owed to an earlier request at the front of what came.
    size_t StrayFront(const uint8_t* data, size_t size);
    /// The tries of the request outstanding that got no frame become owed answers (the latest
    /// tries: the relay answers in order), and the request's count starts afresh.
    void OweUnanswered();
    /// The good answers that came for the tries decide: alike, the last is taken; else the
    /// request goes once more.
    void Decide();
    void Take(const std::vector<uint8_t>& frame);

    void Chain();
    void ChainAfterRead();
    void ReadEndRule();
    void ChainQueuedWrite05L();
    void ChainQueuedWrite05M();
    void ChainSequentialWrite05M();

    TModbusTransport* port_ = nullptr;
    std::unique_ptr<TModbusTransport> ownTransport_;  // the adapter of a bound SerialPort
    bool busy_ = false;
    std::optional<::BusyCursor> cursor_;      // open while busy_
    EventLoop* loop_;                         // nullptr: the program's loop
    std::vector<TOwedAnswer> owed_;           // answers earlier requests may still get
    std::vector<int64_t> sentAt_;             // when each try of the request outstanding went
    int answered_ = 0;                        // frames that came for those tries
    std::vector<std::vector<uint8_t>> good_;  // the good ones among them
    Timer lostTimer_;        // fails the outstanding request of a lost port from the loop
    Timer guard_;            // after a good answer, the line's time for the answer of another try
    Timer defer_;            // a request held for an answer owed to an earlier one
    bool heldBack_ = false;  // the request about to go was held (and said so)
    Timer slow_;             // a first attempt that waits long is shown
};
