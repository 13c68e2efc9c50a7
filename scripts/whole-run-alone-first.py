#!/usr/bin/env python3
"""Each whole run with each test of process-wide state first: the stage "test programs whole,
shuffled" of scripts/test.sh draws one seed a run, and a verdict that depends on which test
comes first shows at a few seeds in a hundred. This tool runs every program of a tree's
build/whole-runs once at each seed that puts one of its alone-marked tests (run in a child of
its own, host/testing/AloneInProcess.h) first, and fails when any of those runs fails; a run that skipped (every test it ran skipped,
the test main's code 77) is shown as skipped, never as passed, and the tool then ends with 77
unless a run failed.

  whole-run-alone-first.py [-j JOBS] BUILD_DIR [PROGRAM...]

A program's alone-marked tests are those its unshuffled whole run sends to a child ("[ ALONE
   ]" lines). The seed for a test is the smallest that gtest's shuffle (its own generator and
order: suites, death-test suites first, then the tests of each) puts it first at; each run
checks that its first test is the one predicted. A test that no seed puts first
(gtest's generator cannot reach every order) runs at the seed with the fewest tests ahead of
it, those few left out. A program that runs every test alone (pxtest::EveryTestAlone) has no
order to try. Runs are sandboxed like the stage's
(scripts/ctest-sandboxed.sh, through ctest).
"""
import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # the source tree stays as checked out
sys.path.insert(0, HERE)
import verdicts  # noqa: E402
MAX_SEED = 99999  # gtest's largest seed


def listing(build):
    """{name: (command, environment)} of BUILD/whole-runs/CTestTestfile.cmake."""
    text = open(os.path.join(build, "whole-runs", "CTestTestfile.cmake"), encoding="utf-8").read()
    runs = {}
    for m in re.finditer(r"add_test\((\S+) (.*)\)\n", text):
        runs[m.group(1)] = [shlex.split(m.group(2)), ""]
    for m in re.finditer(r'set_tests_properties\((\S+) PROPERTIES .*ENVIRONMENT "([^"]*)"\)', text):
        runs[m.group(1)][1] = m.group(2)
    return runs


def suites_of(program, env):
    out = subprocess.run([program, "--gtest_list_tests"], env=env, stdout=subprocess.PIPE, text=True,
                         errors="replace", check=True).stdout
    suites = []
    for line in out.splitlines():
        word = line.split("  #", 1)[0].rstrip()
        if not word.strip():
            continue
        if not word.startswith(" "):
            suites.append((word.rstrip("."), []))
        else:
            suites[-1][1].append(word.strip())
    return suites


def shuffled(suites, seed):
    """The order gtest 1.12 runs these suites' tests in with --gtest_shuffle at this seed."""
    state = seed

    def generate(bound):
        nonlocal state
        state = (1103515245 * state + 12345) % (1 << 31)
        return state % bound

    def shuffle(items, begin, end):
        for width in range(end - begin, 1, -1):
            last = begin + width - 1
            chosen = begin + generate(width)
            items[chosen], items[last] = items[last], items[chosen]

    death = sum(1 for name, _ in suites if name.endswith("DeathTest"))
    order = list(range(len(suites)))
    shuffle(order, 0, death)
    shuffle(order, death, len(suites))
    inside = []
    for _, tests in suites:
        indices = list(range(len(tests)))
        shuffle(indices, 0, len(indices))
        inside.append(indices)
    return [f"{suites[i][0]}.{suites[i][1][j]}" for i in order for j in inside[i]
            if not suites[i][0].startswith("DISABLED_") and not suites[i][1][j].startswith("DISABLED_")]


