#!/usr/bin/env python3
"""One test program run whole, as the stage "test programs whole, shuffled" of scripts/test.sh
runs each (build/whole-runs):

  whole-run.py PROGRAM [ARGUMENT...]

Lists the tests that the arguments select (PROGRAM --gtest_list_tests ARGUMENT...), runs
PROGRAM ARGUMENT... with a run record (PX_RUN_RECORD: the test main writes a line for each test
that finished and one for the run's end, host/testing/RunRecord.h, and takes the name out of its
environment, so no process a test starts writes there), and passes only when the
program ended with 0, or with 77 (every test skipped, ctest's skip code, given back), and its
record shows every selected test finished and the run ended with that code. A test, or the
code under test, that ends the process with _exit(0) would otherwise pass the run after a part
of its tests; a listing that selects no test fails too.
"""
import ctypes
import fnmatch
import os
import signal
import subprocess
import sys
import tempfile

SKIPPED = 77  # the test main's code for a run whose tests all skipped
PR_SET_PDEATHSIG = 1
# gtest's own rule: a suite or a test whose name matches runs only when asked for.
DISABLED = ("DISABLED_*", "*/DISABLED_*")


def selected_tests(program, arguments):
    """The tests the arguments select, as Suite.Name, in the listing's order (None: no listing)."""
    listing = subprocess.run([program, "--gtest_list_tests", *arguments], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True, errors="replace", check=False)
    if listing.returncode != 0:
        print(listing.stdout, end="")
        return None
    with_disabled = "--gtest_also_run_disabled_tests" in arguments or \
        os.environ.get("GTEST_ALSO_RUN_DISABLED_TESTS", "0") not in ("", "0")
    tests, suite = [], None
    for line in listing.stdout.splitlines():
        word = line.split("  #", 1)[0].rstrip()  # "  # GetParam() = ..." and the like
        if not word.strip():
            continue
        if not word.startswith(" "):
            suite = word.rstrip(".")
            continue
        name = word.strip()
        if suite is None:
            return None
        disabled = any(fnmatch.fnmatchcase(n, p) for n in (suite, name) for p in DISABLED)
        if with_disabled or not disabled:
            tests.append(f"{suite}.{name}")
    return tests


def read_record(path):
    """(finished tests, the run's end code or None) from a run record."""
    finished, ended = set(), None
    with open(path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            kind, _, rest = line.rstrip("\n").partition(" ")
            if kind == "finished":
                finished.add(rest)
                ended = None  # an end before a test finished is no end of this run
            elif kind == "ended":
                ended = int(rest) if rest.lstrip("-").isdigit() else None
    return finished, ended


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    program, arguments = argv[1], argv[2:]
    tests = selected_tests(program, arguments)
    if tests is None:
        print(f"whole run: cannot list the tests of {program}")
        return 1
    if not tests:
        print(f"whole run: {program} selects no test")
        return 1
    fd, record = tempfile.mkstemp(prefix="pxwhole.")
    os.close(fd)
    try:
        # ctest ends a run past its time cap with a signal to this script: pass it on, and end the
        # program with this script whatever ends it (SIGKILL included).
        libc = ctypes.CDLL(None, use_errno=True)
        child = subprocess.Popen([program, *arguments], env=dict(os.environ, PX_RUN_RECORD=record),
                                 preexec_fn=lambda: libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL))

        def stop(signum, _frame):
            child.send_signal(signum)
        for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(signum, stop)
        code = child.wait()
        finished, ended = read_record(record)
    finally:
        os.unlink(record)
    if code < 0:
        code = 128 - code  # ended by a signal, as a shell reports it
    missing = [t for t in tests if t not in finished]
    print(f"whole run: {len(tests) - len(missing)} of {len(tests)} selected tests finished; "
          f"the program ended with {code}" + ("" if ended == code else ", its run record with no end to match"))
    if code not in (0, SKIPPED):
        return code
    if missing or ended != code:
        for test in missing[:10]:
            print(f"whole run: never finished: {test}")
        if len(missing) > 10:
            print(f"whole run: ... and {len(missing) - 10} more")
        return 1
    return code


if __name__ == "__main__":
    sys.exit(main(sys.argv))
