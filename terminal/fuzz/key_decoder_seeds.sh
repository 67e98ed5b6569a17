#!/usr/bin/env bash
# Seeds for the key decoder, each a first byte for the character set and
# then the bursts: keys of several terminals in one burst, a sequence cut by
# a pause, an Escape alone before a pause, Latin-1 letters, Shift JIS
# characters cut between two reads, a terminal's colour answer (an OSC
# string) cut by a pause and a title answer ended by BEL.
#   bash key_decoder_seeds.sh BUILD_DIR CORPUS_DIR
set -euo pipefail
seeds="$2"
keys=$'\e[A\eOB\e[1;5D\e[24~\e[[A\e[3~\e[200~x\e[201~\r\x7f\xc3\xa9\xe2\x96\x88'
n=$(printf '%s' "$keys" | wc -c)
printf "\\x00\\x$(printf '%02x' "$n")%s" "$keys" >"$seeds/keys"
printf '\x00\x83\e[1\x03;5A' >"$seeds/cut"
printf '\x00\x81\e\x02[A' >"$seeds/escape"
printf '\x02\x04\xe9\xc7\xfc\xa3' >"$seeds/latin1"
printf '\x03\x03\x82\xa0\x88\x02\x9f\x41' >"$seeds/shift-jis"
printf '\x00\x8a\e]11;rgb:0\x0e000/0000/000\e\\\x0b\e]0;title\ax' >"$seeds/strings"
