/*
 * Runs the reading and writing of the relay's settings over a Modbus link. A command checks that
 * nothing else is running and that the port is open, copies the settings, calls Begin and sends
 * only the first request; the link then drives the rest through callbacks that decode replies,
 * supply values to write and report the end. Reads collect in staged_ and reach the object once
 * complete, while writes take their values from snapshot_, so edits made meanwhile do not get into
 * them. The two relay variants follow separate paths: one decodes each reply as it comes, the
 * other decodes a whole register image at the end. For the latter, lists05L_ remembers what the
 * relay's function lists are known to hold, which lets an interrupted write name the lists left
 * empty or incomplete.
 */
#include "testsys/modules/mrzs/MrzsExchange.h"

#include <algorithm>
#include <span>

#include "platform/MessageService.h"
#include "testsys/modules/mrzs/MrzsRegisters.h"
#include "testsys/modules/mrzs/MrzsSettingsEdits.h"

namespace {

// Packets and time-outs (ticks of 55 ms) of the first requests.
constexpr int kReadTimeOut = 100;
// 100 ticks of 55 ms are 5.5 s, and the 50 ticks below are 2.75 s.
constexpr int kWriteTimeOut05M = 100;
constexpr int kWriteTimeOut05L = 50;
// Totals for the progress display only; they do not control how many requests are sent. The four
// of the 05M are the blocks at 0, 512, 64 and 256 that Decode05M handles.
constexpr int kReadRequests05L = 11;
constexpr int kReadRequests05M = 4;

// Decides whether a reply counts as an accepted value and whether a failed request leaves a
// register in doubt.
bool IsWrite(uint8_t function) {
    return function == mfWriteSingle || function == mfWriteMultiple || function == mfDeviceWrite;
}

}  // namespace

// An unconfirmed register of 0 means there is none, and the second sentence is left out.
std::string MrzsWriteIncompleteText(int written, int total, uint16_t unconfirmed) {
    std::string text = "Запись уставок прервана! Устройство приняло " + std::to_string(written) +
                       " из " + std::to_string(total) +
                       " значений: в нём часть новых и часть прежних уставок. Повторите запись.";
    if (unconfirmed)
        text += "\nЗначение регистра " + std::to_string(unconfirmed) +
                " устройство могло принять: ответ на его запись не получен.";
    return text;
}

