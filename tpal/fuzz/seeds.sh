#!/usr/bin/env bash
# Seeds for the palette-file reader: a palette file, one a byte short, one
# with the wrong first byte.   bash seeds.sh BUILD_DIR CORPUS_DIR
set -euo pipefail
corpus="$2"
{ printf '\004TPL\000'; head -c 766 /dev/zero | tr '\0' '\077'; } >"$corpus/valid.pal"
head -c 770 "$corpus/valid.pal" >"$corpus/short.pal"
{ printf '\003'; tail -c +2 "$corpus/valid.pal"; } >"$corpus/wrong.pal"
