#include "testsys/shell/modbus/ModbusLink.h"

#include <algorithm>
#include <span>

#include "platform/MessageService.h"
#include "testsys/shell/modbus/ModbusSerialTransport.h"

namespace {

/// The lost port's failure comes from the loop, as soon as it runs again.
constexpr int kLostPortDelayMs = 1;

}  // namespace

std::string ModbusPortLostText(const std::string& portName) {
    std::string text = std::string(ModbusNoPortText) + "\n";
    if (!portName.empty()) text += "Порт " + portName + ". ";
    return text + "Проверьте подключение устройства и повторите команду.";
}

TModbusLink::TModbusLink(EventLoop* loop) : waitData(loop), lostTimer_(kLostPortDelayMs, {}, loop) {
    waitData.OnPacket = [this](const uint8_t* data, size_t size) { waitDataPacket(data, size); };
    waitData.OnTimeout = [this] { waitDataTimeout(); };
    lostTimer_.OnTimer = [this] { PortLost(); };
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
    if (waitData.Enabled()) FailSequence(ModbusPortLostText(RelayPortName));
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
    drainLeft_ = 0;  // a request of its own: whoever sends it set the time-out it wants
    if (ModbusRetries == 0) unanswered_ = 0;  // a new request, not a repeat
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

void TModbusLink::waitDataPacket(const uint8_t* data, size_t size) {
    waitData.SetEnabled(false);
    if (drainLeft_ > 0) {  // the late reply of an attempt answered already: dropped
        if (--drainLeft_ > 0)
            waitData.SetEnabled(true);
        else
            EndDrain();
        return;
    }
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
    if (unanswered_ > 0) {
        // Each attempt that timed out may still be answered, about one time-out after the
        // attempt before it: up to one and a half time-outs are waited for each.
        drainLeft_ = unanswered_;
        unanswered_ = 0;
        drainTimeOut_ = waitData.TimeOut;
        waitData.TimeOut = waitData.TimeOut * 3 / 2;
        waitData.SetEnabled(true);  // packets of the size of the reply just taken
        return;
    }
    Chain();
}

void TModbusLink::waitDataTimeout() {
    if (drainLeft_ > 0) {  // nothing more came
        EndDrain();
        return;
    }
    const int before = ModbusRetries;
    ModbusRetryOrFail();
    if (ModbusRetries > before) ++unanswered_;
}

void TModbusLink::EndDrain() {
    drainLeft_ = 0;
    waitData.TimeOut = drainTimeOut_;
    Chain();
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
    waitData.SetEnabled(false);
    ++ModbusRetries;
    if (ModbusRetries < ModbusRetryLimit && ModbusRequestRepeatable(ModbusRequest)) {
        waitData.SetEnabled(true);
        SendModbusRequest(ModbusRequest);
        return;
    }
    FailSequence(ModbusFailedText);
}

void TModbusLink::FailSequence(const std::string& text) {
    waitData.SetEnabled(false);
    lostTimer_.SetEnabled(false);
    if (drainLeft_ > 0) {
        drainLeft_ = 0;
        waitData.TimeOut = drainTimeOut_;
    }
    unanswered_ = 0;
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
