#!/usr/bin/env bash
# Builds the pictures tool and writes every picture and the loader's animation.
#   bash tools/pictures/make_pictures.sh [DIR] [pictures options...]
# DIR defaults to docs/pictures in the repository. Packages come from setup.sh's
# list (libpng-dev, libgif-dev among them); run `bash setup.sh test` once on a
# fresh machine, or let this script install what is missing the same way.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/docs/pictures}"
shift || true

for p in cmake ninja-build g++ libgtest-dev libpng-dev libgif-dev pkg-config; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends \
      cmake ninja-build g++ libgtest-dev libpng-dev libgif-dev pkg-config
    break
  fi
done

build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target pictures -j"$(nproc)"
"$build/bin/pictures" --out "$out" "$@"
