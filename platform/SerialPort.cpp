/*
 * Moves bytes between an event loop and a non-blocking terminal descriptor. Output passes through
 * out_, where outHead_ marks the first unsent byte: PutBytes writes at once, and flushTimer_
 * retries through Pump what the driver did not take. Input comes from the loop's watch on the
 * descriptor: ReadAvailable drains it into OnData, then compares the driver's error counters for
 * OnLineError. Open has to succeed before anything is sent, and Close leaves the object ready for
 * another Open. A failure met in Pump or ReadAvailable closes the port and goes to OnFailure; one
 * met in Open or PutBytes is thrown.
 */
#include "platform/SerialPort.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/BytesInFlight.h"

namespace {

std::string ErrorText(const std::string& what, const std::string& path, int err) {
    return what + " " + path + ": " + std::strerror(err);
}

// Gives 0 for a speed outside the table. ApplySettings has to refuse that value, because termios
// takes 0 as B0, the request to hang up.
speed_t BaudConstant(int baud) {
    switch (baud) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        case 460800:
            return B460800;
        case 500000:
            return B500000;
        case 921600:
            return B921600;
        case 1000000:
            return B1000000;
        default:
            return 0;
    }
}

}  // namespace

SerialLineSettings TestSetLineSettings(int baud) {
    SerialLineSettings s;
    s.Baud = baud;
    s.DataBits = 8;
    s.Parity = SerialParity::Odd;
    s.StopBits = 2;
    return s;
}

SerialLineSettings RelayLineSettings(int baud) {
    SerialLineSettings s;
    s.Baud = baud;
    s.DataBits = 8;
    s.Parity = SerialParity::None;
    s.StopBits = 1;
    s.Dtr = false;
    s.Rts = false;
    return s;
}

// Numbers outside the three ranges, such as 0, 100 or 300, give an empty path, which Open turns
// into an exception.
std::string SerialPortDevicePath(int portNumber) {
    if (portNumber >= 1 && portNumber <= 99) return "/dev/ttyS" + std::to_string(portNumber - 1);
    if (portNumber >= 101 && portNumber <= 199)
        return "/dev/ttyUSB" + std::to_string(portNumber - 101);
    if (portNumber >= 201 && portNumber <= 299)
        return "/dev/ttyACM" + std::to_string(portNumber - 201);
    return {};
}

// flushTimer_ is built with loop_, so loop_ has to stay declared before it in the class.
SerialPort::SerialPort(EventLoop* loop)
    : loop_(loop ? loop : &AppLoop()), flushTimer_(5, {}, loop_) {
    flushTimer_.OnTimer = [this] { Pump(); };
}

SerialPort::~SerialPort() {
    Close();
}

void SerialPort::Open(const std::string& path, const SerialLineSettings& settings) {
    Close();
    if (path.empty()) throw SerialPortError("no serial device for this port number");
    // O_NONBLOCK keeps the open from waiting for a carrier and makes later reads and writes answer
    // EAGAIN instead of blocking; O_NOCTTY keeps the device from becoming the controlling
    // terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw SerialPortError(ErrorText("cannot open", path, errno));
    if (!::isatty(fd)) {
        ::close(fd);
        throw SerialPortError("not a serial device: " + path);
    }
    // ApplySettings works on the members, so they are set before it runs; the catch below can then
    // release the descriptor through Close.
    fd_ = fd;
    path_ = path;
    settings_ = settings;
    ::ioctl(fd_, TIOCEXCL);  // one user at a time, as on Windows; a pty may refuse, harmless
    try {
        ApplySettings();
    } catch (...) {
        Close();
        throw;
    }
    SetModemLines();
    ::tcflush(fd_, TCIOFLUSH);
    NoteInputFlushed(fd_);
    NoteOutputFlushed(fd_);

    serial_icounter_struct ic{};
    // The present counts become the baseline, so errors from before this Open are not reported. A
    // driver that refuses the request switches the comparison off.
    haveCounters_ = ::ioctl(fd_, TIOCGICOUNT, &ic) == 0;
    if (haveCounters_) counters_ = {ic.frame, ic.overrun, ic.parity, ic.brk, ic.buf_overrun};
    // Watched last, because ReadAvailable leads to CheckLineErrors, which needs the baseline taken
    // above.
    watch_ = loop_->WatchReadable(fd_, [this] { ReadAvailable(); });
}

