#!/usr/bin/env bash
# Installs what is missing (Debian packages), builds, then runs appgen or every test.
#   bash setup.sh run      build and start appgen in this terminal
#   bash setup.sh test     build and run every test
set -euo pipefail
cd "$(dirname "$0")"

bash tools/install_packages.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

case "${1:-run}" in
  run)
    # appgen and what its build needs (the asset compiler, the art), no test.
    cmake --build build -j"$(nproc)" --target appgen
    exec build/bin/appgen
    ;;
  test)
    cmake --build build -j"$(nproc)"
    # The web pages and the headless tests compiled to WebAssembly, under node;
    # the browser tests of the pages run with the rest below.
    bash web/build.sh test
    # Every fuzz target (cmake/Fuzz.cmake) at once, for a bounded time.
    bash tools/fuzz/run.sh 30
    ctest --test-dir build --output-on-failure -j"$(nproc)"
    # The whole suite again under AddressSanitizer (leaks too) and UndefinedBehaviorSanitizer.
    bash tools/sanitizers/run.sh
    ;;
  *) echo "usage: bash setup.sh [run|test]" >&2; exit 64 ;;
esac
