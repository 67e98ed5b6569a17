#!/usr/bin/env bash
# Builds the web pages with Debian's emscripten into build/web/ (appgen.html,
# loader.html, index.html and what they load); any static web server serves
# that folder. The asset compiler comes from the native build in build/.
#   bash web/build.sh          native tools, then the pages and the wasm tests
#   bash web/build.sh test     the same, then the headless tests under node
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install_packages.sh

# emscripten's JS optimiser finds its node modules there on Debian.
export NODE_PATH=/usr/share/nodejs

if [ ! -x build/bin/assetc ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build --target assetc web_favicon

# The tests run under node as it is (emcmake would add a flag node 20 refuses).
emcmake cmake -S . -B build/wasm -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKAVREN_NATIVE_BIN="$PWD/build/bin" -DKAVREN_WEB_OUT="$PWD/build/web" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" >/dev/null
cmake --build build/wasm -j"$(nproc)"
echo "web pages in build/web/: serve with  (cd build/web && python3 -m http.server)"

if [ "${1:-}" = test ]; then
  # The tests labelled native_only (cmake/Tests.cmake) need what the page's
  # in-memory file system, in a page with one run, has not: they stay with
  # the native build.
  ctest --test-dir build/wasm --output-on-failure -j"$(nproc)" -LE native_only
fi