namespace {

/// "1–5", "1, 3, 6": item numbers, runs joined.
std::string Items(const std::vector<int>& items) {
    // Expects ascending numbers. {1, 2, 3, 5, 6} gives "1–3, 5, 6": a run of three or more is
    // joined by a dash, while a run of two is written out with a comma.
    std::string text;
    for (size_t k = 0; k < items.size();) {
        size_t e = k;
        while (e + 1 < items.size() && items[e + 1] == items[e] + 1) ++e;
        if (!text.empty()) text += ", ";
        text += std::to_string(items[k]);
        if (e > k) text += (e == k + 1 ? ", " : "–") + std::to_string(items[e]);
        k = e + 1;
    }
    return text;
}

/// The kinds of list in the words of the pages: of several items, of one.
struct ListKindName {
    TMrzsList kind;
    const char* several;
    const char* one;
};
// The order of this table is also the order in which ListsByKind names the kinds.
constexpr ListKindName kListKindNames[] = {
    {TMrzsList::Input, "дискретных входов", "дискретного входа"},
    {TMrzsList::Output, "дискретных выходов", "дискретного выхода"},
    {TMrzsList::Led, "светодиодов", "светодиода"},
    {TMrzsList::OFunc, "определяемых функций", "определяемой функции"},
    {TMrzsList::Button, "Ф-кнопок", "Ф-кнопки"},
    {TMrzsList::AnalogReg, "аналогового регистратора", "аналогового регистратора"},
    {TMrzsList::DiscretReg, "дискретного регистратора", "дискретного регистратора"},
};

/// "дискретного выхода 3", "определяемой функции 2 (источник 1)", "аналогового регистратора".
std::string ListName(uint16_t head) {
    // A register that belongs to no list is still named by its number, so the message stays
    // usable.
    const std::optional<TMrzsListRef05L> ref = ListOf05L(head);
    if (!ref) return "регистра " + std::to_string(head);
    for (const ListKindName& n : kListKindNames) {
        if (n.kind != ref->Kind) continue;
        // A recorder has a single list, so it gets no item number.
        if (ref->Kind == TMrzsList::AnalogReg || ref->Kind == TMrzsList::DiscretReg) return n.one;
        std::string text = std::string(n.one) + " " + std::to_string(ref->Item);
        // Source is 0 for lists that have no numbered source, and the bracket is then omitted.
        if (ref->Source) text += " (источник " + std::to_string(ref->Source) + ")";
        return text;
    }
    return {};
}

/// The lists of `heads` by kind: "дискретных входов 1–5; светодиодов 1, 6".
std::string ListsByKind(const std::vector<uint16_t>& heads) {
    std::string text;
    for (const ListKindName& n : kListKindNames) {
        std::vector<int> items;
        for (uint16_t head : heads) {
            const std::optional<TMrzsListRef05L> ref = ListOf05L(head);
            // A defined function can have several source lists, whose heads share one item number.
            // Only neighbours are compared, so the number appears once when those heads follow
            // each other in the input.
            if (ref && ref->Kind == n.kind && (items.empty() || items.back() != ref->Item))
                items.push_back(ref->Item);
        }
        if (items.empty()) continue;
        if (!text.empty()) text += "; ";
        text += n.kind == TMrzsList::AnalogReg || n.kind == TMrzsList::DiscretReg
                    ? std::string(n.one)
                    : std::string(n.several) + " " + Items(items);
    }
    return text;
}

std::string Values(const std::vector<uint16_t>& values) {
    // An empty list is spelled out, since a blank after the colon would read as a missing value.
    if (values.empty()) return "пусто";
    std::string text;
    for (uint16_t v : values) text += (text.empty() ? "" : ", ") + std::to_string(v);
    return text;
}

/// What a line names beside a register's number: the inputs' delays (MRZS-05M 86..91,
/// MRZS-05L 471..475), which the pages show from a list.
std::string RegisterMeaning(uint16_t reg) {
    // The number shown counts from 1 within its range: register 88 gives 88 - 86 + 1 = 3, and so
    // does 473 with 473 - 471 + 1.
    for (const auto& [first, count] : {std::pair{86, 6}, std::pair{471, 5}})
        if (reg >= first && reg < first + count)
            return " (задержка дискретного входа " + std::to_string(reg - first + 1) + ")";
    return {};
}

/// The lines of a box, at most this many of them.
constexpr size_t kShownLines = 20;

}  // namespace

// Returns an empty string when no list was left empty or partly written, and the caller chooses
// its wording by that. The closing advice is added only if something was reported.
std::string MrzsCutListsText(const TMrzsCutLists05L& cut) {
    std::string text;
    if (!cut.Empty.empty())
        text +=
            "Запись сначала очищает списки функций, потом заполняет их: сейчас в устройстве "
            "пусты " +
            std::to_string(cut.Empty.size()) + " из " + std::to_string(cut.Filled) + " списков — " +
            ListsByKind(cut.Empty) + ".";
    for (uint16_t head : cut.Partial)
        text += std::string(text.empty() ? "" : " ") + "Список функций " + ListName(head) +
                " записан не полностью.";
    if (!text.empty()) text += " Повторная команда \"Записать\" восстановит их.";
    return text;
}

// The total is worked out again from the settings, so `s` must be the same copy the write was made
// from; other settings could give another queue and a wrong count.
std::string MrzsWriteIncompleteText05L(const TMrzsDeviceSettings& s, int written,
                                       uint16_t unconfirmed,
                                       const std::map<uint16_t, uint16_t>& before) {
    const size_t total = WriteQueue05L(s).size();
    // A negative count would turn into a huge size_t, so it is raised to 0 first.
    const std::string lists =
        MrzsCutListsText(CutLists05L(s, static_cast<size_t>(std::max(written, 0)), before));
    // When no list was cut, the plain message about mixed new and old values is the accurate one.
    if (lists.empty()) return MrzsWriteIncompleteText(written, int(total), unconfirmed);
    std::string text = "Запись уставок прервана! Устройство приняло " + std::to_string(written) +
                       " из " + std::to_string(total) + " значений. " + lists;
    if (unconfirmed)
        text += "\nЗначение регистра " + std::to_string(unconfirmed) +
                " устройство могло принять: ответ на его запись не получен.";
    return text;
}

