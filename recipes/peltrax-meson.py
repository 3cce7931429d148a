# SPDX-License-Identifier: MIT
"""The conversion step for Meson (or any build that runs a command per conversion):

    python3 peltrax-meson.py PELTRAX OBJECT CODE TABLE

runs peltrax on OBJECT and, when it fails (a missing cut marker included), removes both
outputs, so that no later build takes them for up to date, and writes one line naming the
object and holding peltrax's message to standard error. peltrax takes arguments of at most 254
characters, which the absolute paths of a deep build folder exceed, so it runs in the code
image's folder with each path made relative to it when that is shorter. The README shows the
custom_target that calls it.
"""
import os
import subprocess
import sys


def shortest(path, folder):
    relative = os.path.relpath(path, folder)
    return relative if len(relative) < len(path) else path


def main(argv):
    if len(argv) != 5:
        sys.stderr.write("usage: peltrax-meson.py PELTRAX OBJECT CODE TABLE\n")
        return 2
    program = argv[1]
    if os.path.dirname(program):  # a path, not a name to look for on PATH
        program = os.path.abspath(program)
    obj, code, table = (os.path.abspath(path) for path in argv[2:])
    folder = os.path.dirname(code)
    run = subprocess.run([program] + [shortest(p, folder) for p in (obj, code, table)],
                         cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    output = run.stdout.decode("utf-8", "replace")
    if run.returncode != 0:
        for path in (code, table):
            if os.path.lexists(path):
                os.remove(path)
        message = " ".join(output.split())
        sys.stderr.write("%s: %s (peltrax status %d); outputs removed\n"
                         % (argv[2], message, run.returncode))
        return run.returncode if 0 < run.returncode < 256 else 1
    sys.stdout.write(output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