// Can be called repeatedly, since the watch and the descriptor are released only if present. The
// watch goes first: once closed, the descriptor's number may be given to the next file opened.
void SerialPort::Close() {
    if (watch_) {
        loop_->Unwatch(watch_);
        watch_ = 0;
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    out_.clear();
    outHead_ = 0;
    flushTimer_.SetEnabled(false);
    injectedError_ = 0;
    injectedBreak_ = false;
}

// Builds on the state the driver reports. An unknown speed throws before tcsetattr, so the line
// then keeps its old configuration.
void SerialPort::ApplySettings() {
    termios t{};
    if (::tcgetattr(fd_, &t) != 0)
        throw SerialPortError(ErrorText("cannot read the settings of", path_, errno));
    ::cfmakeraw(&t);
    // CLOCAL ignores the carrier line, so a device that does not drive it still works; CREAD
    // enables the receiver.
    t.c_cflag |= CLOCAL | CREAD;
    // The settings are ORed in below, so bits left from an earlier configuration have to be
    // cleared first.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    switch (settings_.DataBits) {
        case 5:
            t.c_cflag |= CS5;
            break;
        case 6:
            t.c_cflag |= CS6;
            break;
        case 7:
            t.c_cflag |= CS7;
            break;
        default:
            t.c_cflag |= CS8;
            break;
    }
    if (settings_.Parity != SerialParity::None) {
        t.c_cflag |= PARENB;
        if (settings_.Parity == SerialParity::Odd) t.c_cflag |= PARODD;
        // A character with a parity or framing error is dropped; the counters report it.
        t.c_iflag |= INPCK | IGNPAR;
    }
    if (settings_.StopBits == 2) t.c_cflag |= CSTOPB;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    t.c_iflag |= IGNBRK;  // a break is reported through the counters, not as a 0 byte
    // VMIN 1 makes a read without data answer EAGAIN, so that 0 means a hang-up.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    const speed_t speed = BaudConstant(settings_.Baud);
    if (speed == 0) throw SerialPortError("unsupported speed " + std::to_string(settings_.Baud));
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    // glibc answers EINVAL when nothing changes, which a pseudo-terminal gives on a second
    // identical request: that is success.
    if (::tcsetattr(fd_, TCSANOW, &t) != 0 && errno != EINVAL)
        throw SerialPortError(ErrorText("cannot configure", path_, errno));
}

// Each request touches one line only, which leaves the other modem lines as they were.
void SerialPort::SetModemLines() {
    // Pseudo-terminals have no modem lines: the requests fail there, harmlessly.
    int dtr = TIOCM_DTR, rts = TIOCM_RTS;
    ::ioctl(fd_, settings_.Dtr ? TIOCMBIS : TIOCMBIC, &dtr);
    ::ioctl(fd_, settings_.Rts ? TIOCMBIS : TIOCMBIC, &rts);
}

// ApplySettings reads the speed from settings_, so it is stored first and put back if the port
// refuses it. On a closed port it is stored without a check.
void SerialPort::SetBaud(int baud) {
    const int previous = settings_.Baud;
    settings_.Baud = baud;
    if (!IsOpen()) return;
    try {
        ApplySettings();
    } catch (...) {
        settings_.Baud = previous;
        throw;
    }
}

void SerialPort::PutString(std::string_view bytes) {
    PutBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void SerialPort::PutBytes(const uint8_t* data, size_t size) {
    if (!IsOpen()) throw SerialPortError("the serial port is closed");
    if (size == 0) return;
    // Checked before anything is queued, so a message is never cut in two. With 4096 bytes of
    // buffer and 4000 in use, 96 bytes fit and 97 throw.
    if (size > OutBuffFree()) throw SerialPortError("the output buffer of " + path_ + " is full");
    out_.insert(out_.end(), data, data + size);
    const std::string error = WritePending();
    if (!error.empty()) {
        // The sender learns of the failure from the exception; OnFailure is not called on this
        // path.
        Close();
        throw SerialPortError(error);
    }
    UpdateFlushTimer();
}

// Runs from the timer, where no sender waits for an exception, so an error goes to OnFailure
// through Fail.
void SerialPort::Pump() {
    if (!IsOpen()) return;
    const std::string error = WritePending();
    if (!error.empty()) {
        Fail(error);
        return;
    }
    UpdateFlushTimer();
}

// An empty result also covers a full driver: EAGAIN ends the loop and the rest stays in out_ from
// outHead_ on. A write that takes 0 bytes sets no errno, so it is reported as EIO.
std::string SerialPort::WritePending() {
    while (outHead_ < out_.size()) {
        const ssize_t n = ::write(fd_, out_.data() + outHead_, out_.size() - outHead_);
        if (n > 0) {
            NoteBytesSent(fd_, static_cast<size_t>(n));
            outHead_ += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && errno == EAGAIN)
            break;
        else
            return ErrorText("cannot write to", path_, n < 0 ? errno : EIO);
    }
    return {};
}

// Erasing sent bytes moves the rest forward, so it waits until they exceed 65536 and are more than
// half the buffer. With outHead_ at 70000, a buffer of 100000 is cut to 30000, while one of 200000
// is left alone.
void SerialPort::UpdateFlushTimer() {
    if (outHead_ >= out_.size()) {
        out_.clear();
        outHead_ = 0;
    } else if (outHead_ > 65536 && outHead_ * 2 > out_.size()) {
        out_.erase(out_.begin(), out_.begin() + static_cast<long>(outHead_));
        outHead_ = 0;
    }
    flushTimer_.SetEnabled(IsOpen() && outHead_ < out_.size());
}

size_t SerialPort::DriverOutQueue() const {
    int queued = 0;
    if (fd_ < 0 || ::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued < 0) return 0;
    return static_cast<size_t>(queued);
}

size_t SerialPort::OutBuffUsed() const {
    if (!IsOpen()) return 0;
    return (out_.size() - outHead_) + DriverOutQueue();
}

size_t SerialPort::InBuffUsed() const {
    int waiting = 0;
    if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &waiting) != 0 || waiting < 0) return 0;
    return static_cast<size_t>(waiting);
}

