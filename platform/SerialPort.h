#pragma once
// A serial port over POSIX termios, driven by the program's event loop.
//
// The port opens a device by path (a real UART, a USB adapter, or the slave side of a
// pseudo-terminal in tests) and runs non-blocking: received bytes are handed to OnData from
// the event loop, so everything stays on the GUI thread. Transmitted bytes pass through an
// output buffer of OutputBufferSize bytes that the event loop drains into the driver; senders
// pace themselves by OutBuffFree, as they would with a Windows serial component.
//
// Port numbers of the settings map to Linux devices (SerialPortDevicePath):
//     1 ..  99  ->  /dev/ttyS0   .. /dev/ttyS98    (COM1 is ttyS0, as on a PC)
//   101 .. 199  ->  /dev/ttyUSB0 .. /dev/ttyUSB98  (USB adapters with an FTDI, CP210x, PL2303 ...)
//   201 .. 299  ->  /dev/ttyACM0 .. /dev/ttyACM98  (USB CDC-ACM devices)
// Any other number names no device.
//
// Pseudo-terminals carry bytes exactly but ignore speed, parity and stop bits and have no
// modem lines; the port accepts that (see platform-notes): nothing about it is an error.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/EventLoop.h"

/// A port that could not be opened, configured, written or that has gone away.
class SerialPortError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class SerialParity { None, Odd, Even };

/// Line settings of a port.
struct SerialLineSettings {
    int Baud = 115200;  ///< bits per second
    int DataBits = 8;   ///< 5..8
    SerialParity Parity = SerialParity::None;
    int StopBits = 1;  ///< 1 or 2
    bool Dtr = true;   ///< DTR raised after opening
    bool Rts = true;   ///< RTS raised after opening
};

/// The test set's line: 8 data bits, odd parity, 2 stop bits.
SerialLineSettings TestSetLineSettings(int baud = 115200);
/// The relay port's line: 8 data bits, no parity, 1 stop bit, DTR and RTS off.
SerialLineSettings RelayLineSettings(int baud = 9600);

/// Line-error bits handed to OnLineError.
enum SerialLineError : int {
    LineErrorOverrun = 1,         ///< the UART lost characters
    LineErrorParity = 2,          ///< a character with a parity error (dropped)
    LineErrorFraming = 4,         ///< a character with a framing error (dropped)
    LineErrorBufferOverflow = 8,  ///< the driver's receive buffer overflowed
};

/// The device of a port number of the settings; empty when the number names none.
std::string SerialPortDevicePath(int portNumber);

class SerialPort {
public:
    /// Bytes that arrived (never empty).
    using DataHandler = std::function<void(const uint8_t* data, size_t size)>;

    explicit SerialPort(EventLoop* loop = nullptr);
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    /// Opens the device and applies the settings; both buffers are emptied afterwards (bytes
    /// stay in a pseudo-terminal between opens). An open port is closed first.
    /// Throws SerialPortError.
    void Open(const std::string& path, const SerialLineSettings& settings);
    /// Closes the port; unsent output is dropped. Never fails.
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }
    const SerialLineSettings& Settings() const { return settings_; }

    /// Changes the speed; an open port takes it at once. Throws SerialPortError on an open port
    /// that refuses it.
    void SetBaud(int baud);

    /// Queues the bytes for sending. Throws SerialPortError when the port is closed or failed,
    /// or when the output buffer has no room for all of them (nothing is queued then).
    void PutString(std::string_view bytes);
    void PutBytes(const uint8_t* data, size_t size);
    void PutByte(uint8_t b) { PutBytes(&b, 1); }

    /// Free space of the output buffer, bytes: OutputBufferSize minus what waits in it and in
    /// the driver. 0 when the port is closed.
    size_t OutBuffFree() const;
    /// Bytes waiting to be sent (in the output buffer and in the driver).
    size_t OutBuffUsed() const;
    /// Bytes that arrived and wait to be read (the loop hands them to OnData at its next turn);
    /// 0 when the port is closed.
    size_t InBuffUsed() const;

    /// Empties the receive side (driver input) and the transmit side (output buffer and
    /// driver output).
    void FlushInBuffer();
    void FlushOutBuffer();

    /// Whether a device exists at the path: it opens, or it exists but is busy.
    static bool IsPortAvailable(const std::string& path);
    /// Why the device at the path does not open: the errno of a try (ENOENT for an empty path,
    /// ENOTTY for a file that is no terminal); 0 when it opens (it is closed again at once).
    static int OpenError(const std::string& path);

    /// Size of the output buffer, bytes (4096, as the serial components of the old system).
    size_t OutputBufferSize = 4096;

    /// Received bytes, delivered from the event loop.
    DataHandler OnData;
    /// Line errors seen by the driver: a combination of SerialLineError bits and whether a
    /// break was received. Drivers without error counters (pseudo-terminals) report none.
    std::function<void(int errorCode, bool lineBreak)> OnLineError;
    /// The device went away (a hang-up, an unplugged adapter, the other end of a
    /// pseudo-terminal closed) or failed; the port is already closed when this is called.
    std::function<void(const std::string& reason)> OnFailure;

    /// Moves queued output to the driver as far as it takes it; called by the event loop.
    void Pump();

    /// A line error as the driver would count it (for tests: a pseudo-terminal keeps no error
    /// counters): the read handler hands it to OnLineError with the next bytes that arrive,
    /// as it does one the driver counted.
    void InjectLineError(int errorCode, bool lineBreak);

private:
    /// Writes what the output buffer holds as far as the line takes it; returns an error text
    /// when the write failed.
    std::string WritePending();
    void ApplySettings();
    void SetModemLines();
    void ReadAvailable();
    void CheckLineErrors();
    void Fail(const std::string& reason);
    size_t DriverOutQueue() const;
    void UpdateFlushTimer();

    EventLoop* loop_;
    int fd_ = -1;
    int watch_ = 0;
    std::string path_;
    SerialLineSettings settings_;
    std::vector<uint8_t> out_;  // queued output not yet taken by the driver
    size_t outHead_ = 0;        // first unsent byte of out_
    Timer flushTimer_;
    bool haveCounters_ = false;
    struct Counters {
        int frame = 0, overrun = 0, parity = 0, brk = 0, bufOverrun = 0;
    } counters_;
    int injectedError_ = 0;  // InjectLineError's, not reported yet
    bool injectedBreak_ = false;
};
