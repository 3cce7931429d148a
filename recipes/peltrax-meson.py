# SPDX-License-Identifier: MIT
"""The conversion step for Meson (or any build that runs a command per conversion):

    python3 peltrax-meson.py [--fold PELTRAX_FOLD] [--check PELTRAX_CHECK [--notices-fail]]
                             [--place PELTRAX_PLACE ADDRESS [--place-64]]
                             PELTRAX OBJECT CODE TABLE

runs peltrax on OBJECT and, when it fails (a missing cut marker included), removes both
outputs, so that no later build takes them for up to date, and writes one line naming the
object and holding peltrax's message to standard error. peltrax takes arguments of at most 254
characters, which the absolute paths of a deep build folder exceed, so it runs in the code
image's folder with each path made relative to it when that is shorter. The README shows the
custom_target that calls it, with the step found through the package's peltrax.pc.

With --check, the failure line follows peltrax-check's report of the object, which says why: the
refused relocations, one a line, with what to change. A conversion that succeeds is checked
too: the checker's notices (a field a placer refuses, one that points past the cut,
constructors that nothing runs) are printed as warnings, then "OBJECT: warning: peltrax-check
notices (status 1)", and the build goes on, unless --notices-fail makes them a failure that
removes both outputs. A checker that cannot be run is said in one line more on a failure.

With --fold, OBJECT is folded first (peltrax-fold, for C, LLVM and ELF objects) into
NAME.folded.obj beside the code image, NAME being the code image's name without its extension, and that is
converted. A refusal of the fold removes both outputs too, prints the fold's lines, and one line
that names the object. The fold's notices on the object given, the lines after its first
(constructors, which the fold of an ELF object leaves out of the folded one), are warnings as
the checker's are, then "OBJECT: warning: peltrax-fold notices", or with --notices-fail a failure.

A checker that refuses what peltrax converted (status 2: GCC's LTO bytecode, which is no machine
code) fails the step, with its report, and removes both outputs.

With --place, for a fixed-address build, the converted image is also written as it must lie at
ADDRESS (hexadecimal after 0x, or decimal: a Meson option of the project, say), by peltrax-place,
into NAME.placed.bin beside the code image, which the custom_target names as its third output;
--place-64 places the image and table of peltrax64 (peltrax-place --64). peltrax-place replaces
its output only whole: when it refuses (its own checks of the table, or an address it does not
take), the placed image is left as it was, its lines are printed with one that names the
object, and the code image and table are removed, so that the step runs again. Its note of
fields whose sums pass the top of the address space is printed as it is.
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


USAGE = ("usage: peltrax-meson.py [--fold PELTRAX_FOLD] [--check PELTRAX_CHECK "
         "[--notices-fail]] [--place PELTRAX_PLACE ADDRESS [--place-64]] "
         "PELTRAX OBJECT CODE TABLE\n")


def check(checker, converter, obj, folder):
    """peltrax-check's report of the object and its status, with the verdict of the converter
    that runs; None for a checker that cannot run."""
    try:
        run = subprocess.run([checker, "--converter=" + converter, shortest(obj, folder)],
                             cwd=folder,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    except OSError:
        return None, None
    return run.stdout.decode("utf-8", "replace").rstrip("\n"), run.returncode


def main(argv):
    fold = checker = place = address = None
    notices_fail = place_64 = False
    options = argv[1:]
    while options and options[0] in ("--fold", "--check", "--notices-fail", "--place",
                                     "--place-64"):
        option = options.pop(0)
        if option == "--notices-fail":
            notices_fail = True
        elif option == "--place-64":
            place_64 = True
        elif not options or (option == "--place" and len(options) < 2):
            sys.stderr.write(USAGE)
            return 2
        elif option == "--fold":
            fold = program_path(options.pop(0))
        elif option == "--place":
            place = program_path(options.pop(0))
            address = options.pop(0)
        else:
            checker = program_path(options.pop(0))
    argv = argv[:1] + options
    if len(argv) != 5 or (notices_fail and checker is None) or (place_64 and place is None):
        sys.stderr.write(USAGE)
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
        notices = run.stdout.decode("utf-8", "replace").split("\n", 1)[1:]
        notices = notices[0].rstrip("\n") if notices else ""
        if notices:
            ending = ""
            if notices_fail:
                remove_outputs(code, table)
                ending = "; failing as --notices-fail asks; outputs removed"
            sys.stderr.write("%s\n%s: warning: peltrax-fold notices%s\n"
                             % (notices, argv[2], ending))
            if notices_fail:
                return 1
        obj = folded
    run = subprocess.run([program] + [shortest(p, folder) for p in (obj, code, table)],
                         cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    output = run.stdout.decode("utf-8", "replace")
    # The converter that runs, by its program's name: peltrax64's verdict for peltrax64.
    converter = ("peltrax64" if os.path.basename(program).startswith("peltrax64")
                 else "peltrax")
    report, status = (check(checker, converter, obj, folder) if checker is not None
                      else (None, None))
    if run.returncode != 0:
        remove_outputs(code, table)
        if checker is not None:
            sys.stderr.write((report if report is not None else
                              "%s: no report: %s cannot be run" % (argv[2], checker)) + "\n")
        message = " ".join(output.split())
        sys.stderr.write("%s: %s (peltrax status %d); outputs removed\n"
                         % (argv[2], message, run.returncode))
        return run.returncode if 0 < run.returncode < 256 else 1
    sys.stdout.write(output)
    if status == 1:
        # The notices alone: the verdict and the indented facts say nothing amiss.
        notices = [line for line in report.split("\n")[1:] if not line.startswith("  ")]
        ending = ""
        if notices_fail:
            remove_outputs(code, table)
            ending = "; failing as --notices-fail asks; outputs removed"
        sys.stderr.write("\n".join(notices) + "\n%s: warning: peltrax-check notices (status 1)%s\n"
                         % (argv[2], ending))
        if notices_fail:
            return 1
    if status == 2:
        # Converted, but not machine code: GCC's LTO bytecode, say.
        remove_outputs(code, table)
        sys.stderr.write("%s\n%s: converted, but peltrax-check refuses it "
                         "(peltrax-check status 2); outputs removed\n" % (report, argv[2]))
        return 2
    if place is not None:
        placed = os.path.splitext(code)[0] + ".placed.bin"
        run = subprocess.run([place] + (["--64"] if place_64 else []) + ["--"] +
                             [shortest(p, folder) for p in (code, table)] +
                             [address, shortest(placed, folder)],
                             cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        output = run.stdout.decode("utf-8", "replace")
        if run.returncode != 0:
            remove_outputs(code, table)
            sys.stderr.write(output)
            sys.stderr.write("%s: not placed (peltrax-place status %d); outputs removed\n"
                             % (argv[2], run.returncode))
            return run.returncode if 0 < run.returncode < 256 else 1
        sys.stdout.write(output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
