"""The part the faulty-line tools share: a pseudo-terminal of their own, linked at the path the
program opens, that passes bytes to and from a device's terminal, and a control FIFO whose lines
say how to spoil them."""

import os
import pty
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
        self.device = os.open(device, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(self.device)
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
