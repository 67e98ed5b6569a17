#!/usr/bin/env bash
# Seeds for the key decoder: keys of several terminals in one burst, a
# sequence cut by a pause, and an Escape alone before a pause.
#   bash key_decoder_seeds.sh BUILD_DIR CORPUS_DIR
set -euo pipefail
seeds="$2"
keys=$'\e[A\eOB\e[1;5D\e[24~\e[[A\e[3~\e[200~x\e[201~\r\x7f\xc3\xa9\xe2\x96\x88'
n=$(printf '%s' "$keys" | wc -c)
printf "\\x$(printf '%02x' "$n")%s" "$keys" >"$seeds/keys"
printf '\x83\e[1\x03;5A' >"$seeds/cut"
printf '\x81\e\x02[A' >"$seeds/escape"