// Opens with the usual text for a finished read, because this box is shown in place of that one.
std::string MrzsReadChangesText(const std::vector<TMrzsChangedValue>& changed) {
    std::string text = std::string(ModbusReadDoneText) +
                       "\nЭти значения устройства программа показывает иначе, и команда "
                       "\"Записать\" запишет их изменёнными:";
    for (size_t k = 0; k < changed.size() && k < kShownLines; ++k) {
        const TMrzsChangedValue& c = changed[k];
        // An entry marked as a list must carry the list's head register, since the lookup of its
        // length is used unchecked. A list of 8 registers starting at 100 would be shown as
        // 100–107.
        if (c.List)
            text += "\nрегистры " + std::to_string(c.Register) + "–" +
                    std::to_string(c.Register + ListOf05L(c.Register)->Length - 1) +
                    " (список функций " + ListName(c.Register) + "): в устройстве " +
                    Values(c.Relay) + ", запись поставит " + Values(c.Written);
        else
            text += "\nрегистр " + std::to_string(c.Register) + RegisterMeaning(c.Register) +
                    ": в устройстве " + Values(c.Relay) + ", запись поставит " + Values(c.Written);
    }
    // With 23 changes, 20 are listed and the last line says that 3 more remain of 23 in all.
    if (changed.size() > kShownLines)
        text += "\n… и ещё " + std::to_string(changed.size() - kShownLines) + " (всего " +
                std::to_string(changed.size()) + ")";
    return text;
}

std::string MrzsValueDoesNotFitText(uint16_t reg) {
    return "Значение уставки не помещается в регистр " + std::to_string(reg) +
           " устройства. Запись не выполнена!";
}

std::string MrzsListTooLongText(uint16_t head) {
    return "Функций в списке (регистры с " + std::to_string(head) +
           ") больше, чем принимает устройство. Запись не выполнена!";
}

// The callbacks capture `this`, so the link must not call them after this object is gone; the
// destructor takes back everything set here. Both the link and the object are held by reference
// and have to outlive the exchange.
TMrzsExchange::TMrzsExchange(TModbusLink& link, TObjMRZC& object, EventLoop* loop)
    : link_(link), object_(object), idleRunTimer_(loop) {
    link_.ModbusRequest.Variant = object_.Variant;
    // The link gets an idle timer of this object until SetRunTimer supplies the real one.
    link_.RunTimer = &idleRunTimer_;
    link_.StatusControl = this;
    link_.OnModbusDecode = [this](uint16_t start) { Decode(start); };
    link_.OnModbusEncode = [this](uint16_t reg) { Encode(reg); };
    link_.OnModbusWriteStart = [this] { StartWrite05M(); };
    link_.OnModbusFailed = [this](int code) {
        if (OnRunFailed) OnRunFailed(code);
    };
    link_.OnModbusWritten = [this](uint8_t result) {
        if (OnRunWritten) OnRunWritten(result);
    };
    link_.OnModbusReply = [this] { Reply(); };
    link_.OnModbusWaiting = [this](const std::string& text) { ShowRepeat(text); };
    link_.OnModbusSequenceEnd = [this](bool failed) { SequenceEnd(failed); };
    link_.OnModbusFailureText = [this](const std::string& text) { return FailureText(text); };
    link_.OnModbusReadDone = [this] { return ReadDone(); };
    link_.OnRelayPortState = [this] {
        if (OnPortState) OnPortState();
    };
}

TMrzsExchange::~TMrzsExchange() {
    // A running sequence is stopped before the callbacks are removed, so the link does not carry
    // on with an exchange that nobody handles.
    if (busy_) {  // nothing of this window may be called any more
        link_.StopSequence();
        link_.SetBusyCursor(false);
    }
    link_.OnModbusDecode = nullptr;
    link_.OnModbusEncode = nullptr;
    link_.OnModbusWriteStart = nullptr;
    link_.OnModbusFailed = nullptr;
    link_.OnModbusWritten = nullptr;
    link_.OnModbusReply = nullptr;
    link_.OnModbusWaiting = nullptr;
    link_.OnModbusSequenceEnd = nullptr;
    link_.OnModbusFailureText = nullptr;
    link_.OnModbusReadDone = nullptr;
    link_.OnRelayPortState = nullptr;
    // RunTimer may point to the idle timer, which is a member and disappears with this object.
    link_.RunTimer = nullptr;
    link_.StatusControl = nullptr;
}

void TMrzsExchange::SetRunTimer(Timer* timer) {
    // A null timer means going back to the idle one, so the link is not left with a null pointer.
    link_.RunTimer = timer ? timer : &idleRunTimer_;
}

