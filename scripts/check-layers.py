#!/usr/bin/env python3
"""Checks that no file under src/ includes a layer above its own.

Every library exports src/ as its include folder, so the compiler lets any file
include any header; a header-only piece of a higher layer would link unnoticed.
The layers are those of README's layout table, bottom to top; a folder may
include its own headers and those of lower layers, never a higher layer's nor
a sibling's on the same level.

usage: check-layers.py [SRC_DIR]
Exit status: 0 all includes point down, 1 includes point up (listed on stdout),
2 cannot check (a folder the table does not name).
"""
import os
import re
import sys

# Bottom to top; folders on one line are siblings of one level.
LAYERS = [
    ("core",),
    ("platform",),
    ("services",),
    ("store",),
    ("theme",),
    ("desktop",),
    ("commands", "widgets"),
    ("menus",),
    ("notch",),
    ("dashboard",),
    ("app",),
]
LEVEL = {folder: level for level, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/')
SOURCE_ENDINGS = (".h", ".cpp")


def offences(src):
    """(path, line number, included folder, own folder) of every include that points up or sideways;
    raises LookupError for a folder that is not in the table."""
    found = []
    for folder in sorted(os.listdir(src)):
        if not os.path.isdir(os.path.join(src, folder)):
            continue
        if folder not in LEVEL:
            raise LookupError(f"src/{folder} is not in the layer table")
        for root, _, files in os.walk(os.path.join(src, folder)):
            for name in sorted(files):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.join(root, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match or match.group(1) == folder:
                            continue
                        included = match.group(1)
                        if included not in LEVEL:
                            raise LookupError(f"{os.path.relpath(path, src)}:{number} includes {included}/, "
                                              "which is not in the layer table")
                        if LEVEL[included] >= LEVEL[folder]:
                            found.append((os.path.relpath(path, src), number, included, folder))
    return found


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    try:
        found = offences(src)
    except (LookupError, OSError) as error:
        print(f"check-layers: {error}")
        return 2
    for path, number, included, folder in found:
        print(f"src/{path}:{number}: {folder} includes {included}/, a layer not below its own")
    if found:
        order = " ← ".join("/".join(folders) for folders in LAYERS)
        print(f"check-layers: {len(found)} include(s) against the layers ({order})")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
