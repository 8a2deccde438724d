#!/usr/bin/env python3
"""The layout check finds what goes against the include direction and passes a clean tree."""
import os
import subprocess
import sys
import tempfile

SCRIPT = sys.argv[1]

CASES = [
    # (file, text, expected violations)
    ('graphlib/core/A.h', '#include <vector>\n#include "platform/FileIO.h"\n', 0),
    ('graphlib/core/B.h', '#include <QString>\n', 1),                      # Qt in model code
    ('graphlib/core/ui/W.h', '#include <QWidget>\n', 0),                   # Qt in window code
    ('graphlib/record/C.h', '#include "graphlib/files/GraphFile.h"\n', 1),  # higher part
    ('graphlib/record/ui/V.h', '#include "graphlib/files/GraphFile.h"\n', 0),  # windows use any model
    ('graphlib/record/ui/X.h', '#include "graphlib/files/ui/SignalsDialog.h"\n', 1),
    ('testsys/shell/config/D.h', '#include "testsys/regimes/Digram.h"\n', 1),  # higher subsystem
    ('testsys/shell/cfgdevice/E.h', '#include "testsys/shell/cfgdevice/ui/FormCfgDevice.h"\n',
     1),                                                                  # window code
    ('oscillograph/F.h', '#include "testsys/shell/config/Trip.h"\n', 1),  # unrelated subsystem
    # The shell's parts: the report engine uses the results, the link no report engine; a
    # part's windows use any model code of the shell but only their own and named parts' windows.
    ('testsys/shell/report/H.h', '#include "testsys/shell/results/DataResult.h"\n', 0),
    ('testsys/shell/link/I.h', '#include "testsys/shell/report/ReportPage.h"\n', 1),
    ('testsys/shell/report/J.cpp', '#include "testsys/shell/link/DataModuleCom.h"\n', 1),
    ('testsys/shell/service/ui/K.h', '#include "testsys/shell/report/ReportPage.h"\n', 0),
    ('testsys/shell/service/ui/L.h', '#include "testsys/shell/report/ui/ReportOutput.h"\n', 1),
    ('testsys/shell/M.h', '#include <string>\n', 1),                     # outside a part
    ('testsys/app/G.h', '#include "testsys/modules/relays/DataPowerRele.h"\n', 0),
]


def run(root):
    r = subprocess.run([sys.executable, SCRIPT, '--root', root], capture_output=True, text=True)
    return r.returncode, [l for l in r.stdout.splitlines() if ': ' in l and not l[0].isdigit()]


failures = 0
for path, text, expected in CASES:
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, os.path.dirname(path)))
        with open(os.path.join(root, path), 'w') as f:
            f.write(text)
        code, found = run(root)
        if len(found) != expected or (code != 0) != (expected > 0):
            print(f'FAIL {path}: expected {expected} violation(s), got {found} (exit {code})')
            failures += 1
print('ok' if failures == 0 else f'{failures} case(s) failed')
sys.exit(1 if failures else 0)