void TMrzsExchange::SetStatusText(const std::string& text) {
    SetText(text);
}

// The ordinary status and the note about a repeated request are stored apart, so clearing the note
// brings the earlier status back.
void TMrzsExchange::SetText(const std::string& text) {
    status_ = text;
    ShowStatus();
}

void TMrzsExchange::ShowRepeat(const std::string& text) {
    repeat_ = text;
    ShowStatus();
    ShowActivity();
}

std::string TMrzsExchange::ActivityText() const {
    if (!busy_) return {};
    // The total can be an estimate, so the count is capped to avoid showing more requests done
    // than planned.
    std::string text = std::string(action_) + ": " + std::to_string(std::min(done_, total_)) +
                       " из " + std::to_string(total_);
    return repeat_.empty() ? text : text + " — " + repeat_;
}

void TMrzsExchange::ShowActivity() {
    if (OnActivity) OnActivity(ActivityText());
}

// Returns true when the failure has been dealt with here or by TakeFailureText, and false when the
// text still has to be shown.
bool TMrzsExchange::FailureText(const std::string& text) {
    // The box says how the sequence ended: nothing waits any more.
    repeat_.clear();
    ShowStatus();
    // The activity line is cleared directly because busy_ is still set here, and ActivityText
    // would return the progress again.
    if (OnActivity) OnActivity({});
    // The value whose write failed may have been taken all the same (its answer lost on the
    // way back): what the register holds is not known.
    const TModbusRequest& r = link_.ModbusRequest;
    const uint16_t unconfirmed = IsWrite(r.Function) ? r.Start : 0;
    // Reply updates only registers already in the map, so an erased one stays unknown until the
    // next complete read fills the map anew. For a register outside the lists this does nothing.
    if (unconfirmed) lists05L_.erase(unconfirmed);
    if (TakeFailureText && TakeFailureText(text)) return true;
    // A write cut in the middle: what the relay took, and why, in one box.
    if (written_ > 0 && written_ < writes_) {
        // Reached only when some but not all values were accepted. Reads, and the 05M write before
        // its first value, have writes_ at 0 and so cannot get here. The list details apply to the
        // full 05L write alone, since only that one clears lists before filling them.
        ShowError((fullWrite05L_
                       ? MrzsWriteIncompleteText05L(snapshot_, written_, unconfirmed, listsAtWrite_)
                       : MrzsWriteIncompleteText(written_, writes_, unconfirmed)) +
                  "\n" + text);
        return true;
    }
    return false;
}

bool TMrzsExchange::ReadDone() {
    if (changes_.empty()) return false;
    ShowWarning(MrzsReadChangesText(changes_));
    // Cleared once shown, so a later call does not repeat the warning.
    changes_.clear();
    return true;
}

std::string TMrzsExchange::ShownStatus() const {
    if (repeat_.empty()) return status_;
    return status_.empty() ? repeat_ : status_ + " — " + repeat_;
}

void TMrzsExchange::ShowStatus() {
    if (OnStatusText) OnStatusText(ShownStatus());
}

// ---- starting and ending ----------------------------------------------------------------------

bool TMrzsExchange::RefuseCommand() {
    // A status text that is not empty also blocks commands, even when this exchange is idle.
    // Whoever sets one with SetStatusText must clear it again.
    if (busy_ || !status_.empty()) {
        ShowError(kMrzsUpdatingText);
        return true;
    }
    // Checked after the busy test, so a running exchange does not have its port reopened
    // underneath it.
    if (!EnsurePort()) {
        ShowError(NoPortText());
        return true;
    }
    return false;
}

// Resets what belongs to one run, so it must come before Send and before flags such as
// fullWrite05L_ are set. lists05L_ is left alone because it describes the relay across several
// runs. A caller that does not yet know its number of writes passes 0.
void TMrzsExchange::Begin(const char* action, int totalRequests, int totalWrites) {
    busy_ = true;
    action_ = action;
    done_ = written_ = 0;
    total_ = totalRequests;
    writes_ = totalWrites;
    fullWrite05L_ = false;
    changes_.clear();
    read05M_.clear();
    link_.ModbusRequest.Variant = object_.Variant;
    if (OnBusy) OnBusy(true);
    if (OnProgress) OnProgress(0, total_);
    ShowActivity();
}

