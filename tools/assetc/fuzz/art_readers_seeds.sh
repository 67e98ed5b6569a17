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
"$build/bin/assetc" export "$root/appgen/assets/artist_form.screen" --font "$root/appgen/assets/appgen.font" \
  --out "$corpus/artist_form_compressed.xb" --date 19960101 --compress
printf '\033[1;33;44mhi\033[5;10H\033[s\033[u\r\n\032' >"$corpus/moves.ans"
printf '\033[0;7mR\033[1;8mx\033[2K\033[1J\033[?25l\033[38;5;2m' >"$corpus/sgr.ans"
gzip -9c "$corpus/loader.psf" >"$corpus/loader.psf.gz"
