#pragma once
// The exchange of the MRZS window with its relay: reading every setting into the object,
// writing the object's settings into the relay, the queued writes of the automatic test and the
// choice of the relay port. It drives the relay link (testsys/shell/modbus/ModbusLink.h), which
// sends the requests and chains them by the read and write sequences of the two variants; the
// exchange starts a sequence, decodes and encodes the registers (MrzsRegisters.h) and tells the
// window through its hooks.
//
// What it guarantees besides the sequences themselves:
//   - a read changes the object only when the whole read succeeded (the replies are decoded
//     into a copy that replaces the object's settings after the last one);
//   - a write sends the settings as they were when it started, and only when every value fits
//     its register: a setting that does not fit refuses the whole write before anything is
//     sent;
//   - a write that breaks off after the relay took part of it says so, with the link's cause,
//     in one box: the relay then holds a mixture of old and new settings, and the MRZS-05L's
//     function lists that the write had cleared and not yet filled again are empty (named), a
//     list it filled in part named unless its old codes complete it as meant (the codes the
//     relay held are known from the last read and the writes it confirmed since);
//   - a read leaves the object as the pages show it (their rules: a delay from its input's
//     list, a switch of an absent protection off), and where a write would then put a value
//     back otherwise than the relay holds it (such a delay, a function code or a bit the
//     program does not know), the box that ends the read says each such register once;
//   - a request that goes again, or waits long for its answer, is shown in the current action
//     while it waits (which registers, which attempt, why), and a sequence shows what it does,
//     how far it got and what it waits for on the window's activity line (ActivityText);
//   - no read or write starts while another runs or while the window shows a current action;
//   - a command that needs the relay opens a relay port that was lost again, so that a line
//     that came back is used without choosing the port again; a port that does not open is
//     said at once, naming the port.
//
// The window owns one exchange while it is open; its destruction removes every hook from the
// link and drops a sequence still running.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/SerialPort.h"
#include "testsys/modules/mrzs/MrzsRegisters.h"
#include "testsys/modules/mrzs/ObjMRZC.h"
#include "testsys/shell/modbus/ModbusLink.h"

/// Texts of the exchange.
inline constexpr const char* kMrzsUpdatingText = "Происходит обновление уставок!";
inline constexpr const char* kMrzsNoPortText = ModbusNoPortText;
inline constexpr const char* kMrzsPortTakenText = "Этот порт уже занят!";
inline constexpr const char* kMrzsPortFailedLabel = "COM порт недоступен!";
inline constexpr const char* kMrzsConfirmWriteText = "Вы действительно желаете записать уставки?";

/// The message of a write that the relay took only in part: `written` of `total` values
/// confirmed; the value of `unconfirmed` (when not 0) the relay may have taken too, its answer
/// never having come right.
std::string MrzsWriteIncompleteText(int written, int total, uint16_t unconfirmed = 0);
/// What a cut MRZS-05L write left of the relay's function lists: the lists empty now (named by
/// kind and item, with their count) and the ones written in part; empty when the write had
/// emptied none.
std::string MrzsCutListsText(const TMrzsCutLists05L& cut);
/// The message of a cut MRZS-05L write of `s` that the relay confirmed `written` values of:
/// MrzsWriteIncompleteText, or, once the write had emptied lists it fills, what they hold
/// (`before`: the relay's list registers when the write began, where known; CutLists05L).
std::string MrzsWriteIncompleteText05L(const TMrzsDeviceSettings& s, int written,
                                       uint16_t unconfirmed = 0,
                                       const std::map<uint16_t, uint16_t>& before = {});
/// The message that ends a read after which a write would change values the relay holds:
/// "Данные успешно считаны!" and a line for each (register, the relay's value, the write's).
std::string MrzsReadChangesText(const std::vector<TMrzsChangedValue>& changed);
/// What the activity line says of a sequence.
inline constexpr const char* kMrzsReadingText = "Чтение уставок из устройства";
inline constexpr const char* kMrzsWritingText = "Запись уставок в устройство";
inline constexpr const char* kMrzsChangingText = "Изменение уставок устройства";
/// The message of a write refused because a setting does not fit its register.
std::string MrzsValueDoesNotFitText(uint16_t reg);
/// The message of a write refused because a list assigns more functions than the relay holds.
std::string MrzsListTooLongText(uint16_t head);

