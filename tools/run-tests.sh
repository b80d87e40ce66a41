#!/bin/sh
# Installs what the project needs, builds everything and runs every test
# under a virtual X display. Exit code is CTest's.
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
sh "$ROOT/tools/setup-debian.sh"
BUILD="${ORV_BUILD_DIR:-$ROOT/build}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" -j "$(nproc)"
cd "$BUILD"
# What the script host compiled in an earlier run (the tests' environment
# points their cache folder here).
rm -rf "$BUILD/test-cache/Brackwater"
# Software OpenGL for the pixel tests; each test process gets its own display.
export LIBGL_ALWAYS_SOFTWARE=1
xvfb-run -a -s "-screen 0 1600x900x24" \
  ctest --output-on-failure -j "$(nproc)" --timeout 600
