#!/bin/sh
# Builds everything with clang, AddressSanitizer (with LeakSanitizer) and
# UBSan (float-cast-overflow included, every report fatal), then runs the
# whole test suite and the game on the sample data. Not part of the CI test
# run: it takes a good deal longer than the ordinary build.
#
#   tools/run-sanitized.sh [CTEST_ARGS...]
#
# The build goes to $ORV_SANITIZE_BUILD_DIR (default build-asan in the
# repository). $ORV_SANITIZE_JOBS (default: the number of processors) bounds
# both the build's and ctest's parallelism; $ORV_COMPILER_LAUNCHER, when set,
# is put in front of every compiler call (ccache, for example). The
# sanitized game runs several times slower than the plain one: the
# whole-game tests' bounds are lengthened by $ORV_TEST_TIME_SCALE (default
# here 6; see tests/game/close_window.py). Extra arguments go to ctest (for
# example -R Sprite). Exit code: 0 when the suite passed and the game ran
# and closed clean.
#
# tools/sanitizer-suppressions.txt lists what the interpreter and
# Boost.Python keep for the life of the process, and the few bytes vorbisfile
# loses as it refuses a damaged chained file; it is the only suppression
# file, used by every test program, by the game and by the fuzz targets. Mesa's GL driver needs
# none: it is kept loaded instead (see below).
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${ORV_SANITIZE_BUILD_DIR:-$ROOT/build-asan}"
JOBS="${ORV_SANITIZE_JOBS:-$(nproc)}"
LAUNCHER="${ORV_COMPILER_LAUNCHER:-}"

mkdir -p "$BUILD"
cmake -S "$ROOT" -B "$BUILD" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER_LAUNCHER="$LAUNCHER" -DCMAKE_CXX_COMPILER_LAUNCHER="$LAUNCHER" \
    -DORV_SANITIZE=ON -DORV_BUILD_BENCH=OFF > "$BUILD/configure.log" 2>&1 ||
    { cat "$BUILD/configure.log"; exit 1; }
cmake --build "$BUILD" -j "$JOBS"

export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0"
export LSAN_OPTIONS="suppressions=$ROOT/tools/sanitizer-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export ORV_TEST_TIME_SCALE="${ORV_TEST_TIME_SCALE:-6}"
# Mesa's softpipe rather than llvmpipe: llvmpipe compiles its shaders with
# LLVM, which registers their unwind tables with libgcc while holding
# libgcc's lock and allocates meanwhile; the slow unwinder that the
# allocator then runs needs the same lock, and the process hangs.
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=softpipe
# The GL library unloads Mesa's driver when its display closes, and the
# leak check at exit would then count what the driver keeps in its own
# static data as leaks of unnamed code. tools/keep-gl-driver.c keeps every
# DRI driver loaded; it is preloaded into the tests and the game, not into
# the X server.
keep="$BUILD/keep-gl-driver.so"
clang -O2 -Wall -Wextra -shared -fPIC -o "$keep" "$ROOT/tools/keep-gl-driver.c" -ldl

status=0
echo "== test suite"
# What the script host compiled in an earlier run (the tests' environment
# points their cache folder here).
rm -rf "$BUILD/test-cache/Brackwater"
( cd "$BUILD" &&
  xvfb-run -a -s "-screen 0 1600x900x24" env LD_PRELOAD="$keep" \
      ctest --output-on-failure -j "$JOBS" --timeout 3600 "$@" ) || status=1

echo "== the game on the sample data"
run="$(mktemp -d)"
trap 'rm -rf "$run"' EXIT
cp -r "$ROOT/data" "$ROOT/scripts" "$run/"
log="$run/share/Brackwater/QuillmoorGame/AppLog.html"
# The game runs until its first scene has been asked for and drawn, then its
# window is closed the way a window manager closes it.
if ( cd "$run" &&
     HOME="$run" XDG_DATA_HOME="$run/share" XDG_CONFIG_HOME="$run/config" XDG_CACHE_HOME="$run/cache" \
     xvfb-run -a -s "-screen 0 1600x900x24" sh -c '
        LD_PRELOAD="$5" "$1" > "$2/game.out" 2>&1 & p=$!
        /usr/bin/python3 "$3" --wait 120 --log "$4" --line "Change scene misc/2logo requested" \
            --line "viewport size: " || echo "closing the window failed" >&2
        wait $p' sh "$BUILD/game/quillmoor" "$run" "$ROOT/tests/game/close_window.py" "$log" "$keep" ); then
    echo "game: exit code 0"
else
    echo "game: exit code non-zero"
    status=1
fi
if grep -q -e "ERROR: AddressSanitizer" -e "ERROR: LeakSanitizer" -e "runtime error:" "$run/game.out"; then
    status=1
fi
grep -e "Sanitizer" -e "runtime error:" -A 30 "$run/game.out" || true
[ $status -eq 0 ] && echo "== clean" || echo "== NOT clean"
exit $status
