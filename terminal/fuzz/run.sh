#!/usr/bin/env bash
# Builds the key-decoder and frame-encoder fuzz targets with clang (libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, which stops at the first
# fault) in their own build folder and runs both at once for a bounded time.
#   bash terminal/fuzz/run.sh [seconds]     default 30
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build-fuzz-terminal"
seconds="${1:-30}"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DKAVREN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" --target key_decoder_fuzz frame_encoder_fuzz -j"$(nproc)"

# Seeds for the key decoder: keys of several terminals in one burst, a
# sequence cut by a pause, and an Escape alone before a pause.
seeds="$build/key_decoder_corpus"
mkdir -p "$seeds"
keys=$'\e[A\eOB\e[1;5D\e[24~\e[[A\e[3~\e[200~x\e[201~\r\x7f\xc3\xa9\xe2\x96\x88'
n=$(printf '%s' "$keys" | wc -c)
printf "\\x$(printf '%02x' "$n")%s" "$keys" >"$seeds/keys"
printf '\x83\e[1\x03;5A' >"$seeds/cut"
printf '\x81\e\x02[A' >"$seeds/escape"

pids=()
for target in key_decoder_fuzz frame_encoder_fuzz; do
  corpus="$build/${target%_fuzz}_corpus"
  mkdir -p "$corpus"
  "$build/bin/$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$build/$target-" "$corpus" >"$build/$target.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then status=1; fi
done
for target in key_decoder_fuzz frame_encoder_fuzz; do tail -n 12 "$build/$target.log"; done
exit "$status"