class TMrzsExchange : private TStatusControl {
public:
    /// Binds the exchange to the link and the window's object (neither owned) and installs its
    /// hooks on the link; the link learns the object's variant.
    TMrzsExchange(TModbusLink& link, TObjMRZC& object, EventLoop* loop = nullptr);
    ~TMrzsExchange() override;
    TMrzsExchange(const TMrzsExchange&) = delete;
    TMrzsExchange& operator=(const TMrzsExchange&) = delete;

    // ---- what the window hears ----
    /// The object's relay settings were replaced by what was read (pages to refresh).
    std::function<void()> OnSettingsChanged;
    /// The object's step results were cleared by a read (result grids to refresh).
    std::function<void()> OnResultsCleared;
    /// The firmware text the relay gave before a write (the version edit).
    std::function<void(const std::string& text)> OnFirmware;
    /// A sequence started (busy) or ended.
    std::function<void(bool busy)> OnBusy;
    /// Requests answered so far of those the sequence needs.
    std::function<void(int done, int total)> OnProgress;
    /// The text of the window's current-action edit changed: the current action, and a
    /// request that waits long or goes again, while it waits (ShownStatus).
    std::function<void(const std::string& text)> OnStatusText;
    /// The automatic test's hooks: a request failed during a run; a queued write ended during
    /// a run with the result given to StartQueuedWrite.
    std::function<void(int code)> OnRunFailed;
    std::function<void(uint8_t result)> OnRunWritten;
    /// A sequence started here ended (failed: by a request that failed), after the link's
    /// message; the link may still clear the current action after it returns.
    std::function<void(bool failed)> OnSequenceEnd;
    /// The message of a failed sequence: true when the receiver says it itself (the automatic
    /// test); the message of a write broken off midway is then left to it too. Otherwise a
    /// write broken off midway says it in one box with what the relay took.
    std::function<bool(const std::string& text)> TakeFailureText;
    /// The relay port became unusable or usable again (PortFailed).
    std::function<void()> OnPortState;
    /// The activity line changed (ActivityText).
    std::function<void(const std::string& text)> OnActivity;

    /// The window's run timer: while it is enabled an automatic test runs, and the ends of
    /// sequences go to the run's hooks instead of message boxes. Null: never a run.
    void SetRunTimer(Timer* timer);

    // ---- the current action ----
    /// The window's current-action text (empty: none). The link clears it when a sequence
    /// fails and when a write of the MRZS-05L ends outside a run.
    void SetStatusText(const std::string& text);
    const std::string& StatusText() const { return status_; }
    /// What the edit shows: the current action, then the request that waits, if any.
    std::string ShownStatus() const;
    /// What a sequence running does, how far it got and what it waits for, shown on every page
    /// ("Чтение уставок из устройства: 3 из 11 — Ожидание ответа: …"); empty while none runs.
    std::string ActivityText() const;
    /// A sequence started here has not ended yet.
    bool Busy() const { return busy_; }

    // ---- the window's commands ----
    /// "Считать": refused with a message while busy, while the current action holds text, or
    /// while the relay port is not usable; otherwise clears the step results and starts the
    /// read of the variant. True when it started.
    bool ReadFromDevice();
    /// "Записать": the same refusals, then the question "Вы действительно желаете записать
    /// уставки?"; Yes starts the write of the variant. True when it started.
    bool WriteToDevice();
    /// The MRZS-05M write: the version and the access word are read first, then the settings
    /// from register 64 on. False when the port is not usable.
    bool WriteSettings05M();
    /// The MRZS-05L write: settings, switches, recorder times, then the lists in two passes;
    /// "Данные успешно записаны!" at the end when showMessage. False when the port is not
    /// usable or a value does not fit (its message shown).
    bool WriteSettings05L(bool showMessage);
    /// The automatic test's write of single registers, in order, their values taken from the
    /// object now. Its end reaches OnRunWritten with `result` during a run. False when nothing
    /// was started (no registers, the port not usable, a value that does not fit).
    bool StartQueuedWrite(const std::vector<uint16_t>& registers, uint8_t result);

