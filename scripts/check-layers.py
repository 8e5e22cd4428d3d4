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
# Both forms: src/ is a plain include folder, so <notch/x.h> compiles as well as "notch/x.h".
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]*)"|<([^>]*)>)')
SOURCE_ENDINGS = (".h", ".cpp")


UNKNOWN = object()
PARENT = ".."


def include_target(line):
    """(the included path, whether it was quoted), or None for a line that includes nothing."""
    match = INCLUDE.match(line)
    if not match:
        return None
    quoted = match.group(1) is not None
    return (match.group(1) if quoted else match.group(2)), quoted


def include_folder(line):
    path, _ = include_target(line)
    return os.path.normpath(path).split(os.sep)[0]


def include_offence(line, folder):
    """What an include line breaks in a file of folder: None (nothing), PARENT (a path that climbs with ..),
    the folder it reaches up or sideways to, or UNKNOWN (a quoted folder the table does not name)."""
    target = include_target(line)
    if target is None:
        return None
    path, quoted = target
    if PARENT in path.replace("\\", "/").split("/"):
        return PARENT
    parts = os.path.normpath(path).split(os.sep)
    if len(parts) < 2:
        return None  # a header beside the file, or a system header without a folder
    included = parts[0]
    if included == folder:
        return None
    if included not in LEVEL:
        # <QtCore/QString> and the like are system headers; a quoted folder must be one of ours.
        return UNKNOWN if quoted else None
    return included if LEVEL[included] >= LEVEL[folder] else None


def offences(src):
    """(path, line number, included folder or PARENT, own folder) of every include that points up or sideways
    or climbs with ..; raises LookupError for a folder that is not in the table."""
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
                        offence = include_offence(line, folder)
                        if offence is None:
                            continue
                        if offence == UNKNOWN:
                            raise LookupError(f"{os.path.relpath(path, src)}:{number} includes {include_folder(line)}/, "
                                              "which is not in the layer table")
                        found.append((os.path.relpath(path, src), number, offence, folder))
    return found


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    try:
        found = offences(src)
    except (LookupError, OSError) as error:
        print(f"check-layers: {error}")
        return 2
    for path, number, included, folder in found:
        if included == PARENT:
            print(f"src/{path}:{number}: {folder} includes a path with .., which hides the folder it reaches")
        else:
            print(f"src/{path}:{number}: {folder} includes {included}/, a layer not below its own")
    if found:
        order = " ← ".join("/".join(folders) for folders in LAYERS)
        print(f"check-layers: {len(found)} include(s) against the layers ({order})")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
