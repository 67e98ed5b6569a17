#!/usr/bin/env bash
# Builds every fuzz target (cmake/Fuzz.cmake) with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, which stops at the first
# fault, in one build folder, and runs them all at once for a bounded time.
# Fails when any target finds a fault; the input that shows it is left in
# build-fuzz/artifacts/.
#   bash tools/fuzz/run.sh [seconds]     default 30
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build-fuzz"
seconds="${1:-30}"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"

# A folder left by an older set-up with another generator is made afresh.
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DKAVREN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" --target fuzz_targets -j"$(nproc)"

mkdir -p "$build/artifacts" "$build/logs"
names=() pids=()
while read -r name max_len seeds; do
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  if [ "$seeds" != "-" ]; then bash "$seeds" "$build" "$corpus"; fi
  # -timeout: one input that takes this long is a hang, and a fault.
  "$build/bin/$name" -max_total_time="$seconds" -max_len="$max_len" -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$name-" "$corpus" </dev/null >"$build/logs/$name.log" 2>&1 &
  names+=("$name")
  pids+=($!)
done <"$build/fuzz_targets.txt"

status=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${names[$i]}: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/${names[$i]}.log" | grep -o '[0-9]*$') inputs, no fault"
  else
    status=1
    echo "fuzz ${names[$i]}: FAULT" >&2
    tail -n 40 "$build/logs/${names[$i]}.log" >&2
  fi
done
exit "$status"
