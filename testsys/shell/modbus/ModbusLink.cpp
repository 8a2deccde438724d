#include "testsys/shell/modbus/ModbusLink.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/MessageService.h"
#include "testsys/shell/modbus/ModbusSerialTransport.h"

namespace {

/// The lost port's failure comes from the loop, as soon as it runs again.
constexpr int kLostPortDelayMs = 1;
/// Beyond the line's own time for a frame: the loop's turn and the port's buffering.
constexpr int kGuardMarginMs = 20;

/// Milliseconds as seconds with the decimals they need ("27.5", "5.5", "3").
std::string FormatSeconds(int ms) {
    std::string s = std::to_string(ms / 1000);
    for (int rest = ms % 1000, d = 100; rest > 0 && d > 0; rest %= d, d /= 10)
        s += (d == 100 ? "." : "") + std::to_string(rest / d);
    return s;
}

/// "регистра 67" or "регистров 64–98".
std::string Registers(uint16_t start, uint16_t count) {
    if (count <= 1) return "регистра " + std::to_string(start);
    return "регистров " + std::to_string(start) + "–" + std::to_string(start + count - 1);
}

}  // namespace

std::string ModbusRepeatText(const TModbusRequest& request, int attempt, int attempts,
                             bool timedOut) {
    std::string what;
    if (IsModbusRead(request.Function))
        what = "чтение " + Registers(request.Start, request.Count);
    else if (request.Count == 0)
        what = "запись " + Registers(request.Start, 1) + " = " + std::to_string(request.Value);
    else
        what = "запись " + Registers(request.Start, request.Count);
    return std::string("Повтор запроса (") + (timedOut ? "нет ответа" : "ответ искажён") +
           "): " + what + ", попытка " + std::to_string(attempt) + " из " +
           std::to_string(attempts);
}

