#!/usr/bin/env bash
# Installs what is missing (Debian packages), builds, then runs appgen or every test.
#   bash setup.sh run      build and start appgen in this terminal
#   bash setup.sh test     build and run every test
set -euo pipefail
cd "$(dirname "$0")"

bash tools/install_packages.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"

case "${1:-run}" in
  run) exec build/bin/appgen ;;
  test)
    # The palette-file reader against arbitrary file contents, for a bounded time.
    bash tpal/fuzz/run.sh 30
    # The terminal's key decoder against arbitrary input split anywhere, and
    # its frame encoder against arbitrary machine states read back by libvterm.
    bash terminal/fuzz/run.sh 30
    # The readers of XBin, BIN, ANSI, SAUCE, PSF and F16 files against arbitrary bytes.
    bash tools/assetc/fuzz/run.sh 30
    ctest --test-dir build --output-on-failure -j"$(nproc)"
    ;;
  *) echo "usage: bash setup.sh [run|test]" >&2; exit 64 ;;
esac
