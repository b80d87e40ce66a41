#!/bin/sh
# Builds the libFuzzer targets with clang, AddressSanitizer and UBSan, and runs
# each for a bounded time (not part of the CI test run). An input that runs
# longer than its target's timeout (timeout_of below) is a find, as a crash
# is: a reader that loops for ever fails the run.
#
#   tools/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
#   tools/fuzz.sh 600 fuzz_xml_reader     # one target for ten minutes
#
# SECONDS_PER_TARGET defaults to 60; without TARGET names every target of the
# list below runs. Each target takes inputs up to its own maximum length
# (max_len below), large enough for deep nesting and large counts. Corpora
# and crash files go to $ORV_FUZZ_DIR (default build-fuzz/fuzz in the
# repository). Exit code: 0 when every target ran
# clean, 1 otherwise.
#
# Adding a target: put fuzz_NAME.cpp into a tests/**/fuzz/ folder whose
# CMakeLists.txt builds it when ORV_BUILD_FUZZ is on, add NAME to TARGETS and,
# if it wants seeds, a seeds_NAME function writing files into "$1".
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${ORV_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
WORK="${ORV_FUZZ_DIR:-$BUILD/fuzz}"
SECONDS_PER_TARGET="${1:-60}"
[ $# -gt 0 ] && shift

TARGETS="fuzz_archive_index fuzz_archive fuzz_xml_reader fuzz_dds fuzz_fnt fuzz_video fuzz_quest_file fuzz_save_reader fuzz_particles fuzz_strategy_guide fuzz_sound_ogg fuzz_sound_it fuzz_sound_xm fuzz_sound_s3m fuzz_sound_mod"

# --- seeds -------------------------------------------------------------------
seed_tree() {
    mkdir -p "$1/Locations/Kestra" "$1/fonts"
    printf '<Scene name="a" x="1"/>\n' > "$1/Locations/Kestra/scene.xml"
    python3 -c 'print("<Items>" + "<I id=\"1\"/>" * 200 + "</Items>")' > "$1/Locations/Kestra/items.xml"
    head -c 300 /dev/urandom > "$1/fonts/noise.png"
    : > "$1/empty.txt"
}
seeds_fuzz_archive() {
    tree="$(mktemp -d)"
    seed_tree "$tree"
    "$ROOT/tools/pack-resources" "$tree" "$1/seed.bin" > /dev/null
    rm -rf "$tree"
}
seeds_fuzz_archive_index() {
    seeds_fuzz_archive "$1"
    # The index alone: the bytes from the stored index position on.
    /usr/bin/python3 - "$1/seed.bin" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
pos = struct.unpack("<I", data[:4])[0]
open(sys.argv[1], "wb").write(data[pos:])
PY
}
seeds_fuzz_xml_reader() {
    printf '<?xml version="1.0"?>\n<!-- c -->\n<Scene a="1\n2" b="&amp;"><W><![CDATA[x]]></W></Scene>\n' > "$1/utf8.xml"
    printf '\357\273\277<Strings><S id="1" text="t"/></Strings>' > "$1/bom.xml"
    /usr/bin/python3 -c 'import sys; open(sys.argv[1], "wb").write(b"\xff\xfe" + "<Scene a=\"\u20ac\"/>".encode("utf-16-le"))' "$1/utf16.xml"
}
seeds_fuzz_quest_file() {
    # Every quest file of the sample game, a UTF-16 one, and a quest with the
    # lists, an out-of-table objective and a broken GUID.
    cp "$ROOT"/data/locations/*/quests/*.xml "$1/" 2>/dev/null || true
    /usr/bin/python3 -c 'import sys; open(sys.argv[1], "wb").write(b"\xff\xfe" + "<Quest uid=\"00000001-0000-0000-0000-000000000001\" id=\"\u20ac\" obj=\"visit\" vis=\"True\"/>".encode("utf-16-le"))' "$1/utf16.xml"
    printf '<Quest uid="1-2" obj="useitem" objparam="00000002-0000-0000-0000-000000000002"><StartAfter><Data>00000003-0000-0000-0000-000000000003</Data><Data>x</Data></StartAfter><FinishAfter><Data/></FinishAfter><Attr name="obj" value="nothing"/></Quest>' > "$1/lists.xml"
}
seeds_fuzz_save_reader() {
    # The golden files, each as an archive alone (first byte even) and as a
    # whole file (odd), the digest left to the target.
    for f in "$ROOT"/tests/quest/golden/*.prog; do
        n=$(basename "$f" .prog)
        { printf '\000'; tail -c +21 "$f"; } > "$1/$n.archive"
        { printf '\001'; tail -c +21 "$f"; } > "$1/$n.file"
    done
}
seeds_fuzz_dds() {
    convert -size 8x8 xc:red -define dds:compression=dxt1 "$1/dxt1.dds"
    convert -size 12x12 xc:'rgba(0,0,255,0.5)' -define dds:compression=dxt5 "$1/dxt5.dds"
}
seeds_fuzz_particles() {
    # The sample game's effect files, and a group at the edges of the numbers.
    cp "$ROOT/data/locations/KESTRA/HALL/particles/particles.xml" "$1/hall.xml"
    cp "$ROOT/data/locations/UI/INV/particles/particles.xml" "$1/inv.xml"
    printf '<System><Group name="g" capacity="99999999"><Model enableFlag="255" interpolatedFlag="8"/><Zone name="e" zonetype="ring"/><Emitter name="e" flow="1e30" tank="-5"/><Interpolator attachedTo="alpha" dataSource="sine" sin_NbSamples="9999" sin_Length="-3"/><Renderer/></Group></System>' > "$1/edges.xml"
}
seeds_fuzz_strategy_guide() {
    # The sample game's book and the hostile books of the book tests.
    cp "$ROOT/data/locations/MISC/STRATEGYGUIDE/guide.xml" "$1/sample.xml" 2>/dev/null || true
    /usr/bin/python3 "$ROOT/tests/Scenery/widget/guide/make_hostile_guides.py" "$1"
}
seeds_fuzz_fnt() {
    cp "$ROOT/data/fonts/arial16_en.fnt" "$1/"
    printf 'info size=10\npage id=0 file="a_0.png"\nchar id=65 x=0 y=0 xadvance=9\nkerning first=65 second=65 amount=-1\n' > "$1/small.fnt"
}
seeds_fuzz_video() {
    # Clips from our own encoder (built in the fuzz tree), and a sound-only Ogg.
    cmake --build "$BUILD" --target make-video > /dev/null
    tool="$BUILD/tools/make-video/make-video"
    "$tool" --width 64 --height 32 --frames 12 "$1/small.ogv"
    "$tool" --width 50 --height 30 --frames 6 --rate 30000/1001 "$1/odd.ogv"
    "$tool" --width 64 --height 32 --frames 12 --cut 4000 "$1/cut.ogv"
    "$tool" --width 64 --height 32 --frames 12 --damage-frame 3 "$1/damaged.ogv"
    sox -q -n -r 8000 -c 1 -t ogg "$1/sound.ogg" synth 0.1 sine 440
}

# The sound decoders, one target a name kind: files of every kind under each
# name (a file plays by what it holds as much as by its name), bare and
# behind an ID3 tag: sox's Ogg Vorbis clips, one file of two links, the
# damaged file of make_ogg_overlap.py, the modules of make_module.py, and
# the songs of Debian's game packages that the tests play, where they are
# installed.
seed_sound() {
    make="$ROOT/tests/sound/module/make_module.py"
    for kind in it xm s3m mod mod8 flt8 m15 s3m-damaged 669; do
        /usr/bin/python3 "$make" "$kind" "$1/$kind.bin"
    done
    sox -q -n -r 8000 -c 1 -t ogg "$1/mono.ogg" synth 0.2 sine 440
    sox -q -n -r 22050 -c 2 -t ogg "$1/stereo.ogg" synth 0.2 sine 660
    cat "$1/mono.ogg" "$1/stereo.ogg" > "$1/chained.ogg"
    /usr/bin/python3 "$ROOT/tests/sound/ogg/make_ogg_overlap.py" "$1/overlap.ogg"
    case "$2" in
        it) songs="/usr/share/games/biniax2/music/biniax_common02.it /usr/share/games/biniax2/music/biniax_common04.it" ;;
        xm) songs="/usr/share/games/njam/data/dali.xm" ;;
        s3m) songs="/usr/share/games/njam/data/ritam.s3m" ;;
        mod) songs="/usr/share/games/tecnoballz/musics/high-score.mod /usr/share/games/tecnoballz/musics/area3-game.mod" ;;
        *) songs="" ;;
    esac
    for song in $songs; do
        [ -f "$song" ] && cp "$song" "$1/"
    done
    if command -v mid3v2 > /dev/null 2>&1; then
        for f in "$1/$2.bin" "$1/mono.ogg"; do
            [ -f "$f" ] || continue
            cp "$f" "$f.tagged"
            mid3v2 --song Tone "$f.tagged" > /dev/null
        done
    fi
}
seeds_fuzz_sound_ogg() { seed_sound "$1" ogg; }
seeds_fuzz_sound_it() { seed_sound "$1" it; }
seeds_fuzz_sound_xm() { seed_sound "$1" xm; }
seeds_fuzz_sound_s3m() { seed_sound "$1" s3m; }
seeds_fuzz_sound_mod() { seed_sound "$1" mod; }

# --- input sizes -------------------------------------------------------------
# libFuzzer would otherwise stay near the size of the largest seed: too small
# for 30 000 nested elements or an index of thousands of entries.
max_len() {
    case "$1" in
        fuzz_archive|fuzz_archive_index) echo 1048576 ;;
        fuzz_xml_reader) echo 524288 ;;
        fuzz_dds) echo 1048576 ;;
        fuzz_fnt) echo 262144 ;;
        fuzz_strategy_guide) echo 1048576 ;;
        # Enough for the reader's memory budget (16 bytes a byte of file) to
        # be reached many times over: a text map packed tighter than any
        # writer reaches it under 3 MB. The size bound of save files
        # (256 MiB) is beyond a fuzzer's inputs; the save file's tests check
        # it.
        fuzz_save_reader) echo 17825792 ;;
        *) echo 262144 ;;
    esac
}

# The memory a run may take (MiB): a reader that keeps to its budget stays
# far below (about 420 MiB with AddressSanitizer for the dearest input of
# the largest length, which the budget refuses).
rss_limit() {
    case "$1" in
        fuzz_save_reader) echo 1024 ;;
        *) echo 2048 ;;
    esac
}

# How long one input may take (seconds) before libFuzzer reports it as a
# timeout, a find like a crash: a reader that loops for ever is found as
# one that crashes. Far beyond what any input takes under the sanitizers.
# A sound decoder's input is a second or two of sound.
timeout_of() {
    case "$1" in
        fuzz_sound_*) echo 10 ;;
        fuzz_save_reader) echo 120 ;;
        *) echo 60 ;;
    esac
}

# More AddressSanitizer options of a target: the sound decoders' leak
# suppressions name functions of the static libvorbis, whose frames only
# the slow unwinder reaches.
asan_options_of() {
    case "$1" in
        fuzz_sound_*) echo ":fast_unwind_on_malloc=0" ;;
    esac
}

# --- build -------------------------------------------------------------------
mkdir -p "$BUILD"
cmake -S "$ROOT" -B "$BUILD" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link" -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" \
    -DORV_SANITIZE=ON -DORV_BUILD_FUZZ=ON -DORV_BUILD_BENCH=OFF > "$BUILD/configure.log" 2>&1 ||
    { cat "$BUILD/configure.log"; exit 1; }

[ $# -gt 0 ] && TARGETS="$*"
# shellcheck disable=SC2086
cmake --build "$BUILD" --target $TARGETS

# --- run -----------------------------------------------------------------------
status=0
for t in $TARGETS; do
    corpus="$WORK/$t/corpus"
    crashes="$WORK/$t/crashes"
    mkdir -p "$corpus" "$crashes"
    if command -v "seeds_$t" > /dev/null 2>&1 && [ -z "$(ls -A "$corpus")" ]; then
        "seeds_$t" "$corpus"
    fi
    bin="$(find "$BUILD/tests" -type f -name "$t" -perm -u+x | head -n 1)"
    [ -n "$bin" ] || { echo "== $t: not built"; status=1; continue; }
    echo "== $t: ${SECONDS_PER_TARGET}s, inputs up to $(max_len "$t") bytes, $(rss_limit "$t") MiB, $(timeout_of "$t")s an input"
    # The engine's log goes to standard output: keep it out of the report.
    # The sanitized build's leak suppressions: what the libraries keep or
    # lose of their own, never memory of ours.
    if ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1$(asan_options_of "$t")" \
       LSAN_OPTIONS="suppressions=$ROOT/tools/sanitizer-suppressions.txt:print_suppressions=0" \
       UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
       "$bin" -max_total_time="$SECONDS_PER_TARGET" -rss_limit_mb="$(rss_limit "$t")" -max_len="$(max_len "$t")" \
           -timeout="$(timeout_of "$t")" \
           -artifact_prefix="$crashes/" "$corpus" > /dev/null 2> "$WORK/$t/run.log"; then
        tail -n 2 "$WORK/$t/run.log"
    else
        echo "== $t FAILED (see $WORK/$t/run.log and $crashes)"
        tail -n 30 "$WORK/$t/run.log"
        status=1
    fi
done
exit $status
