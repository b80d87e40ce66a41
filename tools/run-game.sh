#!/bin/sh
# Installs what the game needs, builds it and runs it on the bundled sample
# data: in a window when a display is there, else under a virtual display.
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
sh "$ROOT/tools/setup-debian.sh"
BUILD="${ORV_BUILD_DIR:-$ROOT/build}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" -j "$(nproc)" --target quillmoor
if [ ! -x "$BUILD/game/quillmoor" ]; then
  echo "The game executable is not built yet."
  exit 0
fi
# The game runs in its data folder: data/ and scripts/ sit below the current folder.
cd "$ROOT"
if [ -n "$DISPLAY" ]; then
  exec "$BUILD/game/quillmoor" "$@"
else
  exec xvfb-run -a -s "-screen 0 1600x900x24" "$BUILD/game/quillmoor" "$@"
fi
