"""The part the faulty-line tools share: a pseudo-terminal of their own, linked at the path the
program opens, that passes bytes to and from a device's terminal, and a control FIFO whose lines
say how to spoil them."""

import os
import pty
import select
import signal
import sys
import time
import tty


class LineRelay:
    """Opens the device's terminal at `device` raw, makes a pseudo-terminal and links `port` to
    it, opens the control FIFO (made when missing), and removes the link and the FIFO when
    interrupted or terminated."""

    def __init__(self, name, device, port, control):
        self.name = name
        self._device_path = device
        self.device = self._open_device()
        self.program, slave = pty.openpty()
        tty.setraw(self.program)
        slave_path = os.ttyname(slave)
        if os.path.lexists(port):
            os.remove(port)
        os.symlink(slave_path, port)
        if not os.path.exists(control):
            os.mkfifo(control)
        self._control_path = control
        self.control = os.open(control, os.O_RDONLY | os.O_NONBLOCK)
        self._pending = b""
        print(f"{name}: {port} -> {slave_path} <-> {device}; control {control}", flush=True)

        def cleanup(*_):
            for path in (port, control):
                try:
                    os.remove(path)
                except OSError:
                    pass
            sys.exit(0)

        signal.signal(signal.SIGINT, cleanup)
        signal.signal(signal.SIGTERM, cleanup)

    def _open_device(self):
        fd = os.open(self._device_path, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(fd)
        return fd

    def readable(self, timeout=None):
        """The ends that have bytes to read (select); while the device is gone (switched off,
        its program ended) it is looked for at its path every 50 ms and opened again once it
        is back, the program's end kept open as a real line's is."""
        if self.device is None:
            try:
                self.device = self._open_device()
                self.say(f"{self._device_path} is back")
            except OSError:
                pass
        ends = [self.program, self.control] + ([self.device] if self.device is not None else [])
        wait = 0.05 if self.device is None else timeout
        readable, _, _ = select.select(ends, [], [], wait)
        return readable

    def read_device(self):
        """What the device sent; nothing when it went away (it is opened again when back)."""
        try:
            data = os.read(self.device, 4096)
        except OSError:
            data = b""
        if not data:
            os.close(self.device)
            self.device = None
            self.say(f"{self._device_path} is gone")
        return data

    def write_device(self, data):
        """Passes bytes to the device; they are lost while it is gone, as on a real line."""
        if self.device is None:
            return
        try:
            os.write(self.device, data)
        except OSError:
            pass

    def read_program(self):
        """What the program wrote; nothing while it has the port closed (it may open it again)."""
        try:
            return os.read(self.program, 4096)
        except OSError:
            time.sleep(0.05)
            return b""

    def control_lines(self):
        """The whole lines the control FIFO holds now; a writer that went is waited for anew."""
        chunk = os.read(self.control, 4096)
        if not chunk:
            os.close(self.control)
            self.control = os.open(self._control_path, os.O_RDONLY | os.O_NONBLOCK)
            return []
        self._pending += chunk
        *lines, self._pending = self._pending.split(b"\n")
        return [line.decode(errors="replace") for line in lines]

    def say(self, text):
        print(f"{self.name}: {text}", flush=True)