std::string ModbusWaitText(const TModbusRequest& request, int attempts, int timeOutMs) {
    std::string text = ModbusRepeatText(request, 1, attempts, true);
    text = "Ожидание ответа" + text.substr(text.find(':'));
    return text + ", до " + FormatSeconds(timeOutMs) + " с";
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
      lostTimer_(kLostPortDelayMs, {}, loop),
      guard_(loop),
      slow_(ModbusSlowAnswerMs, {}, loop) {
    waitData.OnPacket = [this](const uint8_t* data, size_t size) { waitDataPacket(data, size); };
    waitData.OnTimeout = [this] { waitDataTimeout(); };
    waitData.StrayFrame = [this](const uint8_t* data, size_t size) {
        return StrayFront(data, size);
    };
    lostTimer_.OnTimer = [this] { PortLost(); };
    guard_.OnTimer = [this] {
        guard_.SetEnabled(false);
        Chain();
    };
    slow_.OnTimer = [this] {
        slow_.SetEnabled(false);
        if (waitData.Enabled() && OnModbusWaiting)
            OnModbusWaiting(ModbusWaitText(ModbusRequest, ModbusRetryLimit,
                                           waitData.TimeOut * TModbusDataPacket::TickMs));
    };
}

TModbusLink::~TModbusLink() {
    SetRelayPort(nullptr);
}

void TModbusLink::SetRelayPort(SerialPort& port) {
    auto transport = std::make_unique<TModbusSerialTransport>(port);
    SetRelayPort(transport.get());
    ownTransport_ = std::move(transport);
}

bool TModbusLink::OpenRelayPort(SerialPort& port, const std::string& path, int baud) {
    RelayPortName = path;
    LineBaud = baud;
    try {
        port.Open(path, RelayLineSettings(baud));
        RelayPortFailed = false;
        lostTimer_.SetEnabled(false);  // what the old port lost is over
    } catch (const SerialPortError&) {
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
    if (port != ownTransport_.get()) ownTransport_.reset();
    port_ = port;
    if (port_) {
        port_->SetReceiver(
            [this](const uint8_t* data, size_t size) { waitData.Receive(data, size); });
        port_->SetFailureHandler([this] { MarkPortFailed(); });
    }
}

void TModbusLink::MarkPortFailed() {
    const bool was = RelayPortFailed;
    RelayPortFailed = true;
    lostTimer_.SetEnabled(true);  // a request outstanding gets no reply now
    if (!was && OnRelayPortState) OnRelayPortState();
}

void TModbusLink::PortLost() {
    lostTimer_.SetEnabled(false);
    if (Waiting()) FailSequence(ModbusPortLostText(RelayPortName));
}

void TModbusLink::SetBusyCursor(bool busy) {
    busy_ = busy;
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

void TModbusLink::SendModbusRequest(const TModbusRequest& request) {
    if (&request != &ModbusRequest) ModbusRequest = request;  // the reply is checked against it
    guard_.SetEnabled(false);                                 // a request of its own goes now
    slow_.SetEnabled(false);
    if (ModbusRetries == 0) {  // a new request, not a repeat
        timedOut_ = 0;
        if (waitData.TimeOut * TModbusDataPacket::TickMs > ModbusSlowAnswerMs)
            slow_.SetEnabled(true);
    }
    RxSize = 0;
    RxBuffer.fill(0);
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
    if (port_->OutFree() < frame.size()) return;
    port_->FlushInput();  // bytes of an earlier, late reply would spoil this one
    if (!port_->Write(frame.data(), frame.size())) {
        port_->Close();
        MarkPortFailed();
    }
}

// ---- reply in ----

bool TModbusLink::CheckModbusReply(const TModbusRequest& request) const {
    const size_t n = static_cast<size_t>(std::clamp(RxSize, 0, static_cast<int>(RxBuffer.size())));
    return CheckModbusReplyBytes(request, std::span<const uint8_t>(RxBuffer.data(), n)) ==
           ModbusReplyFault::None;
}

bool TModbusLink::StoreRegisterImage() {
    const std::span<const uint8_t> reply(RxBuffer.data(), static_cast<size_t>(RxSize));
    const size_t words = ModbusReplyWordCount(reply, ModbusRequest.Function);
    if (size_t{ModbusRequest.Start} + words > RegisterImage.size()) return false;
    for (size_t i = 0; i < words; ++i)
        RegisterImage[ModbusRequest.Start + i] = ModbusReplyWord(reply, i);
    return true;
}

size_t TModbusLink::StrayFront(const uint8_t* data, size_t size) {
    if (strayOwed_ <= 0) return 0;
    const size_t n = stray_.size();
    if (!std::equal(data, data + std::min(size, n), stray_.begin())) return 0;
    if (size < n) return TModbusDataPacket::kUndecided;
    // Dropped even when it would pass for this request's answer: another register block may
    // read the same bytes. Were it this one's own answer, it goes again once.
    --strayOwed_;
    return n;
}

void TModbusLink::StopSequence() {
    waitData.SetEnabled(false);
    guard_.SetEnabled(false);
    slow_.SetEnabled(false);
    timedOut_ = 0;
}

void TModbusLink::waitDataPacket(const uint8_t* data, size_t size) {
    waitData.SetEnabled(false);
    slow_.SetEnabled(false);
    RxBuffer.fill(0);
    RxSize = 0;
    if (size > RxBuffer.size()) {  // longer than any reply: refused unread
        ModbusRetryOrFail();
        return;
    }
    std::copy(data, data + size, RxBuffer.begin());
    RxSize = static_cast<int>(size);
    // The image takes only checked read replies that fit in it.
    const bool read = IsModbusRead(ModbusRequest.Function);
    if (!CheckModbusReply(ModbusRequest) ||
        (read && ModbusRequest.Variant == 1 && !StoreRegisterImage())) {
        ModbusRetryOrFail();
        return;
    }
    if (read && DecodeReplies && OnModbusDecode) OnModbusDecode(ModbusRequest.Start);
    ModbusRetries = 0;
    if (OnModbusReply) OnModbusReply();
    // The relay answers in order: once it answered this request, the answers of the attempts
    // before it have come or never will, unless this is their very bytes again.
    const std::vector<uint8_t> reply(data, data + size);
    if (reply != stray_) {
        stray_.clear();
        strayOwed_ = 0;
    }
    if (timedOut_ > 0) {
        // The attempts that timed out may still be answered, with these bytes: such an answer
        // is dropped wherever it comes (StrayFront). One already on its way arrives within the
        // line's time for it, waited before the next request.
        stray_ = reply;
        strayOwed_ += timedOut_;
        timedOut_ = 0;
        guard_.SetInterval(ModbusLineTimeMs(size, LineBaud) + kGuardMarginMs);
        guard_.SetEnabled(true);
        return;
    }
    Chain();
}

void TModbusLink::waitDataTimeout() {
    RetryOrFail(true);
}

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
    RetryOrFail(false);
}

void TModbusLink::RetryOrFail(bool timedOut) {
    waitData.SetEnabled(false);
    ++ModbusRetries;
    if (ModbusRetries < ModbusRetryLimit && ModbusRequestRepeatable(ModbusRequest)) {
        if (timedOut) ++timedOut_;
        if (OnModbusWaiting)
            OnModbusWaiting(
                ModbusRepeatText(ModbusRequest, ModbusRetries + 1, ModbusRetryLimit, timedOut));
        waitData.SetEnabled(true);
        SendModbusRequest(ModbusRequest);
        return;
    }
    FailSequence(ModbusFailedText);
}

void TModbusLink::FailSequence(const std::string& text) {
    StopSequence();
    lostTimer_.SetEnabled(false);
    SetBusyCursor(false);
    if (RunTimerOn() && OnModbusFailed) OnModbusFailed(0);
    if (!OnModbusFailureText || !OnModbusFailureText(text)) ShowError(text);
    ModbusRetries = 0;
    ClearStatus();
    SequenceEnded(true);
}

// ---- chaining helpers ----

bool TModbusLink::QueueAtEnd() const {
    return WriteIndex < 0 || static_cast<size_t>(WriteIndex) >= WriteQueue.size();
}

void TModbusLink::Encode(uint16_t reg) {
    if (OnModbusEncode) OnModbusEncode(reg);
}

void TModbusLink::Written(uint8_t result) {
    if (OnModbusWritten) OnModbusWritten(result);
}

void TModbusLink::ClearStatus() {
    if (StatusControl) StatusControl->SetText({});
}

void TModbusLink::SequenceEnded(bool failed) {
    if (OnModbusSequenceEnd) OnModbusSequenceEnd(failed);
}

void TModbusLink::SendNext() {
    waitData.SetEnabled(true);
    SendModbusRequest(ModbusRequest);
}

// ---- read sequences ----

void TModbusLink::ChainAfterRead() {
    const TModbusReadChain next =
        NextReadRequest(ModbusRequest.Variant, ModbusRequest.Start, RelayVersion);
    switch (next.Action) {
        case ModbusReadAction::Next:
            ModbusRequest.Function = next.Step.Function;
            ModbusRequest.Start = next.Step.Start;
            ModbusRequest.Count = next.Step.Count;
            waitData.PacketSize = next.Step.PacketSize;
            waitData.TimeOut = next.Step.TimeOut;
            SendNext();
            break;
        case ModbusReadAction::ReadDone:
            if (OnModbusDecode) OnModbusDecode(0);
            SetBusyCursor(false);
            SequenceEnded(false);
            ShowInfo(ModbusReadDoneText);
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
        if (StateRead && OnModbusWriteStart) {
            OnModbusWriteStart();
            return;
        }
        SequenceEnded(false);
        if (!StateRead) ShowInfo(ModbusReadDoneText);
        return;
    }
    if (QueueAtEnd()) {  // nothing queued to write
        ModbusRequest.Variant == 1 ? ChainQueuedWrite05L() : ChainQueuedWrite05M();
        return;
    }
    DeviceWriteMode = true;
    waitData.PacketSize = 10;
    const uint16_t reg = WriteQueue[static_cast<size_t>(WriteIndex)];
    ModbusRequest.Function = mfDeviceWrite;
    ModbusRequest.Start = reg;
    ModbusRequest.Count = 0;
    Encode(reg);
    ++WriteIndex;
    SendNext();
}

// ---- write sequences ----

void TModbusLink::ChainQueuedWrite05L() {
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
    if (reg > 1000 && ModbusRequest.ReplacementRegister != 0)
        ModbusRequest.Start = ModbusRequest.ReplacementRegister;
    ++WriteIndex;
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
        ModbusRequest.Function = reg < 256 ? mfWriteSingle : mfDeviceWrite;
        ModbusRequest.Count = 0;
        waitData.PacketSize = reg < 256 ? 8 : 10;
        ++WriteIndex;
    } else {
        // Read the register's device state first; the read-end rule writes it.
        StateRead = true;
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
            if (next.Function) ModbusRequest.Function = next.Function;
            if (next.PacketSize) waitData.PacketSize = next.PacketSize;
            waitData.SetEnabled(true);
            Encode(next.Register);
            SendModbusRequest(ModbusRequest);
            break;
        case ModbusWriteAction::Done:
            SetBusyCursor(false);
            SequenceEnded(false);
            if (RunTimer) {
                if (!RunTimer->Enabled())
                    ShowInfo(ModbusWrittenText);
                else
                    Written(1);
            }
            break;
        case ModbusWriteAction::Stop:
            SetBusyCursor(false);  // nothing follows
            SequenceEnded(false);
            break;
    }
}
