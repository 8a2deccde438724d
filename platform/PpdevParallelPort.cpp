/*
 * Reaches a parallel port through a ppdev descriptor, which has to be opened and then claimed
 * before register requests work. Open, Write and Read share that descriptor and a failure flag
 * that sticks: the first refused request sets it, later accesses return without asking the driver,
 * and the next Open clears it.
 */
#include "platform/PpdevParallelPort.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

PpdevParallelPort::PpdevParallelPort(std::string device) : device_(std::move(device)) {}

PpdevParallelPort::~PpdevParallelPort() {
    Close();
}

bool PpdevParallelPort::Exists() const {
    return ::access(device_.c_str(), F_OK) == 0;
}

bool PpdevParallelPort::Open(std::string& error) {
    Close();
    failed_ = false;
    fd_ = ::open(device_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) {
        error = device_ + ": " + std::strerror(errno);
        return false;
    }
    // ppdev refuses register access on a descriptor that has not claimed the port, so without the
    // claim the descriptor is given back and the port stays closed.
    if (::ioctl(fd_, PPCLAIM) != 0) {
        error = device_ + ": " + std::strerror(errno);
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    claimed_ = true;
    return true;
}

void PpdevParallelPort::Write(LptRegister reg, uint8_t value) {
    if (fd_ < 0 || failed_) return;
    unsigned long request = 0;
    switch (reg) {
        case LptRegister::Data:
            request = PPWDATA;
            break;
        case LptRegister::Control:
            request = PPWCONTROL;
            break;
        case LptRegister::Status:
            return;  // an input register: ppdev has no way to write it
    }
    unsigned char v = value;
    if (::ioctl(fd_, request, &v) != 0) failed_ = true;
}

uint8_t PpdevParallelPort::Read(LptRegister reg) {
    if (fd_ < 0 || failed_) return 0;
    unsigned long request = PPRSTATUS;
    if (reg == LptRegister::Data) request = PPRDATA;
    if (reg == LptRegister::Control) request = PPRCONTROL;
    unsigned char v = 0;
    if (::ioctl(fd_, request, &v) != 0) {
        failed_ = true;
        return 0;
    }
    return v;
}

// Leaves failed_ as it is, so that Failed() still answers for the last session after the port is
// closed.
void PpdevParallelPort::Close() {
    if (fd_ < 0) return;
    if (claimed_) ::ioctl(fd_, PPRELEASE);
    claimed_ = false;
    ::close(fd_);
    fd_ = -1;
}
