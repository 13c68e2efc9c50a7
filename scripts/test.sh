#!/usr/bin/env bash
# The test command: installs what is missing, checks the code for raw OS calls, the folder
# maps for unnamed source folders and every source for .clang-format's layout, builds and runs
# the suite (sandboxed), each test program whole once and shuffled, the same suite with
# AddressSanitizer and UBSan, the tests labelled
# threaded with ThreadSanitizer, and the fuzz targets as many at once as there are cores, for two
# minutes of wall time in all (at most 30 s each, at least 5; PX_FUZZ_SECONDS sets each target's
# time).
# Every stage is timed and runs whatever failed before it, except a tree's tests after its build
# failed. Each sanitized stage, and the plain suite, also runs its tree's planted faults (tests
# and fuzz targets built for that alone) and fails unless each ended as planted: a stage whose
# sanitizer or verdicts went blind cannot pass.
# The closing line counts each test once, however many trees ran it, with its worst verdict
# (failed anywhere, else skipped anywhere, else passed); each fuzz target is one test; planted
# faults are not counted: "tests: N passed, N failed, N skipped" (a skipped or disabled test is
# not a pass). The command fails when a stage failed or no test ran.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
jobs=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

broken=()        # stages that failed
report=()        # one line per stage: name, wall and CPU seconds, result

# Seconds of CPU used by this shell's finished children, into child_seconds. `times` must run in
# this shell: in a command substitution it would count the subshell's children only (none).
child_seconds=0
child_cpu() {
  times >"$work/times"
  child_seconds=$(awk 'NR == 2 {
    n = split($0, t, " "); s = 0
    for (i = 1; i <= n; i++) { split(t[i], p, "m"); s += p[1] * 60 + p[2] }
    printf "%d", s }' "$work/times")
}

# stage NAME COMMAND...: runs one stage, times it and records whether it failed.
stage() {
  local name=$1 start=$SECONDS cpu rc=0
  shift
  echo "== $name"
  child_cpu
  cpu=$child_seconds
  "$@" || rc=$?
  child_cpu
  cpu=$((child_seconds - cpu))
  [ "$rc" -eq 0 ] || broken+=("$name")
  report+=("$(printf '%-48s %6d s %7d s  %s' "$name" $((SECONDS - start)) "$cpu" \
    "$([ "$rc" -eq 0 ] && echo ok || echo "FAILED ($rc)")")")
  return "$rc"
}

# Every verdict of every run, one line each ("passed|failed|skipped NAME"), tallied at the end.
verdicts=$work/verdicts
: >"$verdicts"