size_t SerialPort::OutBuffFree() const {
    if (!IsOpen()) return 0;
    const size_t used = OutBuffUsed();
    // The size can be set below what already waits; the unsigned subtraction would then wrap to a
    // huge value, hence the 0.
    return used >= OutputBufferSize ? 0 : OutputBufferSize - used;
}

void SerialPort::FlushInBuffer() {
    if (!IsOpen()) return;
    ::tcflush(fd_, TCIFLUSH);
    NoteInputFlushed(fd_);
}

// The queue is emptied on a closed port too; only the driver's part needs a descriptor.
void SerialPort::FlushOutBuffer() {
    out_.clear();
    outHead_ = 0;
    flushTimer_.SetEnabled(false);
    if (!IsOpen()) return;
    ::tcflush(fd_, TCOFLUSH);
    NoteOutputFlushed(fd_);
}

void SerialPort::ReadAvailable() {
    uint8_t buf[4096];
    // Asked again on each round because OnData may close the port.
    while (IsOpen()) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
            NoteBytesReceived(fd_, static_cast<size_t>(n));
            if (OnData) OnData(buf, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        // 0 is a hang-up; EIO the other end of a pseudo-terminal gone, an adapter unplugged.
        Fail(n == 0 ? "hang-up on " + path_ : ErrorText("cannot read from", path_, errno));
        return;
    }
    // Reached once the input is drained, so OnData has had the bytes before OnLineError is called.
    CheckLineErrors();
}

// The driver's counters keep growing, so an error is a difference from the stored values, which
// then move up. A parity count going from 3 to 5 is reported once, as LineErrorParity.
void SerialPort::CheckLineErrors() {
    if (!IsOpen()) return;
    int code = std::exchange(injectedError_, 0);
    bool brk = std::exchange(injectedBreak_, false);
    serial_icounter_struct ic{};
    if (haveCounters_ && ::ioctl(fd_, TIOCGICOUNT, &ic) == 0) {
        if (ic.overrun != counters_.overrun) code |= LineErrorOverrun;
        if (ic.parity != counters_.parity) code |= LineErrorParity;
        if (ic.frame != counters_.frame) code |= LineErrorFraming;
        if (ic.buf_overrun != counters_.bufOverrun) code |= LineErrorBufferOverflow;
        brk = brk || ic.brk != counters_.brk;
        counters_ = {ic.frame, ic.overrun, ic.parity, ic.brk, ic.buf_overrun};
    }
    if ((code || brk) && OnLineError) OnLineError(code, brk);
}

// Injections made before the next check merge into one report: codes 1 and 4 arrive as 5.
void SerialPort::InjectLineError(int errorCode, bool lineBreak) {
    injectedError_ |= errorCode;
    injectedBreak_ = injectedBreak_ || lineBreak;
}

// Closing comes first so that OnFailure may open the port again; a Close after the handler would
// undo that.
void SerialPort::Fail(const std::string& reason) {
    Close();
    if (OnFailure) OnFailure(reason);
}

int SerialPort::OpenError(const std::string& path) {
    if (path.empty()) return ENOENT;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = ::isatty(fd) ? 0 : ENOTTY;
    ::close(fd);
    return error;
}

// A port held through Open is marked exclusive, and the kernel answers an unprivileged second open
// with EBUSY, so that error counts as present.
bool SerialPort::IsPortAvailable(const std::string& path) {
    if (path.empty()) return false;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // The device is there but taken (by this program or another) or not ours to open.
    return errno == EBUSY || errno == EACCES || errno == EPERM;
}
