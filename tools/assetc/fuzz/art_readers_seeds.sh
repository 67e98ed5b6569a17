#!/usr/bin/env bash
# Seeds for the scene-format readers: one file of each kind, made by assetc
# from a screen and a font of the tree.   bash art_readers_seeds.sh BUILD_DIR CORPUS_DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
build="$1"
corpus="$2"
for ext in xb bin ans; do
  "$build/bin/assetc" export "$root/appgen/assets/menu.screen" --font vga --out "$corpus/menu.$ext" --date 19960101
done
for ext in psf f16; do
  "$build/bin/assetc" export "$root/loader/assets/loader.font" --out "$corpus/loader.$ext"
done
printf '\033[1;33;44mhi\033[5;10H\033[s\033[u\r\n\032' >"$corpus/moves.ans"
