#!/usr/bin/env python3
"""Checks that every system file a build read comes from scripts/packages.txt.

A fresh machine installs the list without recommended packages, so a header or
CMake package that only a hand-installed or recommended package provides would
build here and fail there. The files are the headers in Ninja's dependency log
and the CMake package folders named in CMakeCache.txt; their owners come from
dpkg's file lists, and the allowed set is the list with its hard dependencies.

usage: check-packages.py BUILD_DIR [--list FILE]
Exit status: 0 all covered, 1 packages missing (named on stdout), 2 cannot check.
"""
import argparse
import glob
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def read_list(path):
    with open(path, encoding="utf-8") as f:
        return [line.strip() for line in f
                if line.strip() and not line.lstrip().startswith("#")]


def files_read(build_dir, skip_roots):
    """System files the build read: Ninja's header deps and CMake package files."""
    deps = subprocess.run(["ninja", "-C", build_dir, "-t", "deps"],
                          capture_output=True, text=True, check=True).stdout
    files = set()
    for line in deps.splitlines():
        if line.startswith(" ") or line.startswith("\t"):
            path = line.strip()
            if os.path.isabs(path):
                files.add(os.path.normpath(path))
    cache = os.path.join(build_dir, "CMakeCache.txt")
    with open(cache, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = re.match(r"^[^#/][^:=]*_DIR:PATH=(/.+)$", line.rstrip("\n"))
            if m and os.path.isdir(m.group(1)):
                # A folder is shared by several packages; its config files are not.
                files.update(glob.glob(os.path.join(m.group(1), "*.cmake")))
    return sorted(p for p in files
                  if not any(p == r or p.startswith(r + os.sep) for r in skip_roots))


def owners_of(paths):
    """Package owning each path (or its resolved form), read from dpkg's lists."""
    wanted = {}
    for p in paths:
        wanted.setdefault(p, p)
        wanted.setdefault(os.path.realpath(p), p)
    owner = {}
    for listing in glob.glob("/var/lib/dpkg/info/*.list"):
        package = os.path.basename(listing)[:-len(".list")].split(":")[0]
        with open(listing, encoding="utf-8", errors="replace") as f:
            for line in f:
                original = wanted.get(line.rstrip("\n"))
                if original is not None:
                    owner.setdefault(original, package)
    return owner


def hard_closure(packages):
    """The packages with everything they depend on, recommends and suggests left out."""
    out = subprocess.run(
        ["apt-cache", "depends", "--recurse", "--no-recommends", "--no-suggests",
         "--no-conflicts", "--no-breaks", "--no-replaces", "--no-enhances", *packages],
        capture_output=True, text=True).stdout
    return {line.split(":")[0] for line in out.splitlines()
            if line and not line.startswith((" ", "<"))}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("--list", default=os.path.join(HERE, "packages.txt"))
    args = parser.parse_args()

    source_root = os.path.dirname(HERE)
    packages = read_list(args.list)
    try:
        files = files_read(args.build_dir,
                           [os.path.realpath(source_root), os.path.realpath(args.build_dir)])
    except (OSError, subprocess.CalledProcessError) as error:
        print(f"cannot read what the build in {args.build_dir} used: {error}")
        return 2
    allowed = hard_closure(packages)
    if not allowed:
        print("apt-cache knows none of the listed packages; cannot check")
        return 2
    owner = owners_of(files)
    missing = {}
    for path in files:
        package = owner.get(path, "(no package: installed by hand)")
        if package not in allowed:
            missing.setdefault(package, path)
    if missing:
        print("The build read files from packages that scripts/packages.txt does not bring in:")
        for package, example in sorted(missing.items()):
            print(f"  {package} (e.g. {example})")
        return 1
    print(f"all {len(files)} system files the build read come from the package list")
    return 0


if __name__ == "__main__":
    sys.exit(main())
