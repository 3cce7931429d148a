# SPDX-License-Identifier: MIT
"""The conversion step for Meson (or any build that runs a command per conversion):

    python3 peltrax-meson.py [--fold PELTRAX_FOLD] PELTRAX OBJECT CODE TABLE

runs peltrax on OBJECT and, when it fails (a missing cut marker included), removes both
outputs, so that no later build takes them for up to date, and writes one line naming the
object and holding peltrax's message to standard error. peltrax takes arguments of at most 254
characters, which the absolute paths of a deep build folder exceed, so it runs in the code
image's folder with each path made relative to it when that is shorter. The README shows the
custom_target that calls it, with the step found through the package's peltrax.pc.

With --fold, OBJECT is folded first (peltrax-fold, for C, LLVM and ELF objects) into
NAME.folded.obj beside the code image, NAME being the code image's name without its extension, and that is
converted. A refusal of the fold removes both outputs too, prints the fold's lines, and one line
that names the object.
"""
import os
import subprocess
import sys


def shortest(path, folder):
    relative = os.path.relpath(path, folder)
    return relative if len(relative) < len(path) else path


def program_path(program):
    # A path is made absolute; a name is looked for on PATH.
    return os.path.abspath(program) if os.path.dirname(program) else program


def remove_outputs(code, table):
    for path in (code, table):
        if os.path.lexists(path):
            os.remove(path)


def main(argv):
    fold = None
    if len(argv) == 7 and argv[1] == "--fold":
        fold = program_path(argv[2])
        argv = argv[:1] + argv[3:]
    if len(argv) != 5:
        sys.stderr.write("usage: peltrax-meson.py [--fold PELTRAX_FOLD] PELTRAX OBJECT CODE "
                         "TABLE\n")
        return 2
    program = program_path(argv[1])
    obj, code, table = (os.path.abspath(path) for path in argv[2:])
    folder = os.path.dirname(code)
    if fold is not None:
        folded = os.path.splitext(code)[0] + ".folded.obj"
        run = subprocess.run([fold, shortest(obj, folder), shortest(folded, folder)],
                             cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if run.returncode != 0:
            remove_outputs(code, table)
            sys.stderr.write(run.stdout.decode("utf-8", "replace"))
            sys.stderr.write("%s: not folded (peltrax-fold status %d); outputs removed\n"
                             % (argv[2], run.returncode))
            return run.returncode if 0 < run.returncode < 256 else 1
        obj = folded
    run = subprocess.run([program] + [shortest(p, folder) for p in (obj, code, table)],
                         cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    output = run.stdout.decode("utf-8", "replace")
    if run.returncode != 0:
        remove_outputs(code, table)
        message = " ".join(output.split())
        sys.stderr.write("%s: %s (peltrax status %d); outputs removed\n"
                         % (argv[2], message, run.returncode))
        return run.returncode if 0 < run.returncode < 256 else 1
    sys.stdout.write(output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