void TMrzsExchange::Finish() {
    // The cursor is reset even when nothing is running; the callbacks below fire only for a run
    // that was active, so calling this twice is harmless.
    link_.SetBusyCursor(false);
    if (!busy_) return;
    busy_ = false;
    if (OnBusy) OnBusy(false);
    ShowActivity();
}

// Sends only the first request of a sequence, with a fresh retry count. A count of 0 marks a write
// of a single register, whose value Encode puts into the request before it goes out.
void TMrzsExchange::Send(uint8_t function, uint16_t start, uint16_t count, int packet,
                         int timeOut) {
    TModbusRequest& r = link_.ModbusRequest;
    r.Address = object_.NumInNet;
    r.Function = function;
    r.Start = start;
    r.Count = count;
    if (count == 0) Encode(start);
    link_.ModbusRetries = 0;
    link_.waitData.PacketSize = packet;
    link_.waitData.TimeOut = timeOut;
    // The wait is armed before the request is sent, so the reply's expected size and time-out are
    // already in place.
    link_.waitData.SetEnabled(true);
    link_.SetBusyCursor(true);
    link_.SendModbusRequest(r);
}

// Tries every value before anything is sent, so a refusal leaves the relay unchanged. Encode
// relies on this: it writes 0 for a value that cannot be encoded. It checks snapshot_, which
// therefore has to be taken first.
bool TMrzsExchange::Validate(const std::vector<uint16_t>& registers, bool firmware51) {
    const bool l = object_.Variant == kMrzsVariant05L;
    for (uint16_t reg : registers) {
        if (l && ListHead05L(reg) >= 0) continue;  // codes always fit
        const auto v = l ? EncodeSettingsRegister05L(snapshot_, reg)
                         : EncodeRegister05M(snapshot_, reg, firmware51);
        if (!v) {
            ShowError(MrzsValueDoesNotFitText(reg));
            return false;
        }
    }
    if (l)
        for (uint16_t head : OverfullLists05L(snapshot_)) {
            ShowError(MrzsListTooLongText(head));
            return false;
        }
    return true;
}

void TMrzsExchange::Reply() {
    if (!repeat_.empty()) ShowRepeat({});  // the request that waited was answered
    // Counts replies of both kinds, while written_ counts accepted writes only; a write that
    // begins with reads therefore has done_ ahead of written_.
    ++done_;
    const TModbusRequest& r = link_.ModbusRequest;
    if (IsWrite(r.Function)) {
        ++written_;
        // Keeps the picture of the relay's lists current during a write. Registers not in the map
        // are skipped, so before the first complete read nothing is recorded.
        if (r.Count == 0 && lists05L_.contains(r.Start)) lists05L_[r.Start] = r.Value;
    }
    if (OnProgress) OnProgress(std::min(done_, total_), total_);
    ShowActivity();
}

void TMrzsExchange::SequenceEnd(bool failed) {
    // Finish clears busy_, so the state is saved first. If a run was already finished elsewhere,
    // as when StartWrite05M refuses, OnSequenceEnd is not called for it.
    const bool wasBusy = busy_;
    if (!repeat_.empty()) ShowRepeat({});
    Finish();
    if (wasBusy && OnSequenceEnd) OnSequenceEnd(failed);
}

// ---- the commands -------------------------------------------------------------------------------

bool TMrzsExchange::ReadFromDevice() {
    if (RefuseCommand()) return false;
    // Results are cleared before the first request goes out, so they are gone even if the read
    // then fails.
    object_.ClearStepResults();
    object_.ClearResults(0);
    if (OnResultsCleared) OnResultsCleared();
    // Decode05M uses this flag to tell the mask block of a read from the access word of a write,
    // both of which arrive from register 256.
    link_.StateRead = false;
    link_.WritePending = false;
    // Starting from the current settings keeps the fields that no reply covers.
    staged_ = object_.Device();
    if (object_.Variant == kMrzsVariant05L) {
        // Replies of this variant are not decoded one by one; Decode acts once, on the complete
        // image.
        link_.DecodeReplies = false;
        Begin(kMrzsReadingText, kReadRequests05L, 0);
        Send(mfReadHolding, 0, 11, ModbusReadPacketSize(11), kReadTimeOut);
    } else {
        link_.DecodeReplies = true;
        Begin(kMrzsReadingText, kReadRequests05M, 0);
        Send(mfReadCoils, 0, 5, ModbusReadPacketSize(5), kReadTimeOut);
    }
    return true;
}

