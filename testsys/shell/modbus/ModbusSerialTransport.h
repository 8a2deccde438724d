#pragma once
// The relay link's transport over the program's serial port.

#include <functional>
#include <string>

#include "platform/SerialPort.h"
#include "testsys/shell/modbus/ModbusTransport.h"

/// Adapts a SerialPort (not owned) to the relay link: received bytes go to the link, a port
/// error while sending becomes a failed write, a port that went away is told to the link.
class TModbusSerialTransport : public TModbusTransport {
public:
    explicit TModbusSerialTransport(SerialPort& port) : port_(port) {}
    ~TModbusSerialTransport() override {
        port_.OnData = nullptr;
        port_.OnFailure = nullptr;
    }

    void SetReceiver(Receiver receiver) override { port_.OnData = std::move(receiver); }
    void SetFailureHandler(std::function<void()> handler) override {
        if (handler)
            port_.OnFailure = [handler = std::move(handler)](const std::string&) { handler(); };
        else
            port_.OnFailure = nullptr;
    }
    bool IsOpen() const override { return port_.IsOpen(); }
    size_t OutFree() const override { return port_.OutBuffFree(); }
    bool Write(const uint8_t* data, size_t size) override {
        try {
            port_.PutBytes(data, size);
            return true;
        } catch (const SerialPortError&) {
            return false;
        }
    }
    void FlushInput() override { port_.FlushInBuffer(); }
    void Close() override { port_.Close(); }

private:
    SerialPort& port_;
};
