#!/usr/bin/env bash
# Builds everything again with AddressSanitizer (leak checking on) and
# UndefinedBehaviorSanitizer, which stops at the first fault, in build-asan/,
# and runs the whole test suite there. Fails when a test fails or when any
# process the suite ran, the programs under test in their terminals too,
# reported a fault; the reports are in build-asan/sanitizer-logs/.
#   bash tools/sanitizers/run.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build-asan"
logs="$build/sanitizer-logs"
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

rm -rf "$logs"
mkdir -p "$logs"
# Reports go to files, not to the terminals the programs draw on; the build
# runs sanitized tools (assetc, the test lists) too.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:strict_string_checks=1:check_initialization_order=1:log_path=$logs/asan"
export LSAN_OPTIONS="suppressions=$root/tools/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$logs/ubsan"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
status=0
cmake --build "$build" -j"$(nproc)" || status=1
if [ "$status" = 0 ]; then
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)" || status=1
fi
if [ -n "$(ls -A "$logs")" ]; then
  status=1
  for f in "$logs"/*; do
    echo "== $f" >&2
    head -n 60 "$f" >&2
  done
fi
exit "$status"