bool TMrzsExchange::WriteToDevice() {
    // The refusal comes before the question, so the user is not asked to confirm a write that
    // cannot start.
    if (RefuseCommand()) return false;
    if (AskQuestion(kMrzsConfirmWriteText, mbYesNo) != mrYes) return false;
    return object_.Variant == kMrzsVariant05L ? WriteSettings05L(true) : WriteSettings05M();
}

bool TMrzsExchange::WriteSettings05M() {
    if (!EnsurePort()) return false;
    // The copy is taken before the preliminary reads, so an edit made while they run is not
    // written.
    snapshot_ = object_.Device();
    link_.DecodeReplies = true;
    link_.StateRead = true;  // the version and access-word reads lead on to the writes
    link_.WritePending = false;
    link_.DeviceWriteMode = false;
    // The version and the access word, then the settings; the firmware decides their number.
    Begin(kMrzsWritingText, 2 + static_cast<int>(WriteRegisters05M(false).size()), 0);
    // Reads the firmware version, because the set of registers to write depends on it. The total
    // given to Begin is an estimate until StartWrite05M corrects it.
    Send(mfReadCoils, 4, 1, ModbusReadPacketSize(1), kReadTimeOut);
    return true;
}

// Called by the link after the version and the access word have been read. This is the last point
// at which the write can be refused with the relay's settings untouched.
bool TMrzsExchange::StartWrite05M() {
    if (link_.RelayPortFailed) {
        Finish();
        ShowError(NoPortText());
        return false;
    }
    const bool firmware51 = Firmware51();
    const std::vector<uint16_t> regs = WriteRegisters05M(firmware51);
    if (!Validate(regs, firmware51)) {  // nothing written yet
        Finish();
        return false;
    }
    // Two replies already received and 40 registers to write would make a total of 42 requests but
    // 40 writes, the number an interruption is measured against.
    total_ = done_ + static_cast<int>(regs.size());
    writes_ = static_cast<int>(regs.size());
    ShowActivity();
    link_.DecodeReplies = true;
    link_.WritePending = false;
    Send(mfWriteSingle, 64, 0, 8, kWriteTimeOut05M);
    return true;
}

bool TMrzsExchange::WriteSettings05L(bool showMessage) {
    if (!EnsurePort()) return false;
    snapshot_ = object_.Device();
    const std::vector<uint16_t> queue = WriteQueue05L(snapshot_);
    // Checked before the link's queue and flags are changed, so a refused write leaves them as
    // they were.
    if (!Validate(queue, false)) return false;
    link_.ShowWrittenMessage = showMessage;
    link_.WritePending = false;
    link_.StateRead = false;
    link_.WriteQueue = queue;
    link_.WriteIndex = 1;  // the first one goes now
    TModbusRequest& r = link_.ModbusRequest;
    // State 1 selects the clearing pass, in which Encode supplies 0 for list registers; in other
    // states it supplies their codes.
    r.WriteState = 1;
    r.WatchedRegister = kPassSwitchRegister05L;
    r.ReplacementRegister = 0;
    Begin(kMrzsWritingText, static_cast<int>(queue.size()), static_cast<int>(queue.size()));
    // Set after Begin, which resets it.
    fullWrite05L_ = true;
    // The lists as they were before the write. lists05L_ changes with each accepted value, so the
    // message about an interrupted write needs this separate copy, taken before the first request.
    listsAtWrite_ = lists05L_;
    Send(mfWriteSingle, queue.front(), 0, 8, kWriteTimeOut05L);
    return true;
}

