#!/usr/bin/env python3
"""The package check passes on the real list and names a package removed from it."""
import os
import subprocess
import sys
import tempfile

source, build = sys.argv[1], sys.argv[2]
script = os.path.join(source, "scripts", "check-packages.py")
package_list = os.path.join(source, "scripts", "packages.txt")


def check(list_path):
    return subprocess.run([sys.executable, script, build, "--list", list_path],
                          capture_output=True, text=True)


failures = []
full = check(package_list)
if full.returncode != 0:
    failures.append(f"full list: exit {full.returncode}\n{full.stdout}{full.stderr}")

# Each of these provides headers that the build includes and nothing else on the list needs.
for removed in ("libsimdjson-dev", "nlohmann-json3-dev", "qt6-svg-dev"):
    with open(package_list, encoding="utf-8") as f:
        kept = [line for line in f if line.strip() != removed]
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as short:
        short.writelines(kept)
    try:
        result = check(short.name)
    finally:
        os.unlink(short.name)
    if result.returncode != 1 or f"  {removed} (e.g. " not in result.stdout:
        failures.append(f"without {removed}: exit {result.returncode}\n{result.stdout}{result.stderr}")

for failure in failures:
    print("FAIL:", failure)
print(f"{4 - len(failures)} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
