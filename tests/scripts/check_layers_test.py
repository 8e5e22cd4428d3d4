#!/usr/bin/env python3
"""The layer check passes on the tree, fails on includes that point up or sideways, and names the
folders of README's layout table in its order."""
import os
import re
import subprocess
import sys
import tempfile

source = sys.argv[1]
script = os.path.join(source, "scripts", "check-layers.py")


def check(src):
    return subprocess.run([sys.executable, script, src], capture_output=True, text=True)


failures = []
passed = 0


def expect(label, result, code, text=""):
    global passed
    if result.returncode == code and text in result.stdout:
        passed += 1
    else:
        failures.append(f"{label}: exit {result.returncode}, wanted {code} and {text!r}\n{result.stdout}{result.stderr}")


expect("the tree", check(os.path.join(source, "src")), 0)

# (label, file, its text, exit status, what the report says)
cases = [
    ("own folder", "theme/a.h", '#include "theme/b.h"\n', 0, ""),
    ("lower layer", "notch/a.cpp", '#include "commands/b.h"\n#include "core/c.h"\n', 0, ""),
    ("system header", "core/a.h", "#include <QWidget>\n", 0, ""),
    ("commented out", "core/a.h", '// #include "theme/b.h"\n', 0, ""),
    ("higher layer", "store/a.h", '#include "core/b.h"\n#  include "theme/b.h"\n', 1,
     "src/store/a.h:2: store includes theme/"),
    ("sibling", "commands/x/a.cpp", '#include "widgets/b.h"\n', 1, "src/commands/x/a.cpp:1: commands includes widgets/"),
    ("top reaching down then up", "dashboard/a.cpp", '#include "app/b.h"\n', 1, "dashboard includes app/"),
    ("angle form, higher layer", "theme/a.h", "#include <notch/b.h>\n", 1, "src/theme/a.h:1: theme includes notch/"),
    ("angle form, lower layer", "notch/a.h", "#include <core/b.h>\n#include <QtCore/QString>\n", 0, ""),
    ("climbing into a higher layer", "core/a.cpp", '#include "core/../dashboard/b.h"\n', 1,
     "src/core/a.cpp:1: core includes a path with .."),
    ("climbing within its own folder", "store/a.cpp", '#include "store/x/../b.h"\n', 1, "store includes a path with .."),
    ("climbing, angle form", "core/a.cpp", "#include <../src/app/b.h>\n", 1, "core includes a path with .."),
    ("a dot segment", "core/a.cpp", '#include "./theme/b.h"\n', 1, "src/core/a.cpp:1: core includes theme/"),
    ("folder not in the table", "gadgets/a.h", "", 2, "src/gadgets is not in the layer table"),
    ("include of an unknown folder", "core/a.h", '#include "support/b.h"\n', 2, "not in the layer table"),
]
for label, name, text, code, report in cases:
    with tempfile.TemporaryDirectory() as src:
        path = os.path.join(src, name)
        os.makedirs(os.path.dirname(path))
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        expect(label, check(src), code, report)

# The README's layout table lists the layers bottom to top, as the check holds them.
sys.path.insert(0, os.path.join(source, "scripts"))
layers = __import__("check-layers").LAYERS
with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
    rows = re.findall(r"^\| `src/([a-z]+)` \| (\d+) \|", f.read(), re.MULTILINE)
table = [(folder, int(level)) for folder, level in rows]
held = [(folder, level) for level, folders in enumerate(layers) for folder in folders]
if sorted(table, key=lambda row: (row[1], row[0])) == sorted(held, key=lambda row: (row[1], row[0])):
    passed += 1
else:
    failures.append(f"README's layout table {table} is not the check's {held}")

for failure in failures:
    print("FAIL:", failure)
print(f"{passed} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
