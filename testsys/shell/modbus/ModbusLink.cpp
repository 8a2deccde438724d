/*
 * Runs the request and reply sequences of the relay link over a serial transport. A request goes
 * from SendFresh through SendPiece to SendTry; its reply comes back through the collector waitData
 * to answers_, and Step acts on what that decides: take the frame, listen on, ask again or fail. A
 * taken answer is stored, decoded and handed to Chain, which fills ModbusRequest and the packet
 * size for the next request, until the sequence ends. whole_ holds the request as asked while
 * ModbusRequest may be just a piece of it, so messages and chaining use whole_ or restore it
 * first. Timers carry time-outs, quiet waits and port failures.
 */
#include "testsys/shell/modbus/ModbusLink.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "platform/MessageService.h"
#include "testsys/shell/modbus/ModbusSerialTransport.h"

namespace {

/// The lost port's failure comes from the loop, as soon as it runs again.
constexpr int kLostPortDelayMs = 1;

/// Appends a word high byte first.
void PutWord(std::vector<uint8_t>& out, uint16_t w) {
    out.push_back(static_cast<uint8_t>(w >> 8));
    out.push_back(static_cast<uint8_t>(w & 0xFF));
}

/// Milliseconds as seconds with the decimals they need ("27.5", "5.5", "3").
std::string FormatSeconds(int ms) {
    std::string s = std::to_string(ms / 1000);
    // Writes decimals until nothing is left: 27500 gives "27" and then ".5"; 5050 gives "5", ".0"
    // and "5", so the zero in between is kept.
    for (int rest = ms % 1000, d = 100; rest > 0 && d > 0; rest %= d, d /= 10)
        s += (d == 100 ? "." : "") + std::to_string(rest / d);
    return s;
}

/// "регистра 67" or "регистров 64–98".
std::string Registers(uint16_t start, uint16_t count) {
    if (count <= 1) return "регистра " + std::to_string(start);
    // The end is inclusive: start 64 with 35 registers reads 64–98.
    return "регистров " + std::to_string(start) + "–" + std::to_string(start + count - 1);
}

/// What a request asks: "чтение регистров 64–98", "запись регистра 66 = 120".
std::string Asked(const TModbusRequest& request) {
    if (IsModbusRead(request.Function)) return "чтение " + Registers(request.Start, request.Count);
    // A count of 0 marks a write of one register, whose value is in the request itself and can be
    // shown.
    if (request.Count == 0)
        return "запись " + Registers(request.Start, 1) + " = " + std::to_string(request.Value);
    return "запись " + Registers(request.Start, request.Count);
}

/// Why a request goes again or waits for a quiet line, as its texts say it.
const char* Cause(ModbusRepeatCause cause) {
    switch (cause) {
        case ModbusRepeatCause::NoAnswer:
            return "нет ответа";
        case ModbusRepeatCause::Spoilt:
            return "ответ искажён";
        case ModbusRepeatCause::Foreign:
            return "лишний ответ";
    }
    return "";
}

// Spoilt and Foreign borrow the words of Cause, so a quiet wait and the repeat after it give the
// same reason.
const char* Doubt(ModbusDoubt why) {
    switch (why) {
        case ModbusDoubt::Try:
            return "ответ мог быть на прежнюю попытку";
        case ModbusDoubt::Differ:
            return "ответы на попытки различаются";
        case ModbusDoubt::Held:
            return "ответ мог быть задержанным ответом на прежний запрос";
        case ModbusDoubt::Spoilt:
            return Cause(ModbusRepeatCause::Spoilt);
        case ModbusDoubt::Foreign:
            return Cause(ModbusRepeatCause::Foreign);
        case ModbusDoubt::None:
            break;
    }
    return "проверка ответа";
}

}  // namespace

// `attempt` counts from 1; callers pass ModbusRetries + 1 after raising the counter, so the first
// repeat reads as attempt 2.
std::string ModbusRepeatText(const TModbusRequest& request, int attempt, int attempts,
                             ModbusRepeatCause cause, int timeOutMs) {
    return std::string("Повтор запроса (") + Cause(cause) + "): " + Asked(request) + ", попытка " +
           std::to_string(attempt) + " из " + std::to_string(attempts) + ", до " +
           FormatSeconds(timeOutMs) + " с";
}

std::string ModbusWaitText(const TModbusRequest& request, int attempts, int timeOutMs) {
    return "Ожидание ответа: " + Asked(request) + ", попытка 1 из " + std::to_string(attempts) +
           ", до " + FormatSeconds(timeOutMs) + " с";
}