    // ---- the relay port ----
    int RelayPortNumber = 2;  ///< COM number of the relay link
    int RelayPortBaud = RelayPortDefaultBaud;
    /// Device of a port number (SerialPortDevicePath by default; tests give a pty).
    std::function<std::string(int number)> PortDevice;
    /// Opens `port` with RelayPortNumber and RelayPortBaud for the link and keeps it as the
    /// relay port that the commands open again; the link's failure flag tells the outcome (also
    /// returned).
    bool OpenRelayPort(SerialPort& port);
    /// The relay port ready for a command: a port that was lost (or did not open) is opened
    /// again with the window's number and speed. False when it does not open; nothing is shown.
    bool EnsurePort();
    /// The port as the user knows it: "COM21 (/dev/ttyS20)".
    std::string PortName() const;
    /// The message of a relay port that cannot be used, naming it.
    std::string NoPortText() const;
    /// The port the user chose (0: the choice was cancelled, nothing changes). The test set's
    /// port is refused with "Этот порт уже занят!" and the relay port stays as it was; a port
    /// that does not open gives "Нет доступа к COM порту!" naming it and the failure state, its
    /// number kept. True when the chosen port is open.
    bool SelectRelayPort(SerialPort& port, int chosen, int testSetPortNumber);
    /// Whether the port error label ("COM порт недоступен!") is to be shown.
    bool PortFailed() const { return link_.RelayPortFailed; }

    const TMrzsDeviceSettings& Snapshot() const { return snapshot_; }

private:
    void SetText(const std::string& text) override;  // the link clears the current action
    void ShowRepeat(const std::string& text);
    void ShowStatus();
    void ShowActivity();

    bool RefuseCommand();
    void Begin(const char* action, int totalRequests, int totalWrites);
    void Finish();
    void Send(uint8_t function, uint16_t start, uint16_t count, int packet, int timeOut);
    bool Validate(const std::vector<uint16_t>& registers, bool firmware51);
    bool StartWrite05M();

    void Decode(uint16_t start);
    void Decode05M(uint16_t start);
    /// The registers a write after this read would change, for the box that ends it.
    void NoteChanges();
    bool ReadDone();
    bool FailureText(const std::string& text);
    void Encode(uint16_t reg);
    void Reply();
    void SequenceEnd(bool failed);
    std::vector<uint16_t> ReplyWords() const;
    bool Firmware51() const { return IsRelayVersion51(link_.RelayVersion); }

    std::string PortPath() const;

    TModbusLink& link_;
    TObjMRZC& object_;
    SerialPort* port_ = nullptr;  // the relay port last opened; not owned
    Timer idleRunTimer_;          // stands for the run timer while the window gives none
    std::string status_;
    std::string repeat_;  // the request that waits long or goes again, while it waits
    bool busy_ = false;
    TMrzsDeviceSettings staged_;    // a read decodes into this
    TMrzsDeviceSettings snapshot_;  // a write encodes from this
    int done_ = 0, total_ = 0;
    int written_ = 0, writes_ = 0;
    const char* action_ = "";
    bool fullWrite05L_ = false;                  // the write running is the MRZS-05L's whole write
    std::map<uint16_t, uint16_t> lists05L_;      // the MRZS-05L's list registers, where known
    std::map<uint16_t, uint16_t> listsAtWrite_;  // the same when the write running began
    std::map<uint16_t, uint16_t> read05M_;       // what an MRZS-05M read got, register by register
    std::vector<TMrzsChangedValue> changes_;     // what a write after the read would change
};
