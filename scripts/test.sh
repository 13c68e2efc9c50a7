#!/usr/bin/env bash
# The test command: installs what is missing, checks the code for raw OS calls, builds and
# runs the suite (sandboxed), the same suite with AddressSanitizer and UBSan, the tests
# labelled threaded with ThreadSanitizer, and each fuzz
# target for a bounded time (PX_FUZZ_SECONDS each; by default 30 s, less once 8 minutes
# split evenly gives less).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
bash scripts/setup.sh
bash scripts/check-raw-os-calls.sh

echo "== build"
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Counts of every suite run, for the closing line.
passed=0
failed=0
count() {
  local log=$1 total bad
  total=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2/p' "$log" | tail -1)
  bad=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -1)
  passed=$((passed + ${total:-0} - ${bad:-0}))
  failed=$((failed + ${bad:-0}))
}
suite_log=$(mktemp)
trap 'rm -f "$suite_log"' EXIT

echo "== tests"
bash scripts/ctest-sandboxed.sh build --output-on-failure -j"$jobs" | tee "$suite_log"
count "$suite_log"

echo "== build with AddressSanitizer and UBSan"
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DPX_SANITIZE=ON -DPX_BENCH=OFF
echo "== tests with AddressSanitizer and UBSan"
# Mesa renders on the calling thread here (no llvmpipe workers, no shader-cache thread): fewer
# threads for the leak checker to stop at exit, where its tracer has been seen to crash.
# The leak checker's own record of dynamic TLS blocks (kept by intercepting __tls_get_addr) can
# hold a bogus range with this glibc; scanning it crashed the tracer in every run of one test
# (build under /check, tests in the private namespace). Without that record the blocks are
# still found: glibc allocates them on the heap and the thread's DTV points to them.
asan_env=(ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true)
failures() { sed -n 's/.*tests passed, \([0-9]*\) tests failed out of.*/\1/p' "$1" | tail -1; }
status=0
env "${asan_env[@]}" bash scripts/ctest-sandboxed.sh build-asan --output-on-failure -j"$jobs" \
  | tee "$suite_log" || status=$?
total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$suite_log" | tail -1)
bad=$(failures "$suite_log")
# On a loaded machine the leak checker's own tracer now and then crashes at exit (signal 11
# while it stops the threads), failing a test whose every check passed. Only when each failure
# is that crash are the failed tests run again, on their own, at most twice; any other failure
# stands.
tracer_only() {
  [ "$status" -ne 0 ] && [ "${bad:-0}" -gt 0 ] &&
    [ "$(grep -c "LeakSanitizer has encountered a fatal error" "$suite_log" || true)" -eq "$bad" ]
}
tries=0
while tracer_only && [ "$tries" -lt 2 ]; do
  tries=$((tries + 1))
  echo "== the leak checker crashed after $bad passing test(s); running them again"
  status=0
  env "${asan_env[@]}" bash scripts/ctest-sandboxed.sh build-asan --output-on-failure \
    --rerun-failed | tee "$suite_log" || status=$?
  bad=$(failures "$suite_log")
done
# A test on which the leak checker crashes every time gets no leak check at all; it still has
# to pass under AddressSanitizer and UBSan, and it is named here.
if tracer_only; then
  echo "== the leak checker cannot run on these tests; running them without it:"
  sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Failed)$/   \1/p' "$suite_log"
  status=0
  env "${asan_env[@]/detect_leaks=1/detect_leaks=0}" bash scripts/ctest-sandboxed.sh build-asan \
    --output-on-failure --rerun-failed | tee "$suite_log" || status=$?
fi
if [ "$status" -ne 0 ]; then
  echo "tests with AddressSanitizer and UBSan failed"
  exit "$status"
fi
passed=$((passed + ${total:-0}))

echo "== build with ThreadSanitizer (the programs with threaded tests)"
PX_TARGETS=px_threaded_tests bash scripts/build.sh build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPX_TSAN=ON \
  -DPX_BENCH=OFF
echo "== threaded tests with ThreadSanitizer"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  bash scripts/ctest-sandboxed.sh build-tsan --output-on-failure -j"$jobs" -L threaded | tee "$suite_log"
count "$suite_log"

echo "== fuzz targets"
CC=clang CXX=clang++ bash scripts/build.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPX_FUZZ=ON \
  -DPX_TESTS=OFF -DPX_BENCH=OFF
fuzzers=$(find build-fuzz/fuzz -maxdepth 1 -type f -name '*_fuzz' -perm -u+x 2>/dev/null | sort)
# The targets share a fixed total (8 minutes), split evenly, at most 30 s each.
count_fuzzers=$(echo "$fuzzers" | grep -c . || true)
share=$((480 / (count_fuzzers > 0 ? count_fuzzers : 1)))
seconds=${PX_FUZZ_SECONDS:-$((share < 30 ? share : 30))}
for f in $fuzzers; do
  name=$(basename "$f")
  corpus=fuzz/corpus/${name%_fuzz}
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus/." "$work/"
  echo "-- $name for ${seconds}s"
  if "$f" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$work/" "$work" >"$work.log" 2>&1; then
    tail -5 "$work.log"
    passed=$((passed + 1))
  else
    cat "$work.log"
    echo "fuzz target $name failed; its input:"
    ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* 2>/dev/null | head -3 | xargs -r od -A x -t x1z | head -40
    failed=$((failed + 1))
  fi
  rm -rf "$work" "$work.log"
done
echo "== all checks done"
echo "tests and fuzz targets: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