std::string ModbusAskAgainText(const TModbusRequest& request, ModbusDoubt why, int timeOutMs) {
    return std::string("Повтор запроса (") + Doubt(why) + "): " + Asked(request) + ", до " +
           FormatSeconds(timeOutMs) + " с";
}

std::string ModbusQuietText(const TModbusRequest& request, ModbusDoubt why, int quietMs) {
    return "Ожидание тишины на линии " + FormatSeconds(quietMs) + " с (" + Doubt(why) +
           "): " + Asked(request);
}

std::string ModbusAnswersDifferText(const TModbusRequest& request) {
    return "Ответы устройства на повторы запроса различаются (" + Asked(request) +
           "): значения в устройстве менялись во время обмена, или линия задерживает ответы. "
           "Повторите команду: ответ, пришедший без сбоя, принимается сразу, каким бы ни было "
           "значение. Если сообщение появляется снова, проверьте линию связи с устройством.";
}

int ModbusLineTimeMs(size_t bytes, int baud) {
    // 10 bits a character (8N1), and the silence of 3.5 characters that ends a frame.
    const double ms = (static_cast<double>(bytes) + 3.5) * 10 * 1000 / std::max(baud, 1);
    return static_cast<int>(std::ceil(ms));
}

std::string ModbusPortLostText(const std::string& portName) {
    std::string text = std::string(ModbusNoPortText) + "\n";
    if (!portName.empty()) text += "Порт " + portName + ". ";
    return text + "Проверьте подключение устройства и повторите команду.";
}

TModbusLink::TModbusLink(EventLoop* loop)
    : waitData(loop),
      loop_(loop),
      lostTimer_(kLostPortDelayMs, {}, loop),
      quiet_(loop),
      slow_(ModbusSlowAnswerMs, {}, loop) {
    waitData.OnPacket = [this](const uint8_t* data, size_t size) { waitDataPacket(data, size); };
    waitData.OnTimeout = [this] { waitDataTimeout(); };
    waitData.StrayFrame = [this](const uint8_t* data, size_t size) {
        return answers_.Stray({data, size}, Now());
    };
    lostTimer_.OnTimer = [this] { PortLost(); };
    quiet_.OnTimer = [this] {
        // The timer fires once for each wait; it is stopped before Step, because Step may start it
        // again through Listen.
        quiet_.SetEnabled(false);
        // Quiet unless bytes came within the wait (it reached its bound) or a piece of a frame
        // is still waiting for the rest.
        Step(answers_.Quiet(Now() - lastByteMs_ >= QuietMs() && waitData.Collected() == 0));
    };
    // The notice of a slow answer names the whole request even when a piece of it is out, and is
    // skipped when the collector is no longer waiting.
    slow_.OnTimer = [this] {
        slow_.SetEnabled(false);
        if (waitData.Enabled() && OnModbusWaiting)
            OnModbusWaiting(ModbusWaitText(whole_, ModbusRetryLimit, TimeOutMs()));
    };
}

TModbusLink::~TModbusLink() {
    // Takes the handlers off the port, since they capture this link and the port may outlive it.
    SetRelayPort(nullptr);
}

void TModbusLink::SetRelayPort(SerialPort& port) {
    auto transport = std::make_unique<TModbusSerialTransport>(port);
    // The new adapter is attached while still held locally: the call first takes the handlers off
    // the old port and drops the old adapter, and only then is the new one kept in ownTransport_.
    SetRelayPort(transport.get());
    ownTransport_ = std::move(transport);
}

bool TModbusLink::OpenRelayPort(SerialPort& port, const std::string& path, int baud) {
    RelayPortName = path;
    LineBaud = baud;
    try {
        port.Open(path, RelayLineSettings(baud));
        RelayPortFailed = false;
        answers_.Reset();              // the tries owed stay owed: a line may still hold them
        lostTimer_.SetEnabled(false);  // what the old port lost is over
    } catch (const SerialPortError&) {
        // A port that failed to open is still attached below. The next request then finds
        // RelayPortFailed set and fails at once with the port message instead of waiting for its
        // time-out.
        port.Close();
        RelayPortFailed = true;
    }
    SetRelayPort(port);
    if (OnRelayPortState) OnRelayPortState();
    return !RelayPortFailed;
}

