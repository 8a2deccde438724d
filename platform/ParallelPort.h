#pragma once
// The first parallel port (LPT1) as the recorder downloads drive it: single bytes written to
// and read from its three registers, one access at a time, with no timing of its own.
//
// The programs open the port through PpdevParallelPort (the kernel's ppdev driver); tests put a
// simulated card behind the same interface. A failed access (the device went away, the driver
// refused it) makes the port Failed for good: writes then do nothing and reads give 0, so a
// bit loop runs to its end quickly and its caller looks at Failed() once per page.

#include <cstdint>
#include <string>

/// The registers of LPT1 by their PC addresses.
enum class LptRegister : uint16_t {
    Data = 0x378,     ///< written: the lines to the adapter
    Status = 0x379,   ///< read: the lines from the adapter
    Control = 0x37A,  ///< written: the strobe and the other control lines
};

class ParallelPort {
public:
    virtual ~ParallelPort() = default;

    /// The device the port stands for, for messages ("/dev/parport0").
    virtual std::string Name() const = 0;
    /// Whether the device exists on this machine at all (without opening it).
    virtual bool Exists() const = 0;
    /// Opens the driver and takes the port; false with the reason in `error`.
    virtual bool Open(std::string& error) = 0;
    /// Whether the port is open and usable (the driver's "hardware active").
    virtual bool Active() const = 0;
    virtual void Write(LptRegister reg, uint8_t value) = 0;
    virtual uint8_t Read(LptRegister reg) = 0;
    /// Releases the port; closing a closed port does nothing.
    virtual void Close() = 0;
    /// An access failed since the port was opened.
    virtual bool Failed() const = 0;
};
