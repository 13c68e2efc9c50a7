#!/usr/bin/env python3
"""Each whole run at many seeds: the stage "test programs whole, shuffled" of scripts/test.sh
draws one seed a run, so an order that fails at a few seeds in a hundred decides a submission
by its seed alone. This tool runs every program of a tree's build/whole-runs (or those named)
at a range of seeds, the way the stage runs it (scripts/whole-run.py, sandboxed through
scripts/ctest-sandboxed.sh, the listing's hang cap), and prints each failing program and seed
with the tests that failed there.

  whole-run-seeds.py [-j JOBS] [--seeds N] [--slow-seeds M] [--slow-after S] [--first-seed F]
                     [--seed SEED ...] BUILD_DIR [PROGRAM...]

A first pass runs each program once (at the first seed) and times it; a program that took
under S seconds (default 10) then runs at N seeds (default 100), a slower one at M (default
20), counting from F (default 1). --seed adds seeds every program runs at besides (a seed a
failing stage printed). It ends with 1 when any run failed, else 0; a run whose tests all
skipped counts as passed here (the stage takes it so).
"""
import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # the source tree stays as checked out


def listing(build):
    """{name: [command, environment, timeout]} of BUILD/whole-runs/CTestTestfile.cmake."""
    text = open(os.path.join(build, "whole-runs", "CTestTestfile.cmake"), encoding="utf-8").read()
    runs = {}
    for m in re.finditer(r"add_test\((\S+) (.*)\)\n", text):
        runs[m.group(1)] = [shlex.split(m.group(2)), "", None]
    for m in re.finditer(r"set_tests_properties\((\S+) PROPERTIES (.*)\)\n", text):
        env = re.search(r'ENVIRONMENT "([^"]*)"', m.group(2))
        cap = re.search(r"TIMEOUT (\d+)", m.group(2))
        runs[m.group(1)][1] = env.group(1) if env else ""
        runs[m.group(1)][2] = int(cap.group(1)) if cap else None
    return runs


def _cmake_quote(arg):
    return '"' + arg.replace("\\", "\\\\").replace('"', '\\"').replace("$", "\\$") + '"'


def sandboxed(build, runs, log_dir, jobs):
    """Runs each (name, command, environment, timeout) through ctest in the sandbox:
    {name: (passed, seconds, log)}."""
    listing_dir = tempfile.mkdtemp(prefix="seeds.", dir=build)
    lines = []
    for name, command, environment, timeout in runs:
        log = os.path.join(log_dir, name + ".log")
        wrapped = ["bash", "-c", 'exec "$@" >"$0" 2>&1', log, *command]
        lines.append(f"add_test({name} {' '.join(_cmake_quote(a) for a in wrapped)})")
        cap = f" TIMEOUT {timeout}" if timeout else ""
        # One program's runs one after the other, as in the stage, where no program runs beside
        # itself; other programs' runs share the sandbox's /tmp as there.
        program = name.split("@")[0]
        lines.append(f"set_tests_properties({name} PROPERTIES SKIP_RETURN_CODE 77{cap} RESOURCE_LOCK {program} "
                     f'ENVIRONMENT "{environment}")')
    with open(os.path.join(listing_dir, "CTestTestfile.cmake"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    junit = os.path.join(listing_dir, "verdicts.xml")
    ran = subprocess.run(["bash", os.path.join(HERE, "ctest-sandboxed.sh"), listing_dir, f"-j{jobs}",
                          "--output-junit", junit], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         text=True, errors="replace", check=False)
    results = {}
    if not os.path.exists(junit):
        print(ran.stderr, end="")  # the sandbox or ctest itself failed: every run counts as failed
    else:
        for case in ElementTree.parse(junit).getroot().iter("testcase"):
            skipped = case.find("skipped")
            passed = case.get("status") == "run" or (
                case.get("status") == "notrun" and skipped is not None
                and skipped.get("message", "").startswith("SKIP_"))
            results[case.get("name", "")] = (passed, float(case.get("time", "0") or 0))
    shutil.rmtree(listing_dir)
    return {name: (*results.get(name, (False, 0.0)), os.path.join(log_dir, name + ".log"))
            for name, _, _, _ in runs}


def failed_tests(log):
    """What a failing run's log says failed: gtest's list, else the whole run's own line."""
    text = open(log, encoding="utf-8", errors="replace").read()
    tests = re.findall(r"^\[  FAILED  \] (\S+\.\S+)(?:,|$| \()", text, re.M)
    if tests:
        return sorted(set(tests))
    lines = re.findall(r"^whole run: .*$", text, re.M)
    return lines[-1:] or ["(no verdict in the log)"]


def main():
    sys.stdout.reconfigure(line_buffering=True)
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("programs", nargs="*")
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--seeds", type=int, default=100)
    parser.add_argument("--slow-seeds", type=int, default=20)
    parser.add_argument("--slow-after", type=float, default=10.0)
    parser.add_argument("--first-seed", type=int, default=1)
    parser.add_argument("--seed", type=int, action="append", default=[])
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    runs = listing(build)
    names = args.programs or sorted(runs)
    unknown = [n for n in names if n not in runs]
    if unknown:
        print(f"not in {build}/whole-runs: {' '.join(unknown)}")
        return 2
    log_dir = tempfile.mkdtemp(prefix="seeds-logs.", dir=build)  # inside: the sandbox's /tmp is its own

    def plan_of(name, seeds):
        command, environment, timeout = runs[name]
        command = [a for a in command if not a.startswith("--gtest_random_seed")]
        return [(f"{name}@{s}", command + [f"--gtest_random_seed={s}"], environment, timeout) for s in seeds]

    first = args.first_seed
    timed = sandboxed(build, [p for n in names for p in plan_of(n, [first])], log_dir, args.jobs)
    plan, table = [], {}
    for name in names:
        passed, seconds, _ = timed[f"{name}@{first}"]
        count = args.seeds if seconds < args.slow_after else args.slow_seeds
        seeds = sorted(set(range(first + 1, first + count)) | set(args.seed) - {first})
        table[name] = (seconds, count, 1 + len(seeds))
        plan += plan_of(name, seeds)
    results = dict(timed)
    results.update(sandboxed(build, plan, log_dir, args.jobs))
    failures = 0
    for name in names:
        seconds, _, total = table[name]
        bad = sorted((int(run.split("@")[1]), log) for run, (passed, _, log) in results.items()
                     if run.split("@")[0] == name and not passed)
        failures += len(bad)
        print(f"{name:40s} {seconds:7.1f} s a run, {total:4d} seeds, {len(bad)} failed")
        for seed, log in bad:
            print(f"  seed {seed}: {', '.join(failed_tests(log))} ({log})")
    print(f"{len(results)} whole runs, {failures} failed; logs in {log_dir}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
