#!/usr/bin/env python3
"""The faulty line's way back to the program: report frames found however the bytes come, and
the ones asked for lost or spoilt, the others passed byte for byte; and noise put just before a
download the program sends."""
import importlib.machinery
import importlib.util
import sys

loader = importlib.machinery.SourceFileLoader("faulty_line", sys.argv[1])
spec = importlib.util.spec_from_loader("faulty_line", loader)
faulty_line = importlib.util.module_from_spec(spec)
loader.exec_module(faulty_line)


def frame(kind, payload):
    # The checksum is not looked at by the line: two bytes of anything.
    return bytes([0x7E, kind, len(payload)]) + bytes(payload) + b"\x12\x34"


# A status: flags .. stops, the mark of its start, the registers of its settings.
status = frame(0x01, [0, 0, 0, 0, 1, 2, 3, 0x34, 0x12] + [0xFF] * 10)
trip = frame(0x07, [1, 0, 0, 0, 1, 1, 5])
end = frame(0x03, [3, 0, 0, 0, 0, 0, 0, 0, 6])
stream = b"\x00\x13" + status + trip + end + trip + b"\x7e\xff"

failures = []
for portion in (1, 3, 7, len(stream)):
    line = faulty_line.ReportSpoiler()
    line.lose[0x07] = 1
    line.spoil[0x03] = 1
    got = b"".join(line.feed(stream[i:i + portion]) for i in range(0, len(stream), portion))
    spoilt = bytearray(end)
    spoilt[3] ^= 0x40
    want = b"\x00\x13" + status + bytes(spoilt) + trip + b"\x7e\xff"
    # The start byte of no frame (a length over 64) passes; what never completes waits.
    if got + bytes(line.pending) != want:
        failures.append(f"in portions of {portion}: {got.hex(' ')}")

# Noise asked to go just before the program's next download: before its command byte, the
# commands before it untouched.
line = faulty_line.Spoiler()
line.noise_before[0x06] = faulty_line.noise_bytes(0x06, poll=False)
out = b"".join(line.feed(b) for b in bytes([0x08, 0xF2, 0x06, 1, 2, 3]))
if out[:2] != b"\x08\xf2" or out[-4:] != b"\x06\x01\x02\x03" or len(out) != 306 or \
        out[2:4] != b"\x00\x06" or 0x0D in out[2:4]:
    failures.append(f"noise before a download: {out.hex(' ')}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
