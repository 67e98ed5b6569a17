#!/usr/bin/env bash
# Builds the fuzz target of the scene-format readers with clang (libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, which stops at the first
# fault) in its own build folder and runs it for a bounded time.
#   bash tools/assetc/fuzz/run.sh [seconds]     default 30
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
build="$root/build-fuzz-assetc"
seconds="${1:-30}"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DKAVREN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" --target art_readers_fuzz assetc -j"$(nproc)"

# Seeds: one file of each kind, made by assetc from a screen and a font of the tree.
corpus="$build/art_readers_corpus"
mkdir -p "$corpus"
for ext in xb bin ans; do
  "$build/bin/assetc" export "$root/appgen/assets/menu.screen" --font vga --out "$corpus/menu.$ext" --date 19960101
done
for ext in psf f16; do
  "$build/bin/assetc" export "$root/loader/assets/loader.font" --out "$corpus/loader.$ext"
done
printf '\033[1;33;44mhi\033[5;10H\033[s\033[u\r\n\032' >"$corpus/moves.ans"

"$build/bin/art_readers_fuzz" -max_total_time="$seconds" -max_len=16384 -print_final_stats=1 \
  -artifact_prefix="$build/art_readers-" "$corpus"
