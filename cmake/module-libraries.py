#!/usr/bin/env python3
# Writes the shared libraries a module needs, one path a line, each after the libraries it needs itself.
# The program loads them one at a time ahead of the module, so that no single load holds the loader's
# lock long while the window is being made.
import os
import re
import subprocess
import sys


# The readelf the build found (module-libraries.py MODULE OUTPUT [READELF]).
READELF = sys.argv[3] if len(sys.argv) > 3 else "readelf"


def needed(path):
    out = subprocess.run([READELF, "-dW", path], capture_output=True, text=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", out)


def main():
    module, output = sys.argv[1], sys.argv[2]
    # The loader's own resolution of every name in the module's tree, on this machine.
    listing = subprocess.run(["ldd", module], capture_output=True, text=True)
    paths = {}
    for line in listing.stdout.splitlines():
        match = re.match(r"\s*(\S+) => (/\S+) \(0x", line)
        if match:
            paths[match.group(1)] = match.group(2)
    order, seen = [], set()

    def visit(name):
        if name in seen or name not in paths:
            return
        seen.add(name)
        for dependency in needed(paths[name]):
            visit(dependency)
        order.append(paths[name])

    sys.setrecursionlimit(10000)
    for name in needed(module):
        visit(name)
    text = "".join(path + "\n" for path in order)
    # Unchanged lists are not rewritten, so that nothing downstream rebuilds for them.
    try:
        with open(output) as existing:
            if existing.read() == text:
                return 0
    except OSError:
        pass
    with open(output + ".tmp", "w") as out:
        out.write(text)
    os.replace(output + ".tmp", output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
