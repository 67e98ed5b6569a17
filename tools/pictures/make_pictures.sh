#!/usr/bin/env bash
# Builds the pictures tool and writes every picture and the loader's animation.
#   bash tools/pictures/make_pictures.sh [DIR] [pictures options...]
# DIR defaults to docs/pictures in the repository. Installs what is missing first.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/docs/pictures}"
shift || true

bash "$root/tools/install_packages.sh"

build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target pictures -j"$(nproc)"
"$build/bin/pictures" --out "$out" "$@"
