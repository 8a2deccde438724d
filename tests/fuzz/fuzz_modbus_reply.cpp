// The relay link's reply check and packet handler on hostile bytes: the first six bytes choose
// the request (function, flags, start, count), the rest is the reply as it came off the line.

#include <cstddef>
#include <cstdint>

#include "platform/EventLoop.h"
#include "platform/MessageService.h"
#include "testsys/shell/modbus/ModbusLink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static VirtualEventLoop loop;
    static ScriptedMessages messages;
    static const uint8_t functions[] = {1, 3, 4, 6, 16, 30, 31};
    if (size < 6) return 0;
    messages.Clear();

    TModbusRequest r;
    r.Address = 1;
    r.Function = functions[data[0] % sizeof functions];
    r.Variant = data[1] & 1;
    r.Start = static_cast<uint16_t>(data[2] << 8 | data[3]);
    r.Count = static_cast<uint16_t>(data[4] << 8 | data[5]);
    const uint8_t* reply = data + 6;
    const size_t n = size - 6;
    CheckModbusReplyBytes(r, std::span<const uint8_t>(reply, n));

    TModbusLink link(&loop);  // no port: the chaining sends nothing
    link.ModbusRequest = r;
    link.DecodeReplies = data[1] & 2;
    link.WritePending = data[1] & 4;
    link.StateRead = data[1] & 8;
    link.RelayVersion = (data[1] & 16) ? "5.1" : "5.0";
    if (data[1] & 32) link.AddRegister(r.Start);
    link.OnModbusDecode = [&link](uint16_t) {
        uint16_t sum = 0;
        for (int k = 0; 5 + 2 * k < link.RxSize; ++k)
            sum ^= MakeWordHiLo(link.RxBuffer[3 + 2 * k], link.RxBuffer[4 + 2 * k]);
        link.DeviceWordValue = sum;
    };
    link.waitData.PacketSize = static_cast<int>(n);
    link.waitData.SetEnabled(true);
    link.waitData.Receive(reply, n);
    link.waitData.SetEnabled(false);
    return 0;
}