void TModbusLink::SetRelayPort(TModbusTransport* port) {
    if (port_) {
        port_->SetReceiver({});
        port_->SetFailureHandler({});
    }
    // An adapter of the link's own is released once another transport takes its place, after its
    // handlers were removed above.
    if (port != ownTransport_.get()) ownTransport_.reset();
    port_ = port;
    if (port_) {
        port_->SetReceiver([this](const uint8_t* data, size_t size) {
            // Noted before anything else, because the quiet timer judges silence by the time of
            // this last byte.
            lastByteMs_ = Now();
            if (quiet_.Enabled()) WaitQuiet();  // a byte: the line is not quiet yet
            if (waitData.Enabled())
                waitData.Receive(data, size);
            else
                answers_.Unheard({data, size}, lastByteMs_);
        });
        port_->SetFailureHandler([this] { MarkPortFailed(); });
    }
}

void TModbusLink::MarkPortFailed() {
    const bool was = RelayPortFailed;
    RelayPortFailed = true;
    // The failure is left to the timer, so a caller still inside SendTry returns before the
    // sequence is torn down. Repeated calls tell OnRelayPortState of the loss just once.
    lostTimer_.SetEnabled(true);  // a request outstanding gets no reply now
    if (!was && OnRelayPortState) OnRelayPortState();
}

void TModbusLink::PortLost() {
    lostTimer_.SetEnabled(false);
    // With no request waiting the loss has nothing to fail, and no message appears.
    if (Waiting()) FailSequence(ModbusPortLostText(RelayPortName));
}

void TModbusLink::SetBusyCursor(bool busy) {
    busy_ = busy;
    // The cursor object is made once however often busy is set, while OnBusyCursor hears of each
    // call.
    if (busy && !cursor_)
        cursor_.emplace();
    else if (!busy)
        cursor_.reset();
    if (OnBusyCursor) OnBusyCursor(busy);
}

void TModbusLink::AddRegister(uint16_t reg) {
    WriteQueue.push_back(reg);
}

// ---- frame out ----

int64_t TModbusLink::Now() const {
    return (loop_ ? *loop_ : AppLoop()).NowMs();
}

int TModbusLink::TimeOutMs() const {
    // A TimeOut of 500 ticks of 55 ms is 27500 ms; 50 ticks are 2750 ms.
    return waitData.TimeOut * TModbusDataPacket::TickMs;
}

void TModbusLink::SendModbusRequest(const TModbusRequest& request) {
    if (&request != &ModbusRequest) ModbusRequest = request;  // the reply is checked against it
    // ModbusRetries chooses the path: 0 starts a request afresh and plans its pieces, anything
    // else sends another try of the one already begun. Set it to 0 before sending a new request.
    if (ModbusRetries == 0)
        SendFresh();
    else
        SendTry();
}

// Starts a request from nothing. ModbusRequest, waitData.PacketSize and waitData.TimeOut must
// already describe the whole of it, as the first two are saved here and later overwritten by
// pieces.
void TModbusLink::SendFresh() {
    quiet_.SetEnabled(false);
    slow_.SetEnabled(false);
    voided_ = false;
    whole_ = ModbusRequest;
    wholePacket_ = waitData.PacketSize;
    words_.clear();
    if (TimeOutMs() > ModbusSlowAnswerMs) slow_.SetEnabled(true);
    SendPiece();
}

namespace {

/// Bytes of the answer to a read of `count` registers with `function`.
int ReadAnswerSize(uint8_t function, int count) {
    // A device read carries one more word after its registers, hence 7 bytes and not 5: one
    // register gives 9 bytes, 30 give 67.
    return 2 * count + (function == mfDeviceRead ? 7 : 5);
}

}  // namespace

// Chooses the registers to ask next so that the answer cannot be mistaken for one still owed. It
// changes no member. False means every split is in doubt, and `piece` then still holds all the
// registers that remain.
bool TModbusLink::PlanPiece(TModbusRequest& piece, int& packet) {
    piece = whole_;
    packet = wholePacket_;
    if (!IsModbusRead(whole_.Function)) return true;
    const int got = static_cast<int>(words_.size());
    const int rest = whole_.Count - got;
    // The whole request's answer is as long as its sequence says; a piece's as its count.
    const auto length = [&](int n) {
        return got == 0 && n == whole_.Count ? wholePacket_ : ReadAnswerSize(whole_.Function, n);
    };
    // The start is left as it is because an answer to a read does not carry it: the look depends
    // on address, function and length.
    const auto clean = [&](int n) {
        TModbusRequest r = whole_;
        r.Count = static_cast<uint16_t>(n);
        return answers_.Owed(ModbusAnswerLook(r, size_t(std::max(length(n), 1))), Now()) == 0;
    };
    const auto shape = [&](int n) {
        piece.Start = static_cast<uint16_t>(whole_.Start + got);
        piece.Count = static_cast<uint16_t>(n);
        packet = length(n);
    };
    shape(rest);
    if (rest <= 0 || clean(rest)) return true;
    // The registers asked in two pieces whose answers have looks nothing is owed; the largest
    // first piece that leaves a second one of a clean look too.
    for (int n = rest - 1; n >= 1; --n)
        if (clean(n) && clean(rest - n)) {
            shape(n);
            return true;
        }
    return false;  // every look in doubt: the request as it is, its frames counted
}

