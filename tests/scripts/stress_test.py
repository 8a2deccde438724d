#!/usr/bin/env python3
"""The stress script against a stand-in ctest: each invocation's logs in a folder of its own,
the failed tests' first failure lines printed, and a shuffle whose seed is printed and used."""
import os
import re
import subprocess
import sys
import tempfile

SCRIPT = sys.argv[1]

# What ctest --output-on-failure prints when test_a fails and test_b passes (brief gtest output).
FAILING_LOG = """Test project /build
      Start  1: test_a
      Start  2: test_b
1/2 Test  #2: test_b ...........................   Passed    0.10 sec
2/2 Test  #1: test_a ...........................***Failed    1.20 sec
/src/tests/A.cpp:12: Failure
Expected equality of these values:
  seen
    Which is: 1
  2
[  FAILED  ] Suite.Case (3 ms)
virtual time: 12 bytes in flight taken as lost (none came within the arrival limit)
=================================================================
==4711==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010
[  FAILED  ] Suite.Case
[  FAILED  ] Other.Case

50% tests passed, 1 tests failed out of 2

The following tests FAILED:
\t  1 - test_a (Failed)
Errors while running CTest
"""

FAKE_CTEST = """#!/bin/sh
echo "shuffle=${GTEST_SHUFFLE:-} seed=${GTEST_RANDOM_SEED:-}" >> "$CALLS"
cat "$LOG"
exit 8
"""

failures = 0


def check(what, ok):
    global failures
    if not ok:
        print(f'FAIL {what}')
        failures += 1


with tempfile.TemporaryDirectory() as tmp:
    bin_dir = os.path.join(tmp, 'bin')
    build = os.path.join(tmp, 'build')
    os.makedirs(bin_dir)
    os.makedirs(build)
    ctest = os.path.join(bin_dir, 'ctest')
    with open(ctest, 'w') as f:
        f.write(FAKE_CTEST)
    os.chmod(ctest, 0o755)
    log = os.path.join(tmp, 'ctest.log')
    with open(log, 'w') as f:
        f.write(FAILING_LOG)
    calls = os.path.join(tmp, 'calls')
    env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ['PATH'], LOG=log, CALLS=calls,
               STRESS_NO_BUILD='1', STRESS_BUILD=build)
    env.pop('GTEST_SHUFFLE', None)
    env.pop('GTEST_RANDOM_SEED', None)

    def stress(*args, **extra):
        return subprocess.run([SCRIPT, '-b', '0', *args], env=dict(env, **extra),
                              capture_output=True, text=True)

    first = stress('-n', '2', GTEST_SHUFFLE='1')
    out = first.stdout
    check('a failed run fails the invocation', first.returncode != 0)
    check('the failed test is named', re.search(r'run 1/2 \(seed \d+\): FAILED .*test_a', out))
    for line in ['[  FAILED  ] Suite.Case', '[  FAILED  ] Other.Case',
                 '/src/tests/A.cpp:12: Failure', '    Which is: 1',
                 'ERROR: AddressSanitizer: heap-use-after-free',
                 'virtual time: 12 bytes in flight taken as lost']:
        check(f'the failure line "{line}" is printed', line in out)
    check('a case is named once', out.count('Suite.Case') == 2)  # one per run
    check('test_b, which passed, is not named', 'test_b' not in out)
    seeds = re.findall(r'\(seed (\d+)\)', out)
    with open(calls) as f:
        used = f.read().split('\n')[:-1]
    check('each run prints the seed it used',
          len(seeds) == 2 and used == [f'shuffle=1 seed={s}' for s in seeds])

    folders = os.listdir(os.path.join(build, 'stress'))
    check('one folder per invocation', len(folders) == 1)
    second = stress('-n', '1', GTEST_RANDOM_SEED='77', GTEST_SHUFFLE='1')
    check('a seed of the environment is taken', 'run 1/1 (seed 77)' in second.stdout)
    after = os.listdir(os.path.join(build, 'stress'))
    check('a second invocation keeps the first one\'s logs',
          len(after) == 2 and all(os.path.exists(os.path.join(build, 'stress', d, 'run-1.log'))
                                  for d in after))
    os.remove(calls)
    plain = stress('-n', '1')
    with open(calls) as f:
        check('without the option nothing is shuffled', f.read() == 'shuffle= seed=\n')
    check('no seed is printed without shuffling', 'seed' not in plain.stdout)

print('ok' if failures == 0 else f'{failures} check(s) failed')
sys.exit(1 if failures else 0)
