#!/usr/bin/env bash
# Installs what is missing (Debian packages), builds, then runs appgen or every test.
#   bash setup.sh run      build and start appgen in this terminal
#   bash setup.sh test     build and run every test
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ clang pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libvterm-dev libpng-dev libgif-dev zlib1g-dev console-data libclang-rt-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"

case "${1:-run}" in
  run) exec build/bin/appgen ;;
  test)
    # The palette-file reader against arbitrary file contents, for a bounded time.
    bash tpal/fuzz/run.sh 30
    ctest --test-dir build --output-on-failure -j"$(nproc)"
    ;;
  *) echo "usage: bash setup.sh [run|test]" >&2; exit 64 ;;
esac