void TModbusLink::SendPiece() {
    TModbusRequest piece;
    int packet = 0;
    // The result is not needed here: when no clean split exists, the piece holds the remaining
    // registers in one request.
    PlanPiece(piece, packet);
    ModbusRequest = piece;
    waitData.PacketSize = packet;
    // Begin comes before SendTry, since Sent counts a try against the request that is outstanding.
    answers_.Begin(ModbusRequest, static_cast<size_t>(std::max(packet, 1)), Now());
    SendTry();
}

void TModbusLink::SendAgain() {
    TModbusRequest piece;
    int packet = 0;
    // A read that a try of another request may answer goes, where it may, so that no answer
    // owed looks like its own; otherwise as it went, its frames counted.
    if (IsModbusRead(whole_.Function) && answers_.OwedElsewhere() > 0 && PlanPiece(piece, packet)) {
        // End leaves the earlier tries owed, and words_ keeps what earlier pieces brought, so the
        // new plan covers just the registers still missing.
        answers_.End();
        SendPiece();
    } else {
        SendTry();
    }
}

// Sends ModbusRequest once, as a first try, a repeat or a check. The time-out is started before
// the port is looked at, so a return without sending still ends in a repeat or a failure when
// TimeOut is above 0.
void TModbusLink::SendTry() {
    quiet_.SetEnabled(false);
    if (ModbusRetries > 0) slow_.SetEnabled(false);
    waitData.SetEnabled(true);  // the try's own time-out
    RxSize = 0;
    RxBuffer.fill(0);
    // A port already known as lost is marked again to start the short timer, which fails the
    // request without waiting for its time-out.
    if (RelayPortFailed) {
        MarkPortFailed();
        return;
    }
    const std::vector<uint8_t> frame =
        BuildModbusFrame(ModbusRequest, DeviceWordValue, WriteValues);
    if (frame.empty()) return;  // beyond the buffers: not sent, the time-out fails it
    std::copy(frame.begin(), frame.end(), TxBuffer.begin());
    TxSize = static_cast<int>(frame.size());
    if (!port_ || !port_->IsOpen()) {
        MarkPortFailed();
        return;
    }
    // Without room for the whole frame nothing is written and no try is counted as owed; the
    // time-out then treats it as unanswered.
    if (port_->OutFree() < frame.size()) return;
    port_->FlushInput();   // bytes of an earlier, late reply would spoil this one
    answers_.Sent(Now());  // before the bytes go: a transport may answer within the write
    if (!port_->Write(frame.data(), frame.size())) {
        // Closing the port makes later sends find it not open as well.
        port_->Close();
        MarkPortFailed();
    }
}

// ---- reply in ----

bool TModbusLink::CheckModbusReply(const TModbusRequest& request) const {
    // RxSize is clamped to the buffer, so a negative or oversized value cannot make the span run
    // outside it.
    const size_t n = static_cast<size_t>(std::clamp(RxSize, 0, static_cast<int>(RxBuffer.size())));
    return CheckModbusReplyBytes(request, std::span<const uint8_t>(RxBuffer.data(), n)) ==
           ModbusReplyFault::None;
}

bool TModbusLink::StoreRegisterImage() {
    const std::span<const uint8_t> reply(RxBuffer.data(), static_cast<size_t>(RxSize));
    const size_t words = ModbusReplyWordCount(reply, ModbusRequest.Function);
    // The bound is checked before the first word is stored, so a reply that does not fit changes
    // nothing. A start of 300 with 93 words fills entries 300 to 392.
    if (size_t{ModbusRequest.Start} + words > RegisterImage.size()) return false;
    for (size_t i = 0; i < words; ++i)
        RegisterImage[ModbusRequest.Start + i] = ModbusReplyWord(reply, i);
    return true;
}

