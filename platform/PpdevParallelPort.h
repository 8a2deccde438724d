#pragma once
// LPT1 through the Linux kernel's ppdev driver: /dev/parport0 opened, the port claimed, and each
// register access one ioctl (PPWDATA, PPWCONTROL, PPRSTATUS ...). The control and status values
// are the raw register bytes, as a PC's port I/O would give them.
//
// The device belongs to root and group lp on Debian: a user outside that group gets a refusal
// that Open reports. ppdev cannot write the status register; such a write does nothing.

#include "platform/ParallelPort.h"

class PpdevParallelPort : public ParallelPort {
public:
    /// The device of LPT1.
    static constexpr const char* kDefaultDevice = "/dev/parport0";

    explicit PpdevParallelPort(std::string device = kDefaultDevice);
    ~PpdevParallelPort() override;
    PpdevParallelPort(const PpdevParallelPort&) = delete;
    PpdevParallelPort& operator=(const PpdevParallelPort&) = delete;

    std::string Name() const override { return device_; }
    bool Exists() const override;
    bool Open(std::string& error) override;
    bool Active() const override { return fd_ >= 0 && !failed_; }
    void Write(LptRegister reg, uint8_t value) override;
    uint8_t Read(LptRegister reg) override;
    void Close() override;
    bool Failed() const override { return failed_; }

private:
    std::string device_;
    int fd_ = -1;
    bool claimed_ = false;
    bool failed_ = false;
};
