#!/usr/bin/env python3
"""The format check passes a formatted tree and names each file that drifts."""
import os
import shutil
import subprocess
import sys
import tempfile

SCRIPT, STYLE = sys.argv[1], sys.argv[2]

FORMATTED = 'int Twice(int x) {\n    return 2 * x;\n}\n'
CASES = [
    # (files, expected drifting files)
    ({'a/A.cpp': FORMATTED, 'a/B.h': '#pragma once\n\nint Twice(int x);\n'}, []),
    ({'a/A.cpp': FORMATTED, 'a/ui/W.cpp': 'int  Twice( int x ){return 2*x;}\n'}, ['a/ui/W.cpp']),
    ({'A.h': '#pragma once\n\tint x;\n'}, ['A.h']),                   # a tab
    ({'A.cpp': 'int x = 1;' + ' ' * 100 + '// long\n'}, ['A.cpp']),  # past the column limit
]


def run(root):
    r = subprocess.run([sys.executable, SCRIPT, '--root', root], capture_output=True, text=True)
    named = [l.split(':', 1)[0] for l in r.stdout.splitlines() if ': not formatted' in l]
    return r.returncode, named


failures = 0
for files, expected in CASES:
    with tempfile.TemporaryDirectory() as root:
        shutil.copy(STYLE, os.path.join(root, '.clang-format'))
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), 'w') as f:
                f.write(text)
        code, named = run(root)
        if sorted(named) != sorted(expected) or (code != 0) != bool(expected):
            print(f'FAIL {sorted(files)}: expected {expected}, got {named} (exit {code})')
            failures += 1
print('ok' if failures == 0 else f'{failures} case(s) failed')
sys.exit(1 if failures else 0)