// Writes just the given registers, without a message at the end. Returns false if the list is
// empty, the port cannot be opened or a value does not fit; nothing has been sent in those cases.
bool TMrzsExchange::StartQueuedWrite(const std::vector<uint16_t>& registers, uint8_t result) {
    if (registers.empty() || !EnsurePort()) return false;
    const bool l = object_.Variant == kMrzsVariant05L;
    snapshot_ = object_.Device();
    if (!Validate(registers, Firmware51())) return false;
    link_.DecodeReplies = true;
    link_.WriteQueue = registers;
    link_.WriteIndex = 0;
    link_.ShowWrittenMessage = false;
    link_.WritePending = true;
    link_.DeviceWriteMode = false;
    link_.StateRead = false;
    link_.WriteResult = result;
    // With state 0 a list register is sent with its code straight away, without the clearing pass
    // of a full write.
    link_.ModbusRequest.WriteState = 0;
    link_.ModbusRequest.ReplacementRegister = 0;
    const int timeOut = l ? kWriteTimeOut05L : kWriteTimeOut05M;
    const int n = static_cast<int>(registers.size());
    const uint16_t first = registers.front();
    // The first register alone decides the route for the whole queue. Three registers starting at
    // 300 take the second branch on the 05M, with 4 requests and 3 writes, but the first on the
    // 05L, with 3 and 3.
    if (first < (l ? 1000 : 256)) {
        Begin(kMrzsChangingText, n, n);
        // The first register goes out here, so the queue continues from the second. In the other
        // branch the index stays 0, because the first request is a read and no register has been
        // written yet.
        link_.WriteIndex = 1;
        Send(mfWriteSingle, first, 0, 8, timeOut);
    } else {
        // The relay's own write: its access word is read first.
        Begin(kMrzsChangingText, n + 1, n);
        link_.StateRead = true;
        // Two bytes more than a reply of one word: the relay adds a second word, which Decode05M
        // stores as DeviceWordValue.
        Send(mfDeviceRead, first, 1, ModbusReadPacketSize(1) + 2, timeOut);
    }
    return true;
}

// ---- decoding and encoding ----------------------------------------------------------------------

std::vector<uint16_t> TMrzsExchange::ReplyWords() const {
    // Only the RxSize bytes received are looked at, not the rest of the buffer.
    const std::span<const uint8_t> reply(link_.RxBuffer.data(), static_cast<size_t>(link_.RxSize));
    const size_t n = ModbusReplyWordCount(reply, link_.ModbusRequest.Function);
    std::vector<uint16_t> words(n);
    for (size_t k = 0; k < n; ++k) words[k] = ModbusReplyWord(reply, k);
    return words;
}

void TMrzsExchange::Decode(uint16_t start) {
    if (object_.Variant != kMrzsVariant05L) {
        Decode05M(start);
        return;
    }
    if (start != 0) return;
    // The end of the read: the whole image is there.
    staged_ = object_.Device();
    DecodeImage05L(link_.RegisterImage, staged_);
    lists05L_.clear();
    // Every list register is entered, including those that hold 0, since Reply and the message
    // about an interrupted write depend on the map being complete.
    for (uint16_t head : ListHeads05L())
        for (uint16_t r = head; r < head + ListOf05L(head)->Length; ++r)
            lists05L_[r] = link_.RegisterImage[r];
    link_.RelayVersion = MrzsFirmwareText(staged_.VerProg);
    // Must precede NoteChanges, which adjusts the object's own settings in place.
    object_.Device() = staged_;
    NoteChanges();
    object_.BuildCharacteristic();
    if (OnSettingsChanged) OnSettingsChanged();
}

void TMrzsExchange::NoteChanges() {
    // The pages show the settings by their rules (a delay from its list, a switch of a
    // protection that is absent off), and a write puts what they show: the object takes the
    // settings so at once, and the box that ends the read says where the relay holds otherwise.
    TMrzsDeviceSettings& shown = object_.Device();
    NormalizeMrzsDevice(shown, object_.Variant, Firmware51());
    NormalizeMrzsDelays(shown, object_.Variant);
    // Compares the relay's raw words with what the adjusted settings would write. A delay that the
    // adjustment moves to a value from its list thus appears with both numbers.
    changes_ = object_.Variant == kMrzsVariant05L
                   ? ChangedOnWrite05L(link_.RegisterImage, shown)
                   : ChangedOnWrite05M(read05M_, shown, Firmware51());
}

