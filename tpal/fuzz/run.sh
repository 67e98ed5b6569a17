#!/usr/bin/env bash
# Builds the LoadPalette fuzz target with clang (libFuzzer and AddressSanitizer)
# in its own build folder and runs it for a bounded time.
#   bash tpal/fuzz/run.sh [seconds]     default 30
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build-fuzz"
seconds="${1:-30}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DKAVREN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address" >/dev/null
cmake --build "$build" --target load_palette_fuzz -j"$(nproc)"

# Seeds: a palette file, one a byte short, one with the wrong first byte.
corpus="$build/load_palette_corpus"
mkdir -p "$corpus"
{ printf '\004TPL\000'; head -c 766 /dev/zero | tr '\0' '\077'; } >"$corpus/valid.pal"
head -c 770 "$corpus/valid.pal" >"$corpus/short.pal"
{ printf '\003'; tail -c +2 "$corpus/valid.pal"; } >"$corpus/wrong.pal"

"$build/bin/load_palette_fuzz" -max_total_time="$seconds" -max_len=1024 -print_final_stats=1 -artifact_prefix="$build/" "$corpus"