def sandboxed(build, runs, log_dir, jobs):
    """Runs each (name, command, environment) through ctest in the sandbox:
    {name: (verdict: "passed", "skipped" or "failed", log)}."""
    listing_dir = tempfile.mkdtemp(prefix="alone-first.", dir=build)
    lines = []
    for name, command, environment in runs:
        log = os.path.join(log_dir, name + ".log")
        wrapped = ["bash", "-c", 'exec "$@" >"$0" 2>&1', log, *command]
        lines.append(f"add_test({name} {' '.join(_cmake_quote(a) for a in wrapped)})")
        lines.append(f'set_tests_properties({name} PROPERTIES SKIP_RETURN_CODE 77 ENVIRONMENT "{environment}")')
    with open(os.path.join(listing_dir, "CTestTestfile.cmake"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    junit = os.path.join(listing_dir, "verdicts.xml")
    subprocess.run(["bash", os.path.join(HERE, "ctest-sandboxed.sh"), listing_dir, f"-j{jobs}",
                    "--output-junit", junit], stdout=subprocess.DEVNULL, check=False)
    results = {name: verdict for name, verdict, _ in verdicts.read_junit(junit)}
    shutil.rmtree(listing_dir)
    return {name: (results.get(name, "failed"), os.path.join(log_dir, name + ".log")) for name, _, _ in runs}


def _cmake_quote(arg):
    return '"' + arg.replace("\\", "\\\\").replace('"', '\\"').replace("$", "\\$") + '"'


def main():
    sys.stdout.reconfigure(line_buffering=True)
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("programs", nargs="*")
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count())
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    runs = listing(build)
    names = args.programs or sorted(runs)
    # Inside the build tree: the sandbox's /tmp is its own.
    log_dir = tempfile.mkdtemp(prefix="alone-first-logs.", dir=build)
    for run in runs.values():
        run[0] = [a for a in run[0] if a != "--gtest_shuffle"]
    # Pass 1: each program whole, unshuffled, to learn its alone-marked tests.
    first = sandboxed(build, [(n, runs[n][0], runs[n][1]) for n in names], log_dir, args.jobs)
    plan, bad, skipped = [], 0, 0
    for name in names:
        verdict, log = first[name]
        text = open(log, encoding="utf-8", errors="replace").read()
        alone = re.findall(r"^\[ ALONE    \] (\S+) runs in a child", text, re.M)
        if verdict != "passed":
            print(f"{name}: the unshuffled whole run {verdict} ({log})")
            bad += verdict == "failed"
            skipped += verdict == "skipped"
            continue
        if "each alone in a process of its own" in text:
            print(f"{name}: every test runs alone, in the listing's order")
            continue
        env = dict(os.environ)
        for pair in filter(None, runs[name][1].split(";")):
            key, _, value = pair.partition("=")
            env[key] = value
        program = runs[name][0][-1]
        suites = suites_of(program, env)
        # For each test the first seed that puts it first; else the seed with the fewest tests
        # ahead of it, which that run leaves out (--gtest_filter=-...): the rest of the
        # program runs after it.
        wanted, seeds, nearest = set(alone), {}, {}
        for seed in range(1, MAX_SEED + 1):
            if not wanted:
                break
            order = shuffled(suites, seed)
            if order[0] in wanted:
                seeds[order[0]] = (seed, [])
                wanted.discard(order[0])
            for ahead, test in enumerate(order[1:9], 1):
                if test in wanted and (test not in nearest or ahead < len(nearest[test][1])):
                    nearest[test] = (seed, order[:ahead])
        for test in sorted(wanted):
            if test in nearest:
                seeds[test] = nearest[test]
                print(f"{name}: no seed puts {test} first; at seed {nearest[test][0]} "
                      f"{len(nearest[test][1])} tests ahead of it are left out")
            else:
                print(f"{name}: no seed puts {test} first")
                bad += 1
        print(f"{name}: {len(alone)} alone-marked tests, {len(seeds)} runs that put one first")
        for test, (seed, left_out) in sorted(seeds.items(), key=lambda item: item[1][0]):
            command = runs[name][0] + ["--gtest_shuffle", f"--gtest_random_seed={seed}"]
            if left_out:
                command.append("--gtest_filter=-" + ":".join(left_out))
            run = f"{name}@{seed}" + (f"-without-{len(left_out)}" if left_out else "")
            plan.append((run, command, runs[name][1], test, seed))
    # Pass 2: each program at each of those seeds.
    results = sandboxed(build, [(p[0], p[1], p[2]) for p in plan], log_dir, args.jobs) if plan else {}
    for run, _, _, test, seed in plan:
        outcome, log = results[run]
        text = open(log, encoding="utf-8", errors="replace").read()
        ran = re.search(r"^\[ RUN      \] (\S+)", text, re.M)
        head = ran.group(1) if ran else "(none)"
        verdict = {"passed": "passed", "skipped": "SKIPPED"}.get(outcome, "FAILED")
        if head != test:
            verdict = f"FAILED: {head} ran first, not {test}"
        elif outcome == "failed":
            summary = re.findall(r"^\[  FAILED  \] \d+ tests?, listed below:$|^whole run: .*$", text, re.M)
            verdict += " (" + "; ".join(summary) + f", {log})"
        bad += verdict.startswith("FAILED")
        skipped += verdict == "SKIPPED"
        print(f"{run:40s} first {test}: {verdict}")
    print(f"{len(plan)} runs with an alone-marked test first; {bad} failures, {skipped} skipped; logs in {log_dir}")
    if bad:
        return 1
    return 77 if skipped else 0


if __name__ == "__main__":
    sys.exit(main())
