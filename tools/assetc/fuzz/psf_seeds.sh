#!/usr/bin/env bash
# Seeds for the PSF reader: the console font the VGA's own font is made from,
# unpacked, and a PSF2 font written by assetc.   bash psf_seeds.sh BUILD_DIR CORPUS_DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
build="$1"
corpus="$2"
zcat /usr/share/consolefonts/default8x16.psf.gz >"$corpus/default8x16.psf"
"$build/bin/assetc" export "$root/loader/assets/loader.font" --out "$corpus/loader.psf"