void TMrzsExchange::Decode05M(uint16_t start) {
    const std::vector<uint16_t> w = ReplyWords();
    // The raw words are kept for the comparison in NoteChanges. The block at 256 is left out
    // during a write, when it carries the access word and not the masks. Words beyond the
    // requested count are ignored.
    if (start == 64 || start == 512 || (start == 256 && !link_.StateRead))
        for (size_t k = 0; k < w.size() && k < link_.ModbusRequest.Count; ++k)
            read05M_[uint16_t(start + k)] = w[k];
    switch (start) {
        case 0:
            DecodeIdentity05M(w, staged_);
            // The settings block that follows has the size of this firmware.
            link_.RelayVersion = MrzsFirmwareText(staged_.VerProg);
            return;
        case 4:  // before a write
            // An empty reply leaves the known version as it is. Otherwise it goes straight into
            // the object, since this step belongs to a write and nothing is being staged.
            if (w.empty()) return;
            object_.VerProg = w[0];
            link_.RelayVersion = object_.FirmwareText();
            if (OnFirmware) OnFirmware(link_.RelayVersion);
            return;
        case 512:
            DecodeFeeder05M(w, staged_);
            return;
        case 64:
            DecodeSettings05M(w, Firmware51(), staged_);
            return;
        case 256:
            if (link_.StateRead) {  // a write: the word after the requested one
                if (w.size() >= 2) link_.DeviceWordValue = w[1];
                return;
            }
            DecodeMasks05M(w, Firmware51(), staged_);
            // The earlier blocks only fill staged_, so a read that breaks off before this one
            // leaves the object's settings as they were.
            object_.Device() = staged_;  // the last reply of the read
            NoteChanges();
            object_.BuildCharacteristic();
            if (OnSettingsChanged) OnSettingsChanged();
            return;
        default:
            return;
    }
}

// Fills in the value of one register when the link is about to write it. It reads snapshot_, not
// the object.
void TMrzsExchange::Encode(uint16_t reg) {
    TModbusRequest& r = link_.ModbusRequest;
    uint16_t value = 0;
    if (object_.Variant == kMrzsVariant05L) {
        if (ListHead05L(reg) >= 0) {
            // The value stays 0 in this pass. Only a list's first register is named as the
            // replacement; the other registers of the list leave that field alone.
            if (r.WriteState == 1) {
                // First pass: the list is cleared through its first register.
                if (IsListHead05L(reg)) r.ReplacementRegister = reg;
            } else {
                // In the filling pass a replacement left over from clearing would send the code to
                // the wrong register, so it is reset first.
                r.ReplacementRegister = 0;
                value = EncodeListRegister05L(snapshot_, reg);
            }
        } else {
            // The fallback to 0 only satisfies the type; Validate has already refused values that
            // cannot be encoded.
            value = EncodeSettingsRegister05L(snapshot_, reg).value_or(0);
        }
    } else {
        value = EncodeRegister05M(snapshot_, reg, Firmware51()).value_or(0);
    }
    r.Value = value;
    link_.WriteValues[0] = value;
}

// ---- the relay port -----------------------------------------------------------------------------

std::string TMrzsExchange::PortPath() const {
    // A PortDevice callback, when set, takes precedence over the system's own mapping from number
    // to path.
    return PortDevice ? PortDevice(RelayPortNumber) : SerialPortDevicePath(RelayPortNumber);
}

std::string TMrzsExchange::PortName() const {
    // Port 3 is shown as "COM3" followed by its path in brackets, or as "COM3" alone when no path
    // is known.
    const std::string path = PortPath();
    const std::string com = "COM" + std::to_string(RelayPortNumber);
    return path.empty() ? com : com + " (" + path + ")";
}

std::string TMrzsExchange::NoPortText() const {
    return ModbusPortLostText(PortName());
}

bool TMrzsExchange::OpenRelayPort(SerialPort& port) {
    // The port is remembered even if opening fails, so that EnsurePort can try it again at the
    // next command.
    port_ = &port;
    const bool opened = link_.OpenRelayPort(port, PortPath(), RelayPortBaud);
    link_.RelayPortName = PortName();
    return opened;
}

// Keeps a port that is open and has not failed, and otherwise reopens the last one used. Before
// the first OpenRelayPort there is none to reopen, and the answer is false.
bool TMrzsExchange::EnsurePort() {
    const TModbusTransport* t = link_.RelayPort();
    if (!link_.RelayPortFailed && t && t->IsOpen()) return true;
    return port_ && OpenRelayPort(*port_);
}

bool TMrzsExchange::SelectRelayPort(SerialPort& port, int chosen, int testSetPortNumber) {
    // No choice was made, so this returns without a message.
    if (chosen <= 0) return false;
    if (chosen == testSetPortNumber) {
        // The test set's line is never opened as the relay's; the relay port stays as it was.
        ShowError(kMrzsPortTakenText);
        return false;
    }
    port.Close();
    // The number must be set before opening, because the path is derived from it. It stays set if
    // opening fails, so later attempts go to the newly chosen port and not back to the previous
    // one.
    RelayPortNumber = chosen;
    if (OpenRelayPort(port)) return true;
    ShowError(NoPortText());
    return false;
}