// Ends the outstanding request and stops the timers that could move it on. Tries that went stay
// owed, and ModbusRetries is left to the caller.
void TModbusLink::StopSequence() {
    answers_.End();
    words_.clear();
    waitData.SetEnabled(false);
    quiet_.SetEnabled(false);
    slow_.SetEnabled(false);
}

void TModbusLink::waitDataPacket(const uint8_t* data, size_t size) {
    // A packet with no request outstanding answers nothing: the collector is switched off and the
    // bytes go no further.
    if (!answers_.Out()) {
        waitData.SetEnabled(false);
        return;
    }
    slow_.SetEnabled(false);
    const std::span<const uint8_t> frame(data, size);
    bool good = size <= RxBuffer.size() &&
                CheckModbusReplyBytes(ModbusRequest, frame) == ModbusReplyFault::None;
    // The image takes only read replies that fit in it.
    if (good && IsModbusRead(ModbusRequest.Function) && ModbusRequest.Variant == 1)
        good = size_t{ModbusRequest.Start} + ModbusReplyWordCount(frame, ModbusRequest.Function) <=
               RegisterImage.size();
    if (!good && size <= RxBuffer.size()) {  // kept where the failure path shows what came
        RxBuffer.fill(0);
        RxSize = static_cast<int>(size);
        std::copy(data, data + size, RxBuffer.begin());
    }
    // Bad frames are passed on too, because answers_ must weigh them when it judges the frames
    // that follow.
    Step(answers_.Frame(frame, good, Now()));
}

// Carries out what answers_ decided after a frame or a quiet wait. Void and Listen leave the
// request outstanding with the collector open; the other steps finish it or send it again.
void TModbusLink::Step(ModbusAnswerStep step) {
    switch (step) {
        case ModbusAnswerStep::Take: {
            quiet_.SetEnabled(false);
            waitData.SetEnabled(false);
            // Copied because Answer() refers into answers_, and Take ends that request and may
            // begin the next one while it still reads the frame.
            const std::vector<uint8_t> answer = answers_.Answer();
            Take(answer);
            return;
        }
        case ModbusAnswerStep::Listen:
            Listen();
            return;
        case ModbusAnswerStep::Void:
            // Not trusted: the request goes again once the line has been quiet, as a repeat
            // (one attempt, however many pieces of frames come meanwhile).
            if (voided_) {
                Listen();
                return;
            }
            // An untrusted frame uses up an attempt like a time-out does. With none left, or for a
            // request that must not be repeated, it fails now and not after the quiet wait.
            ++ModbusRetries;
            if (ModbusRetries >= ModbusRetryLimit || !ModbusRequestRepeatable(ModbusRequest)) {
                FailRequest();
                return;
            }
            voided_ = true;
            // Kept aside because frames heard during the quiet wait can change Doubt() before the
            // repeat is announced.
            voidCause_ = answers_.Doubt() == ModbusDoubt::Spoilt ? ModbusRepeatCause::Spoilt
                                                                 : ModbusRepeatCause::Foreign;
            Listen();
            return;
        case ModbusAnswerStep::Check:
            if (!ModbusRequestRepeatable(ModbusRequest)) {
                FailRequest();
                return;
            }
            // After Void the attempt is already counted, so the text gives its number. A check
            // made for doubt leaves ModbusRetries alone; answers_ limits those checks itself and
            // ends them with Differ.
            if (OnModbusWaiting)
                OnModbusWaiting(voided_
                                    ? ModbusRepeatText(whole_, ModbusRetries + 1, ModbusRetryLimit,
                                                       voidCause_, TimeOutMs())
                                    : ModbusAskAgainText(whole_, answers_.Doubt(), TimeOutMs()));
            voided_ = false;
            SendAgain();
            return;
        case ModbusAnswerStep::Differ:
            FailRequest();
            return;
    }
}

void TModbusLink::Listen() {
    waitData.Listen();
    // The bound is set when a wait begins, not when one is prolonged: noise can keep restarting
    // the quiet time but cannot hold the request beyond one more time-out.
    if (!quiet_.Enabled()) listenUntil_ = Now() + TimeOutMs();
    WaitQuiet();
    if (OnModbusWaiting) OnModbusWaiting(ModbusQuietText(whole_, answers_.Doubt(), QuietMs()));
}

int TModbusLink::QuietMs() const {
    // Counts the bytes of both directions, the frame last sent and the reply expected, at the
    // line's speed.
    const int lineMs =
        ModbusLineTimeMs(size_t(TxSize) + size_t(std::max(waitData.PacketSize, 0)), LineBaud);
    return answers_.QuietMs(lineMs, TimeOutMs());
}