# run_suite BUILD_DIR [VAR=value...] [ctest options...]: the suite in BUILD_DIR, sandboxed,
# with those variables set, its verdicts kept; suite_jobs tests at once (default: one per core).
# ctest's JUnit file tells a skip by the skip code from a skip that then failed; its summary does
# not.
run_suite() {
  local dir=$1 rc=0 vars=() junit
  shift
  while [ $# -gt 0 ] && [[ $1 == *=* ]]; do
    vars+=("$1")
    shift
  done
  junit=$(cd "$dir" && pwd)/Testing/px-verdicts.xml
  rm -f "$junit"
  env "${vars[@]}" bash scripts/ctest-sandboxed.sh "$dir" --output-on-failure -j"${suite_jobs:-$jobs}" \
    --output-junit "$junit" "$@" || rc=$?
  if ! [ -s "$junit" ] || ! python3 scripts/verdicts.py list "$junit" >>"$verdicts"; then
    echo "no test ran"
    rc=1
  fi
  return "$rc"
}

# run_whole BUILD_DIR: each test program of the tree run whole once, shuffled, as many at once
# as there are cores (sandboxed like the suite, each on its test main's own device root): a
# test that leaves state behind for the next fails here, where the suite gives every test a
# process of its own. The seed is printed for a replay; these runs add no verdicts (the suite
# counted their tests). scripts/whole-run.py runs each program: it passes when the program
# ended with 0 (or 77, all skipped) and its run record shows every test it selected finished,
# so a test or library code that ends the process early with _exit(0) fails the run; an empty
# listing fails the stage (ctest-sandboxed.sh: --no-tests=error).
run_whole() {
  local dir=$1 seed
  seed=$(((RANDOM << 15 | RANDOM) % 99999 + 1))
  echo "shuffle seed $seed (replay one: $dir/tests/<program> --gtest_shuffle --gtest_random_seed=$seed)"
  GTEST_RANDOM_SEED=$seed bash scripts/ctest-sandboxed.sh "$dir" --test-dir whole-runs --output-on-failure -j"$jobs"
}

# run_planted BUILD_DIR "SUITE..." [VAR=value...]: the tree's planted faults, with the suite's
# variables; each must end as planted (they fail by design, so ctest's own verdict is ignored).
run_planted() {
  local dir=$1 suites=$2 junit
  shift 2
  junit=$(cd "$dir" && pwd)/planted-faults/Testing/px-verdicts.xml
  rm -f "$junit"
  env "$@" bash scripts/ctest-sandboxed.sh "$dir/planted-faults" -j"$jobs" --output-junit "$junit" \
    >"$work/planted.log" 2>&1
  # shellcheck disable=SC2086
  [ -s "$junit" ] && python3 scripts/verdicts.py planted "$junit" $suites && return 0
  cat "$work/planted.log"
  return 1
}

# run_fuzzer TARGET SECONDS [CORPUS]: one fuzz target on a copy of its seed corpus (default:
# fuzz/corpus/<name>); the verdict and the log go to files named after it, printed once every
# target has run. Any sanitizer report stops the target: UBSan's too, which would only print.
# The targets run with the leak checker as the AddressSanitizer suite does (asan_env below): no
# record of dynamic thread-local blocks, and Mesa on the calling thread.
run_fuzzer() {
  local f=$1 seconds=$2 name corpus dir
  name=$(basename "$f")
  corpus=${3:-fuzz/corpus/${name%_fuzz}}
  dir=$work/fuzz/$name
  mkdir -p "$dir/corpus"
  [ -d "$corpus" ] && cp -r "$corpus/." "$dir/corpus/"
  if env ASAN_OPTIONS=intercept_tls_get_addr=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "${mesa_env[@]}" \
      "$f" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/" "$dir/corpus" >"$dir/log" 2>&1; then
    echo ok >"$dir/verdict"
  else
    echo failed >"$dir/verdict"
  fi
}

fuzz_targets() {
  local fuzzers count share seconds f name dir
  fuzzers=$(find build-fuzz/fuzz -maxdepth 1 -type f -name '*_fuzz' -perm -u+x 2>/dev/null | sort)
  count=$(grep -c . <<<"$fuzzers" || true)
  if [ "$count" -eq 0 ]; then
    echo "no fuzz target was built"
    return 1
  fi
  # The stage's wall time is fixed, whatever the cores: a 2-core machine has to fit the whole
  # command in CI's time, a larger one fuzzes each target longer.
  share=$((120 * jobs / count))
  share=$((share < 5 ? 5 : share))
  seconds=${PX_FUZZ_SECONDS:-$((share < 30 ? share : 30))}
  echo "$count targets, ${seconds}s each, $jobs at a time"
  for f in $fuzzers; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
    run_fuzzer "$f" "$seconds" &
  done
  wait
  local rc=0
  for f in $fuzzers; do
    name=$(basename "$f")
    dir=$work/fuzz/$name
    echo "-- $name"
    if [ "$(cat "$dir/verdict" 2>/dev/null)" = ok ]; then
      tail -5 "$dir/log"
      echo "passed fuzz/$name" >>"$verdicts"
    else
      cat "$dir/log"
      echo "fuzz target $name failed; its input:"
      ls "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-* "$dir"/oom-* 2>/dev/null | head -3 |
        xargs -r od -A x -t x1z | head -40
      echo "failed fuzz/$name" >>"$verdicts"
      rc=1
    fi
  done
  return "$rc"
}

# The planted fuzz faults, each run on one input that sets it off, the way the stage runs a fuzz
# target; each passes only when its sanitizer stopped it with its report.
planted_fuzz() {
  local name report rc=0 dir
  mkdir -p "$work/planted-input"
  printf '!' >"$work/planted-input/fault"
  for name in planted_signed_overflow planted_heap_overflow planted_leak; do
    case $name in
      planted_signed_overflow) report='runtime error: signed integer overflow' ;;
      planted_heap_overflow) report='ERROR: AddressSanitizer: heap-buffer-overflow' ;;
      planted_leak) report='ERROR: LeakSanitizer: detected memory leaks' ;;
    esac
    dir=$work/fuzz/$name
    run_fuzzer "build-fuzz/fuzz/planted/$name" 5 "$work/planted-input"
    if [ "$(cat "$dir/verdict" 2>/dev/null)" = failed ] && grep -q "$report" "$dir/log"; then
      echo "planted fault $name: stopped with \"$report\", as planted"
    else
      cat "$dir/log" 2>/dev/null
      echo "planted fault $name: not stopped with \"$report\""
      rc=1
    fi
  done
  return "$rc"
}

