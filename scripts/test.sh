#!/usr/bin/env bash
# Sets everything up (missing Debian packages, builds) and runs every test:
# the format check, the unit and end-to-end tests in a normal build, the same
# tests under AddressSanitizer + UndefinedBehaviorSanitizer, short fuzzing
# runs (clang + libFuzzer) and the threaded tests under ThreadSanitizer.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
"$root/scripts/install-deps.sh"
jobs="${PLIMBO_JOBS:-$(nproc)}"

passed=0
failed=0
failures=()

# run_ctest BUILD-DIR [ctest options...]: runs the tests and adds up the counts.
run_ctest() {
  local dir="$1"
  shift
  local log="$dir/ctest.log"
  local status=0
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@" 2>&1 | tee "$log" || status=$?
  local summary
  summary="$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)"
  if [[ -z "$summary" ]]; then
    failed=$((failed + 1))
    failures+=("$dir: no test summary (ctest status $status)")
    return
  fi
  local bad total
  bad="$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+)/\1/' <<< "$summary")"
  total="$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+)/\2/' <<< "$summary")"
  passed=$((passed + total - bad))
  failed=$((failed + bad))
  if ((bad > 0 || status != 0)); then
    failures+=("$dir: $bad of $total failed")
    # The names again at the end, since a CI log may keep only its tail.
    local name
    while IFS= read -r name; do
      failures+=("$dir:   $name")
    done < <(sed -n '/^The following tests FAILED:/,/^$/p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ' || true)
    ((bad > 0)) || failed=$((failed + 1))
  fi
}

echo "== format check"
sources=()
while IFS= read -r file; do sources+=("$file"); done < <(
  { git ls-files -co --exclude-standard 2>/dev/null || find src tests tools bench -type f; } |
    grep -E '^(src|tests|tools|bench)/.*\.(cpp|h)$')
if clang-format --dry-run --Werror "${sources[@]}" > build-format.log 2>&1; then
  passed=$((passed + 1))
else
  head -n 40 build-format.log
  failed=$((failed + 1))
  failures+=("clang-format: files need formatting (clang-format -i)")
fi
rm -f build-format.log

echo "== build and test"
"$root/scripts/build.sh" release
run_ctest build/release

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
"$root/scripts/build.sh" asan -DPLIMBO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
# intercept_tls_get_addr=0: GCC 12's runtime guesses the bounds of a dynamic
# TLS block from a glibc 2.19 header when the block starts 16 bytes into a
# page; with today's glibc that "header" is the allocator's own chunk header,
# and the leak scan at exit then reads a wild range and dies ("Tracer caught
# signal 11"). Where a block lands depends on the working folder, so the
# tests that load Mesa passed in one checkout and crashed in another. Static
# TLS, where our own thread-locals live, is still scanned.
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0" \
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
  run_ctest build/asan

echo "== fuzzing"
CC=clang CXX=clang++ "$root/scripts/build.sh" fuzz -DPLIMBO_FUZZ=ON
run_ctest build/fuzz

echo "== ThreadSanitizer"
PLIMBO_TARGETS=plimbo_threaded_tests "$root/scripts/build.sh" tsan -DPLIMBO_TSAN=ON -DPLIMBO_GUI=OFF
if [[ -n "$(ctest --test-dir build/tsan -N -L threads | grep -E '^ +Test +#')" ]]; then
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" run_ctest build/tsan -L threads
fi

echo
for failure in "${failures[@]}"; do
  echo "FAILED: $failure"
done
echo "$passed passed, $failed failed"
((failed == 0))
