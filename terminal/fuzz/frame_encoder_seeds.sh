#!/usr/bin/env bash
# Seeds for the frame encoder: inputs that once found a fault, kept so that
# every run tries them first.
#   bash frame_encoder_seeds.sh BUILD_DIR CORPUS_DIR
set -euo pipefail
seeds="$2"
# A BIOS scroll whose window has its right column before its left one: the
# row's width wrapped to about four billion cells and the scroll never ended.
printf 'CLZISEhICEgCSLZK' | base64 -d >"$seeds/inverted-scroll"
