#!/usr/bin/env bash
# Builds the art pack tool and writes the pack of both programs.
#   bash tools/art/make_pack.sh [DIR]      default build/artpack
# Installs what is missing first. The SAUCE date is today's (UTC), or that of
# SOURCE_DATE_EPOCH when it is set.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/build/artpack}"

bash "$root/tools/install_packages.sh"

build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target artpack -j"$(nproc)"
"$build/bin/artpack" --root "$root" --out "$out"