# The leak checker stops every thread at exit and scans their stacks and thread-local blocks.
# Its own record of dynamic thread-local blocks (kept by intercepting __tls_get_addr) is wrong
# with this glibc: it holds a bogus range (e.g. "DTLS 13 at 0xee4-0x1800001fe6"), and its
# tracer dies on it ("Tracer caught signal 11", "LeakSanitizer has encountered a fatal error")
# in every ctest run of Text.DejaVuGlyphsMatchFreeTypesOwnRendering. Without the record the
# blocks are still scanned: glibc allocates them on the heap and each thread's DTV points to
# them. Mesa renders on the calling thread (no llvmpipe workers, no shader-cache thread), and
# the GL tests end their context before exit, so few threads are left to stop. To see what the
# checker stops and scans: LSAN_OPTIONS=verbosity=1:log_threads=1.
# Mesa's own threads (llvmpipe's rasterisers, the shader cache's writer) are not ours to check:
# under ThreadSanitizer they race inside the uninstrumented driver (a fence's mutex destroyed
# while a rasteriser still holds it), so both sanitized suites render on the calling thread.
mesa_env=(LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true)
asan_env=(ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  "${mesa_env[@]}")

stage "setup" bash scripts/setup.sh || exit 1
stage "raw OS call check" bash scripts/check-raw-os-calls.sh
stage "folder map check" bash scripts/check-folder-map.sh
stage "format check" bash scripts/check-format.sh

# The plain tree is optimised as shipped, with line tables only: they place every frame of a
# backtrace, and full debug information was a quarter of each compile.
lines_only="-O2 -g1 -DNDEBUG"
stage "build" bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$lines_only" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$lines_only" && {
  stage "tests" run_suite build
  stage "test programs whole, shuffled" run_whole build
  stage "planted faults" run_planted build "PlantedSkip PlantedSetUpSkip PlantedSetUpExit PlantedHelper PlantedWholeRun"
}

stage "build with AddressSanitizer and UBSan" bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug \
  -DPX_SANITIZE=ON -DPX_BENCH=OFF && {
  stage "tests with AddressSanitizer and UBSan" run_suite build-asan "${asan_env[@]}"
  stage "planted faults with AddressSanitizer and UBSan" run_planted build-asan \
    "PlantedSkip PlantedAddressSanitizer PlantedUndefinedBehavior PlantedLeakSanitizer" "${asan_env[@]}"
}

# The threaded tests spend much of their time waiting for their own threads: twice as many at
# once as there are cores keep the cores busy (a test's verdict does not depend on the load).
tsan_env=(TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "${mesa_env[@]}")
stage "build with ThreadSanitizer (threaded tests)" env PX_TARGETS="px_threaded_tests px_planted_faults" \
  bash scripts/build.sh build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPX_TSAN=ON -DPX_BENCH=OFF && {
  suite_jobs=$((jobs * 2)) stage "threaded tests with ThreadSanitizer" run_suite build-tsan "${tsan_env[@]}" \
    -L threaded
  stage "planted faults with ThreadSanitizer" run_planted build-tsan "PlantedSkip PlantedThreadSanitizer" \
    "${tsan_env[@]}"
}

stage "build fuzz targets" env CC=clang CXX=clang++ PX_TARGETS=px_fuzz_targets bash scripts/build.sh build-fuzz \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPX_FUZZ=ON -DPX_TESTS=OFF -DPX_BENCH=OFF && {
  stage "fuzz targets" fuzz_targets
  stage "planted faults in fuzz targets" planted_fuzz
}

echo "== stage times (wall, CPU) on $jobs cores"
printf '%s\n' "${report[@]}"
if [ ${#broken[@]} -gt 0 ]; then
  echo "failed stages: ${broken[*]}"
fi
closing=$(python3 scripts/verdicts.py tally "$verdicts") || echo "no test ran"
echo "$closing"
[ ${#broken[@]} -eq 0 ] && [[ $closing =~ ^tests:\ ([1-9][0-9]*)\ passed,\ 0\ failed ]]