void TModbusLink::WaitQuiet() {
    const int64_t left = std::max<int64_t>(1, listenUntil_ - Now());
    quiet_.SetEnabled(false);  // counted afresh from now
    // Fires at the end of the quiet time or at the bound, whichever is nearer. With 200 ms of
    // quiet needed and 50 ms left it fires after 50, and the timer's handler then reports the line
    // as not quiet if a byte came within those 200 ms.
    quiet_.SetInterval(static_cast<int>(std::min<int64_t>(QuietMs(), left)));
    quiet_.SetEnabled(true);
}

void TModbusLink::Take(const std::vector<uint8_t>& frame) {
    answers_.End();  // what its other tries still have to get is heard from now on
    const bool read = IsModbusRead(ModbusRequest.Function);
    // True for a piece in the middle and for the last one, since either words were gathered before
    // or the count is smaller than asked. A read that went whole is stored as it came.
    if (read && (!words_.empty() || ModbusRequest.Count != whole_.Count)) {
        // A piece of the registers asked: the rest goes, or the answer of the whole is made.
        const std::span<const uint8_t> piece(frame);
        for (size_t k = 0; k < ModbusRequest.Count; ++k)
            words_.push_back(ModbusReplyWord(piece, k));
        if (words_.size() < whole_.Count) {
            // SendPiece and not SendFresh: the words gathered and whole_ must survive, and the
            // attempts used so far count for the remaining pieces too.
            SendPiece();
            return;
        }
        // Builds the reply the relay would have given to the whole request, so that decoding need
        // not know of pieces. Address and function come from the last piece; the byte count is
        // filled in later.
        std::vector<uint8_t> whole = {frame[0], frame[1], 0};
        for (const uint16_t w : words_) PutWord(whole, w);
        if (whole_.Function == mfDeviceRead)  // the relay's word after the registers
            PutWord(whole, ModbusReplyWord(piece, ModbusRequest.Count));
        // Set once all words are in, the device read's extra one included: 35 registers give 70, a
        // device read of 30 gives 62. The CRC after it covers this byte.
        whole[2] = static_cast<uint8_t>(whole.size() - 3);
        const uint16_t crc = ModbusCRC(whole.data(), whole.size());
        // The CRC goes low byte first, the reverse of the register words.
        whole.push_back(static_cast<uint8_t>(crc & 0xFF));
        whole.push_back(static_cast<uint8_t>(crc >> 8));
        words_.clear();
        // Restored before decoding and chaining, which go by the start originally asked; the start
        // of a last piece would find no row in the chain.
        ModbusRequest = whole_;
        waitData.PacketSize = wholePacket_;
        Store(whole);
    } else {
        Store(frame);
    }
    // The image is filled before OnModbusDecode runs, so a handler that reads it sees the new
    // values.
    if (read && ModbusRequest.Variant == 1) StoreRegisterImage();
    if (read && DecodeReplies && OnModbusDecode) OnModbusDecode(ModbusRequest.Start);
    ModbusRetries = 0;
    if (OnModbusReply) OnModbusReply();
    Chain();
}

void TModbusLink::Store(const std::vector<uint8_t>& answer) {
    // Cleared first so that nothing of a longer earlier reply stays behind the new one. The answer
    // must not be longer than RxBuffer.
    RxBuffer.fill(0);
    std::copy(answer.begin(), answer.end(), RxBuffer.begin());
    RxSize = static_cast<int>(answer.size());
}

void TModbusLink::waitDataTimeout() {
    // Told before the repeat goes, because from now on a frame may be the late answer of this try.
    answers_.TimedOut();
    RetryOrFail(ModbusRepeatCause::NoAnswer);
}

// Picks the sequence by the request just answered. For writes outside variant 1, WritePending
// tells the queued write from the sequential one.
void TModbusLink::Chain() {
    const bool read = IsModbusRead(ModbusRequest.Function);
    if (read)
        ChainAfterRead();
    else if (ModbusRequest.Variant == 1)
        ChainQueuedWrite05L();
    else if (WritePending)
        ChainQueuedWrite05M();
    else
        ChainSequentialWrite05M();
}

void TModbusLink::ModbusRetryOrFail() {
    RetryOrFail(ModbusRepeatCause::Spoilt);
}

