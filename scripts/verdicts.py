#!/usr/bin/env python3
"""Test verdicts for scripts/test.sh, from ctest's JUnit files.

  verdicts.py list JUNIT           one line per test: "passed|failed|skipped NAME"
  verdicts.py tally FILE...        the lines of `list` (and the fuzz stage's) from every run:
                                   each test once, with its worst verdict
  verdicts.py planted JUNIT SUITE...
                                   the planted faults of one tree: each test of each SUITE ended
                                   as planted, its output holding the report that stopped it

A test is skipped only when ctest skipped it by its skip code or it is disabled; a test that
did not run for any other reason (no program, a failed fixture) failed.
"""
import re
import sys
import xml.etree.ElementTree as ElementTree

# Worst last: a test failed anywhere failed, one skipped anywhere else did not simply pass.
ORDER = ("passed", "skipped", "failed")

# Planted suites: the verdict each test must end with and the text its output must hold.
PLANTED = {
    "PlantedSkip": None,  # by test name, below
    "PlantedSetUpSkip": None,
    "PlantedSetUpExit": None,
    "PlantedHelper": None,
    "PlantedWholeRun": None,
    "PlantedAddressSanitizer": ("failed", r"ERROR: AddressSanitizer: heap-buffer-overflow"),
    "PlantedUndefinedBehavior": ("failed", r"runtime error: "),
    "PlantedLeakSanitizer": ("failed", r"ERROR: LeakSanitizer: detected memory leaks"),
    "PlantedThreadSanitizer": ("failed", r"WARNING: ThreadSanitizer: data race"),
}
PLANTED_SKIP = {
    "PlantedSkip.ThenEndsWithAFailureCode": ("failed", r"\[  SKIPPED \]"),
    "PlantedSkip.Cleanly": ("skipped", r"\[  SKIPPED \]"),
}
# A global environment's set-up that skips skips its tests; one that ends the process fails
# them, whatever its code (the per-test runs are judged by the run record).
PLANTED_SET_UP = {
    "PlantedSetUpSkip.NeverStarts": ("skipped", r"the environment's set-up skipped; tests kept from running: 1"),
    "PlantedSetUpExit.WithTheSkipCode": (
        "failed", r"the process ended with 77 before PlantedSetUpExit\.WithTheSkipCode finished"),
    "PlantedSetUpExit.WithSuccess": ("failed", r"the process ended with 0 before PlantedSetUpExit\.WithSuccess finished"),
}
# A test whose helper (its own program run for its name) finishes its record, and which then ends
# its process with 0 midway: only the judged process's own lines count, so it fails.
PLANTED_HELPER = {
    "PlantedHelper.RunsFirst": ("passed", r"\[       OK \] PlantedHelper\.RunsFirst"),
    "PlantedHelper.FinishesItsRecordThenEndsWithSuccess": (
        "failed", r"the process ended with 0 before PlantedHelper\.FinishesItsRecordThenEndsWithSuccess finished"),
}
# Whole runs as the stage "test programs whole" makes them (scripts/whole-run.py), and the
# stage's ctest on an empty listing.
PLANTED_WHOLE_RUN = {
    "PlantedWholeRun.EndsEarly": ("failed", r"whole run: never finished: PlantedEarlyExit\.RunsLast"),
    "PlantedWholeRun.ChildEndsEarly": (
        "failed", r"ended with 0 before PlantedAloneEarlyExit\.EndsItsProcessWithSuccess finished"),
    "PlantedWholeRun.HelperEndsEarly": (
        "failed", r"whole run: never finished: PlantedHelper\.FinishesItsRecordThenEndsWithSuccess"),
    "PlantedWholeRun.ChildHelperEndsEarly": (
        "failed", r"ended with 0 before PlantedHelper\.FinishesItsRecordThenEndsWithSuccess finished and the run ended"),
    "PlantedWholeRun.Complete": ("passed", r"whole run: 2 of 2 selected tests finished"),
    "PlantedWholeRun.EmptyListing": ("failed", r"No tests were found"),
}
# Suites whose tests each have their own expectation.
PLANTED_NAMED = {"PlantedSkip": PLANTED_SKIP, "PlantedWholeRun": PLANTED_WHOLE_RUN,
                 "PlantedSetUpSkip": PLANTED_SET_UP, "PlantedSetUpExit": PLANTED_SET_UP,
                 "PlantedHelper": PLANTED_HELPER}
# Tests whose report differs from their suite's.
PLANTED_BY_NAME = {
    # Memory of our own, poisoned while it is not handed out.
    "PlantedAddressSanitizer.ReadsAValueOfAFreedLargeDocument": (
        "failed", r"ERROR: AddressSanitizer: use-after-poison"),
}


def read_junit(path):
    """[(name, verdict, output)] of one ctest JUnit file."""
    tests = []
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        status = case.get("status", "")
        skipped = case.find("skipped")
        if status == "run":
            verdict = "passed"
        elif status == "disabled":
            verdict = "skipped"
        elif status == "notrun" and skipped is not None and skipped.get("message", "").startswith("SKIP_"):
            verdict = "skipped"
        else:
            verdict = "failed"
        out = case.find("system-out")
        tests.append((case.get("name", ""), verdict, (out.text or "") if out is not None else ""))
    return tests


def list_verdicts(path):
    tests = read_junit(path)
    for name, verdict, _ in tests:
        print(verdict, name)
    return 0 if tests else 1


def tally(paths):
    worst = {}
    for path in paths:
        with open(path, encoding="utf-8") as lines:
            for line in lines:
                verdict, _, name = line.rstrip("\n").partition(" ")
                if verdict not in ORDER or not name:
                    continue
                old = worst.get(name, "passed")
                worst[name] = max(old, verdict, key=ORDER.index)
    counts = {v: sum(1 for w in worst.values() if w == v) for v in ORDER}
    print(f"tests: {counts['passed']} passed, {counts['failed']} failed, {counts['skipped']} skipped")
    return 0 if worst else 1


def planted(path, suites):
    tests = read_junit(path)
    seen = set()
    bad = 0
    for name, verdict, output in tests:
        suite = name.split(".", 1)[0]
        if suite in PLANTED_NAMED:
            want = PLANTED_NAMED[suite].get(name)
        else:
            want = PLANTED_BY_NAME.get(name, PLANTED.get(suite))
        if want is None:
            print(f"planted fault {name}: no expectation for it")
            bad += 1
            continue
        seen.add(suite)
        verdict_wanted, report = want
        if verdict != verdict_wanted:
            print(f"planted fault {name}: {verdict}, expected {verdict_wanted}")
            bad += 1
        elif not re.search(report, output):
            print(f"planted fault {name}: {verdict}, but its output lacks /{report}/")
            bad += 1
        else:
            print(f"planted fault {name}: {verdict}, as planted")
    for suite in suites:
        if suite not in seen:
            print(f"planted faults {suite}: none ran")
            bad += 1
    return 1 if bad else 0


def main(argv):
    if len(argv) >= 3 and argv[1] == "list":
        return list_verdicts(argv[2])
    if len(argv) >= 3 and argv[1] == "tally":
        return tally(argv[2:])
    if len(argv) >= 3 and argv[1] == "planted":
        return planted(argv[2], argv[3:])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
