#!/usr/bin/env python3
"""An independent reader of ASCII COMTRADE records (the 1991 and 1999 revisions), held against
the samples a record should hold.

    comtrade_readback.py RECORD.cfg EXPECTED.txt [RECORD.cfg EXPECTED.txt ...]

EXPECTED.txt: a first line "lines analog digital first_time_us", then one line a sample of the
record: the data line it must be on (from 1), its analog values (or "nan" for a missing sample),
then its digital ones. Every line must have its number and its time on the uniform grid of the
rate line; on a sample's line every analog value read must lie within half its channel's step
(the multiplier a of its line) of the expected one, every missing sample must be missing (99999
in a file of the revision 1999), every digital value equal. Prints what differs in each record
and exits 1, or prints "ok".
"""

import math
import sys


def fields(line):
    return [f.strip() for f in line.rstrip("\r\n").split(",")]


def read_config(path):
    with open(path, encoding="cp1251", newline="") as f:
        lines = [l for l in f.read().split("\r\n")]
    head = fields(lines[0])
    revision = head[2] if len(head) > 2 else "1991"
    total, analog, digital = fields(lines[1])
    analog = int(analog.rstrip("Aa"))
    digital = int(digital.rstrip("Dd"))
    assert int(total) == analog + digital, lines[1]
    channels = []
    for i in range(analog):
        f = fields(lines[2 + i])
        assert len(f) in (10, 13), lines[2 + i]
        channels.append({"a": float(f[5]), "b": float(f[6])})
    at = 2 + analog + digital
    rates = int(fields(lines[at + 1])[0])
    assert rates == 1, "one sample rate expected"
    rate, samples = fields(lines[at + 2])
    file_type = fields(lines[at + 2 + rates + 2])[0]
    assert file_type.upper() == "ASCII", file_type
    return revision, channels, digital, float(rate), int(samples)


def read_data(path, analog, digital):
    rows = []
    with open(path, encoding="ascii", newline="") as f:
        for line in f.read().split("\r\n"):
            if not line:
                continue
            f = fields(line)
            assert len(f) == 2 + analog + digital, line
            rows.append(f)
    return rows


def problems_of(cfg, expected_path):
    revision, channels, digital, rate, samples = read_config(cfg)
    dat = cfg[:-4] + (".dat" if cfg.endswith(".cfg") else ".DAT")
    rows = read_data(dat, len(channels), digital)
    with open(expected_path) as f:
        head, *expected = [l.split() for l in f.read().splitlines()]
    n, analog_count, digital_count, first_us = (int(x) for x in head)
    problems = []
    if (samples, len(rows), len(channels), digital) != (n, n, analog_count, digital_count):
        return [f"shape: {samples} declared, {len(rows)} lines, {len(channels)}A {digital}D; "
                f"expected {n} lines, {analog_count}A {digital_count}D"]
    if abs(int(rows[0][1]) - first_us) > 1:
        return [f"first time {rows[0][1]} us, expected {first_us}"]
    marks = revision in ("1999", "2013")
    for k, row in enumerate(rows):
        if int(row[0]) != k + 1:
            problems.append(f"line {k + 1}: number {row[0]}")
        stamp = first_us + k * 1e6 / rate
        if abs(int(row[1]) - stamp) > 0.5 + 1e-6 * abs(stamp):
            problems.append(f"line {k + 1}: time {row[1]} us, expected {stamp:.1f}")
    for want in expected:
        line = int(want[0])
        row, want = rows[line - 1], want[1:]
        for i, ch in enumerate(channels):
            code = int(row[2 + i])
            got = math.nan if marks and code == 99999 else ch["a"] * code + ch["b"]
            w = float(want[i])
            if math.isnan(w) != math.isnan(got) or (
                    not math.isnan(w) and abs(got - w) > abs(ch["a"]) / 2 * (1 + 1e-9)):
                problems.append(f"line {line}: analog {i + 1} = {got}, expected {w}")
        for i in range(digital):
            got = int(row[2 + len(channels) + i])
            if got != int(want[analog_count + i]):
                problems.append(f"line {line}: digital {i + 1} = {got}, "
                                f"expected {want[analog_count + i]}")
    return problems


def main():
    failed = False
    for cfg, expected in zip(sys.argv[1::2], sys.argv[2::2]):
        problems = problems_of(cfg, expected)
        if problems:
            failed = True
            print(cfg + ":\n" + "\n".join(problems[:20]) + f"\n{len(problems)} differences")
    if not failed:
        print("ok")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