void TModbusLink::RetryOrFail(ModbusRepeatCause cause) {
    waitData.SetEnabled(false);
    quiet_.SetEnabled(false);
    // Counts the failed try first: after the first failure the counter is 1 and the text announces
    // attempt 2. A request that must not be repeated fails here whatever attempts are left.
    ++ModbusRetries;
    if (ModbusRetries < ModbusRetryLimit && ModbusRequestRepeatable(ModbusRequest)) {
        if (OnModbusWaiting)
            OnModbusWaiting(
                ModbusRepeatText(whole_, ModbusRetries + 1, ModbusRetryLimit, cause, TimeOutMs()));
        SendAgain();
        return;
    }
    FailRequest();
}

void TModbusLink::FailRequest() {
    // Asked before End, while the frames of the request's tries are still those being judged; it
    // decides which message is shown.
    const bool differ = answers_.Differing();
    answers_.End();
    words_.clear();
    ModbusRequest = whole_;
    FailSequence(differ ? ModbusAnswersDifferText(whole_) : ModbusFailedText);
}

// The single way a sequence fails. Timers and collector are stopped before any handler or message
// runs, so no late frame or time-out acts on the dead request, and OnModbusSequenceEnd comes last,
// when the state is already reset.
void TModbusLink::FailSequence(const std::string& text) {
    StopSequence();
    lostTimer_.SetEnabled(false);
    SetBusyCursor(false);
    if (RunTimerOn() && OnModbusFailed) OnModbusFailed(0);
    // A handler that returns true has shown the text itself; without one, or on false, the error
    // box appears.
    if (!OnModbusFailureText || !OnModbusFailureText(text)) ShowError(text);
    ModbusRetries = 0;
    ClearStatus();
    SequenceEnded(true);
}

// ---- chaining helpers ----

bool TModbusLink::QueueAtEnd() const {
    // A negative index counts as the end, which also keeps it from being cast to a huge position.
    return WriteIndex < 0 || static_cast<size_t>(WriteIndex) >= WriteQueue.size();
}

void TModbusLink::Encode(uint16_t reg) {
    // Called before the frame is built, so what the handler changes in the request or the write
    // values still goes out with it.
    if (OnModbusEncode) OnModbusEncode(reg);
}

void TModbusLink::Written(uint8_t result) {
    if (OnModbusWritten) OnModbusWritten(result);
}

void TModbusLink::ClearStatus() {
    if (StatusControl) StatusControl->SetText({});
}

void TModbusLink::ReadDone() {
    // A handler that returns true replaces the message.
    if (!OnModbusReadDone || !OnModbusReadDone()) ShowInfo(ModbusReadDoneText);
}

void TModbusLink::SequenceEnded(bool failed) {
    if (OnModbusSequenceEnd) OnModbusSequenceEnd(failed);
}

void TModbusLink::SendNext() {
    // Each request of a chain gets its full number of attempts, whatever the one before it used.
    ModbusRetries = 0;
    SendFresh();
}

// ---- read sequences ----

void TModbusLink::ChainAfterRead() {
    const TModbusReadChain next =
        NextReadRequest(ModbusRequest.Variant, ModbusRequest.Start, RelayVersion);
    switch (next.Action) {
        case ModbusReadAction::Next:
            // Just the fields a read needs are replaced; the variant and the write fields of the
            // request carry over to the next step.
            ModbusRequest.Function = next.Step.Function;
            ModbusRequest.Start = next.Step.Start;
            ModbusRequest.Count = next.Step.Count;
            waitData.PacketSize = next.Step.PacketSize;
            waitData.TimeOut = next.Step.TimeOut;
            SendNext();
            break;
        case ModbusReadAction::ReadDone:
            // Decoding with 0 comes after the last block, when the replies of all the blocks
            // before it are in the image.
            if (OnModbusDecode) OnModbusDecode(0);
            SetBusyCursor(false);
            SequenceEnded(false);
            ReadDone();
            break;
        case ModbusReadAction::ReadEnd:
            ReadEndRule();
            break;
        case ModbusReadAction::Stop:
            SetBusyCursor(false);  // nothing follows
            SequenceEnded(false);
            break;
    }
}

// After the read of register 256: the queued device writes, or the end of the read.
void TModbusLink::ReadEndRule() {
    if (!WritePending) {
        SetBusyCursor(false);
        // The read was made to learn the state before a write: the handler takes over, and the
        // sequence is not reported as ended.
        if (StateRead && OnModbusWriteStart) {
            OnModbusWriteStart();
            return;
        }
        SequenceEnded(false);
        if (!StateRead) ReadDone();
        return;
    }
    if (QueueAtEnd()) {  // nothing queued to write
        // With the queue at its end both functions go straight to their closing branch, so the end
        // of a write is reported in one place for each variant.
        ModbusRequest.Variant == 1 ? ChainQueuedWrite05L() : ChainQueuedWrite05M();
        return;
    }
    // Stays set, so later queued registers from 256 up are written directly without reading the
    // state again.
    DeviceWriteMode = true;
    waitData.PacketSize = 10;
    const uint16_t reg = WriteQueue[static_cast<size_t>(WriteIndex)];
    ModbusRequest.Function = mfDeviceWrite;
    ModbusRequest.Start = reg;
    ModbusRequest.Count = 0;
    Encode(reg);
    // The state read did not move the index, so this writes the very register for which the state
    // was read.
    ++WriteIndex;
    SendNext();
}

// ---- write sequences ----

void TModbusLink::ChainQueuedWrite05L() {
    // The echo of the last queued write leads here. With the run timer on, the result goes to
    // OnModbusWritten; otherwise the status is cleared and a message may be shown.
    if (QueueAtEnd()) {
        SetBusyCursor(false);
        SequenceEnded(false);
        if (RunTimerOn()) {
            Written(WriteResult);
        } else {
            ClearStatus();
            if (ShowWrittenMessage) ShowInfo(ModbusWrittenText);
        }
        return;
    }
    const uint16_t reg = WriteQueue[static_cast<size_t>(WriteIndex)];
    ModbusRequest.Function = mfWriteSingle;
    ModbusRequest.Count = 0;
    ModbusRequest.Start = reg;
    Encode(reg);
    // Diverts the write after Encode has been given the queued register. Register 1000 itself is
    // not diverted, nor is any when the replacement is 0.
    if (reg > 1000 && ModbusRequest.ReplacementRegister != 0)
        ModbusRequest.Start = ModbusRequest.ReplacementRegister;
    ++WriteIndex;
    // Compares the register that really goes out, after a replacement, and so must stay below it.
    if (ModbusRequest.WriteState == 1 && ModbusRequest.Start == ModbusRequest.WatchedRegister)
        ModbusRequest.WriteState = 2;
    waitData.PacketSize = 8;
    SendNext();
}

void TModbusLink::ChainQueuedWrite05M() {
    if (QueueAtEnd()) {
        SetBusyCursor(false);  // the write is over either way
        SequenceEnded(false);
        if (RunTimerOn())
            Written(WriteResult);
        else
            ClearStatus();
        return;
    }
    const uint16_t reg = WriteQueue[static_cast<size_t>(WriteIndex)];
    ModbusRequest.Start = reg;
    if (reg < 256 || DeviceWriteMode) {
        // Registers below 256 use the plain write with its 8-byte echo, the others the device
        // write with 10 bytes.
        ModbusRequest.Function = reg < 256 ? mfWriteSingle : mfDeviceWrite;
        ModbusRequest.Count = 0;
        waitData.PacketSize = reg < 256 ? 8 : 10;
        ++WriteIndex;
    } else {
        // Read the register's device state first; the read-end rule writes it.
        StateRead = true;
        // One register and the device word make 9 bytes. WriteIndex is not raised, because the
        // register is still to be written.
        ModbusRequest.Function = mfDeviceRead;
        ModbusRequest.Count = 1;
        waitData.PacketSize = 9;
    }
    Encode(reg);
    SendNext();
}

void TModbusLink::ChainSequentialWrite05M() {
    const TModbusWriteChain next = NextSequentialWrite(RelayVersion, ModbusRequest.Start);
    switch (next.Action) {
        case ModbusWriteAction::Next:
            ModbusRequest.Start = next.Register;
            // A 0 from the table means unchanged: within a block the function and the echo size
            // stay those of the write before.
            if (next.Function) ModbusRequest.Function = next.Function;
            if (next.PacketSize) waitData.PacketSize = next.PacketSize;
            Encode(next.Register);
            SendNext();
            break;
        case ModbusWriteAction::Done:
            SetBusyCursor(false);
            SequenceEnded(false);
            // Without a run timer the end is silent. With one that is stopped the user gets a
            // message; with one that is running, OnModbusWritten gets 1.
            if (RunTimer) {
                if (!RunTimer->Enabled())
                    ShowInfo(ModbusWrittenText);
                else
                    Written(1);
            }
            break;
        case ModbusWriteAction::Stop:
            // The echoed register belongs to no block, so the write ends without a message, but
            // the cursor and the sequence are still closed.
            SetBusyCursor(false);  // nothing follows
            SequenceEnded(false);
            break;
    }
}
