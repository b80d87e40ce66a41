#!/bin/sh
# Runs every benchmark and prints one table of ratios, each the engine's
# figure over the raw libraries doing the same work (median of several runs):
#   - bench_archive, bench_frame, bench_scene_load, bench_save (its save rows and
#     first save rows also each alone in a process of its own), bench_particles, bench_guide,
#     bench_text_widgets, bench_video, bench_script_calls, bench_flipbook
#     (Google Benchmark, bench/; each checks once that both sides give the
#     same bytes or pixels, and reports an error in place of a figure when not;
#     the flip-book rows are the worst frame of its first play over the worst of
#     its second, no picture made while it plays, for a flip-book of the load
#     and one started after it;
#     the archive, frame, scene-load, save, script-call, guide and text rows are paired: both sides run in
#     turn in every iteration, on the process's CPU clock, the median of the repetitions' ratios);
#   - start-up to the first drawn frame of the real game on the sample data,
#     every round on a fresh per-user folder, against bench_minimal_start
#     --game-kinds (an Irrlicht OpenGL window of the game's size and a started
#     Python, drawing the kinds of drawing the game's first frame holds in the
#     game's material, nothing else; its first frame, as the game's first
#     frames, covered whole by the fade and drawn with its pixels left out),
#     the game's and the floors' starts in fully turned order (every start
#     after every other one as often); the start to the first frame that draws
#     the logo (under the fade whole) and to the first in which it shows
#     through the fade, against bench_minimal_start --game-kinds --logo (the
#     same picture decoded, uploaded and drawn from the floor's first frame
#     on, under the whole fade, then through a fade half way in its second
#     frame); peak memory in the
#     first game scene against bench_minimal_start --textured (one picture), with
#     a breakdown of the game's memory.
#
# usage: sh tools/bench.sh [build-folder]      (default: build)
# Needs an X display; without DISPLAY it runs itself under xvfb-run.
# ORV_BENCH_ONLY, a list of names out of "archive frame scene_load save
# particles guide text_widgets video script_calls flipbook start-up", runs those alone
# (and prints their rows alone), for example
#   ORV_BENCH_ONLY="save text_widgets guide start-up" sh tools/bench.sh build
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
if [ -z "$DISPLAY" ]; then
    exec xvfb-run -a -s "-screen 0 1600x900x24" sh "$0" "$build"
fi
only=${ORV_BENCH_ONLY:-archive frame scene_load save particles guide text_widgets video script_calls flipbook start-up}
export ORV_BENCH_ONLY="$only"
chosen() { case " $only " in *" $1 "*) return 0 ;; esac; return 1; }
targets=
for name in archive frame scene_load save particles guide text_widgets video script_calls flipbook; do
    chosen $name && targets="$targets bench_$name"
done
chosen start-up && targets="$targets bench_minimal_start quillmoor"
cmake --build "$build" --target $targets >&2
# The machine's load when the run began, printed under the table.
ORV_BENCH_LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
export ORV_BENCH_LOAD_BEFORE
out=$(mktemp -d /tmp/orv-bench-XXXXXX)
trap 'rm -rf "$out"' EXIT
for name in archive frame scene_load save particles guide text_widgets video script_calls flipbook; do
    chosen $name || continue
    echo "running bench_$name ..." >&2
    # The frame and text figures are small differences between two short runs: more of them.
    reps=5
    [ "$name" = frame ] || [ "$name" = text_widgets ] || [ "$name" = particles ] || [ "$name" = scene_load ] ||
        [ "$name" = script_calls ] || [ "$name" = guide ] || [ "$name" = archive ] || [ "$name" = save ] ||
        [ "$name" = flipbook ] &&
        reps=11
    ORV_SOURCE_DIR="$root" "$build/bench/bench_$name" --benchmark_repetitions=$reps \
        --benchmark_enable_random_interleaving=true \
        --benchmark_report_aggregates_only=true --benchmark_out="$out/$name.json" \
        --benchmark_out_format=json >&2
done
# The save rows again, each game size in a process of its own: in the table's
# process the load benchmarks before them leave the allocator's state (its
# threshold for giving large blocks their own pages) other than a game's.
if chosen save; then
    for scenes in 10 1000 2000 10000; do
        echo "running bench_save, the save of $scenes scenes alone ..." >&2
        ORV_SOURCE_DIR="$root" "$build/bench/bench_save" --benchmark_repetitions=11 \
            --benchmark_filter="^BM_SavePair/$scenes/" \
            --benchmark_report_aggregates_only=true --benchmark_out="$out/save_alone_$scenes.json" \
            --benchmark_out_format=json >&2
        echo "running bench_save, the first save of $scenes scenes alone ..." >&2
        ORV_SOURCE_DIR="$root" "$build/bench/bench_save" --benchmark_repetitions=11 \
            --benchmark_filter="^BM_FirstSavePair/$scenes/" \
            --benchmark_report_aggregates_only=true --benchmark_out="$out/first_save_alone_$scenes.json" \
            --benchmark_out_format=json >&2
    done
fi
chosen start-up && echo "timing start-up and memory ..." >&2
exec /usr/bin/python3 - "$root" "$build" "$out" <<'PY'
import json, os, re, shutil, statistics, subprocess, sys, time

root, build, out = sys.argv[1:4]
only = os.environ.get("ORV_BENCH_ONLY", "").split()


def chosen(name):
    return name in only

# Start-up swings with the machine's load, so many rounds, each game run
# beside the floor programs' runs, and the median of the rounds' ratios; the
# order of the starts turns fully (below, where they run).
# A benchmark that failed its own check (or did not run) has no figure.
NO_FIGURE = {"real_time": float("nan"), "cpu_time": float("nan")}


class Medians(dict):
    def __missing__(self, key):
        return NO_FIGURE


def medians(name):
    m = Medians()
    try:
        with open(os.path.join(out, name + ".json")) as f:
            data = json.load(f)
    except (OSError, ValueError):
        return m
    for b in data["benchmarks"]:
        if b.get("aggregate_name") == "median" and not b.get("error_occurred"):
            m[b["run_name"]] = b
    return m


rows = []


def row(figure, engine, raw, target):
    ratio_row(figure, engine / raw if raw else float("nan"), target)


def ratio_row(figure, ratio, target):
    if ratio != ratio:
        rows.append((figure, ratio, target, "FAILED: no figure (see the benchmark's error above)"))
        return
    rows.append((figure, ratio, target, "ok" if ratio <= target else "OVER"))


def run(m, name):
    # Google Benchmark adds the time kinds to the name ("/process_time/real_time").
    return next((b for k, b in m.items() if k == name or k.startswith(name + "/")), NO_FIGURE)


def paired_row(figure, m, name, target):
    # A paired benchmark (bench/Paired.h) gives its median ratio as a counter.
    ratio_row(figure, run(m, name).get("ratio", float("nan")), target)


a = medians("archive")
# Paired as the frame rows.
if chosen("archive"):
    paired_row("archive: read every entry (process CPU time)", a, "BM_ArchiveReadPair", 1.10)
f = medians("frame")


# CPU time of the whole process (rasteriser threads included): on a busy
# machine the wall time of a frame is mostly waiting for a core. Paired:
# every iteration draws the engine's frame and the library's back to back,
# so both see the same state of the machine, and the figure is the median of
# the repetitions' ratios (two sides timed minutes apart drift by more than
# the engine costs).
for n in (50, 300, 1000, 5000) if chosen("frame") else ():
    paired_row("frame: %d widgets (process CPU time)" % n, f, "BM_FramePair/%d" % n, 1.10)
s = medians("scene_load")
# Paired as the frame rows; the engine's load ends with the pictures of the
# widgets shown made, as before a scene's first frame.
for n in (50, 200, 1000) if chosen("scene_load") else ():
    paired_row("scene load: %d widgets, to its pictures made (process CPU time)" % n, s, "BM_SceneLoadPair/%d" % n,
               1.5)
v = medians("save")
if chosen("save"):
    # Paired as the frame rows; each game's save in the table's process, then
    # alone in a process of its own.
    for n in (10, 1000, 2000, 10000):
        paired_row("save file: save %s scenes, changed (process CPU time)" % n, v, "BM_SavePair/%d" % n, 1.5)
        paired_row("save file: save %s scenes, alone in its process" % n, medians("save_alone_%d" % n),
                   "BM_SavePair/%d" % n, 1.5)
    # A game's first save after a game at least as large was let go (as at a
    # change of player from such a game; not a start's first save, nor one
    # after a smaller game, which build in storage new to the game's memo):
    # read from its file, one change; the save copies what is as it was read
    # from the file just read (the reader's memo) and writes the changed scene
    # anew.
    for n in (10, 1000, 2000, 10000):
        paired_row("save file: first save of %s scenes (process CPU time)" % n, v, "BM_FirstSavePair/%d" % n, 1.5)
        paired_row("save file: first save of %s scenes, alone" % n, medians("first_save_alone_%d" % n),
                   "BM_FirstSavePair/%d" % n, 1.5)
    paired_row("save file: read a large game (process CPU time)", v, "BM_LoadPair", 3.5)
g = medians("guide")
if chosen("guide"):
    # Paired as the frame rows.
    paired_row("guide: load 40 chapters of 10 pages (process CPU time)", g, "BM_GuideLoadPair", 1.2)
    # The drawn frames paired too ("paired:1"); "paired:0" times a side alone.
    paired_row("guide: draw a page (process CPU time)", g, "BM_GuideDrawPageLibrary/paired:1", 1.1)
    # Text against plain Irrlicht drawing the same glyph quads of the same font
    # page with one material and one draw call (bench/RawText.h).
    paired_row("guide: draw a page, raw glyph batch (process CPU time)", g, "BM_GuideDrawPageRaw/paired:1", 1.2)
if chosen("scene_load"):
    row("scene load: deep chain, time per widget 1000 vs 250 levels",
        s["BM_SceneLoadDeep/1000"]["real_time"] / 1000, s["BM_SceneLoadDeep/250"]["real_time"] / 250, 1.5)
p = medians("particles")
if chosen("particles"):
    row("particles: draw 10 000 quads (process CPU time)", run(p, "BM_ParticlesDraw")["cpu_time"],
        run(p, "BM_ParticlesRawDraw")["cpu_time"], 1.3)
    row("particles: step and draw 10 000 (process CPU time)", run(p, "BM_ParticlesStepAndDraw")["cpu_time"],
        run(p, "BM_ParticlesRawDraw")["cpu_time"], 2.0)
t = medians("text_widgets")
if chosen("text_widgets"):
    # Paired as the guide's page ("paired:1").
    paired_row("text widget: redrawn in an unchanged box (process CPU time)", t, "BM_TextWidgetPrinter/paired:1", 1.1)
    paired_row("task list: a panel of 12 tasks (process CPU time)", t, "BM_TaskPanelPrinter/paired:1", 1.2)
    paired_row("text widget: raw glyph batch (process CPU time)", t, "BM_TextWidgetRaw/paired:1", 1.2)
    paired_row("task list: raw glyph batch (process CPU time)", t, "BM_TaskPanelRaw/paired:1", 1.2)

o = medians("video")
if chosen("video"):
    row("video: play the clip (decode and copy)", o["BM_PlayerDecodeAndCopy"]["real_time"],
        o["BM_RawDecodeAndConvert"]["real_time"], 1.2)
k = medians("flipbook")
if chosen("flipbook"):
    # The worst frame of a flip-book's first play over the worst of its second.
    paired_row("flip-book: worst frame of the first play vs a later one (process CPU time)", k,
               "BM_FlipBookFirstPlay", 1.5)
    # The same flip-book started after its scene's load (a click's script),
    # the frame that starts it counted.
    paired_row("flip-book started after the load: worst frame vs a later play (process CPU time)", k,
               "BM_FlipBookStartedLater", 1.5)
c = medians("script_calls")
if chosen("script_calls"):
    # Paired as the frame rows: a million calls through the module, then the
    # same through a bare binding, in turn.
    paired_row("script call: CWidget.SetX", c, "BM_SetXPair", 1.5)
    paired_row("script call: orv.IsQuestCompleted", c, "BM_IsQuestCompletedPair", 1.5)

# --- start-up and memory on the real binary ---------------------------------
# Every round starts the way a player's first start does: an empty per-user
# folder (no settings, no saved game, no shader cache) and no compiled
# scripts beside the game's. The game's round runs from its first frame on
# until it shows its first game scene (the logo leaves for the hall by
# itself), and its peak memory is taken there, settled; the floor programs'
# peaks are taken after the same settling time from their first frame.
work = os.path.join(out, "game")
game_dir = os.path.join(work, "run")
os.makedirs(game_dir)
shutil.copytree(os.path.join(root, "data"), os.path.join(game_dir, "data"))
shutil.copytree(os.path.join(root, "scripts"), os.path.join(game_dir, "scripts"))
env = dict(os.environ, HOME=work, XDG_DATA_HOME=os.path.join(work, "share"),
           XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_CACHE_HOME=os.path.join(work, "cache"))
applog = os.path.join(work, "share", "Brackwater", "QuillmoorGame", "AppLog.html")
close = os.path.join(root, "tests", "game", "close_window.py")
# The application log escapes its HTML; the scene change's done line, not
# its "... requested" one.
hall_line = re.compile(r"Change scene misc/2logo -(?:>|&gt;) kestra/hall(?! requested)")


def fresh():
    """Everything a start leaves behind goes (HOME is the work folder), but
    the kept cache folders of the starts with the shaders compiled before
    (each program its own, "warm-cache-...": the rasteriser's shaders, and
    the game's compiled scripts as a player's later start finds them)."""
    log_seen["size"] = -1
    for name in os.listdir(work):
        if name != "run" and not name.startswith("warm-cache-"):
            shutil.rmtree(os.path.join(work, name), ignore_errors=True)
    for folder, dirs, _ in os.walk(game_dir):
        if "__pycache__" in dirs:
            shutil.rmtree(os.path.join(folder, "__pycache__"), ignore_errors=True)


def status(pid, key):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1]) * 1024
    return 0


def breakdown(pid):
    groups = {}
    name = None
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            parts = line.split()
            if "-" in parts[0] and len(parts) >= 5 and not parts[0].endswith(":"):
                path = parts[5] if len(parts) > 5 else ""
                if path.startswith("/"):
                    name = os.path.basename(path).split(".so")[0]
                else:
                    name = path or "anonymous (malloc arenas, driver buffers)"
            elif parts[0] == "Rss:":
                groups[name] = groups.get(name, 0) + int(parts[1]) * 1024
    return groups


def cpu_seconds(pid):
    """CPU time of the whole process so far (all its threads). The process's
    own figure comes in clock ticks (10 ms, a tenth of a start-up); the
    threads' run time comes in nanoseconds but leaves out threads that have
    ended, which only the process's figure still counts: the larger of the
    two."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    ns = 0
    try:
        for task in os.listdir("/proc/%d/task" % pid):
            try:
                with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                    ns += int(f.read().split()[0])
            except (OSError, ValueError, IndexError):
                pass
    except OSError:
        pass
    return max(ticks, ns / 1e9)


def wait(cond, p, bound=120, pause=0.002):
    start = time.monotonic()
    while time.monotonic() - start < bound:
        if cond(p):
            return True
        if p.poll() is not None:
            return False
        time.sleep(pause)
    return False


def measure(argv, cwd, title, first_seen, reached=None, settle=2.0, warm_cache=None, logo_seen=None,
            shown_seen=None):
    """Seconds to the first frame, the CPU seconds spent up to it, the peak
    resident bytes once the run reached its scene and settled (None when it
    did not), the memory groups then, (with logo_seen) the seconds and CPU
    seconds to the first frame that drew the logo, and (with shown_seen) the
    same to the first frame in which the logo showed. With warm_cache the
    rasteriser's shader cache is that kept folder of the work folder."""
    fresh()
    run_env = env if warm_cache is None else dict(env, XDG_CACHE_HOME=os.path.join(work, warm_cache))
    start = time.monotonic()
    p = subprocess.Popen(argv, cwd=cwd, env=run_env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    elapsed = cpu = peak = logo_elapsed = logo_cpu = shown_elapsed = shown_cpu = None
    groups = {}
    # The floor's line comes down a pipe the moment it is written; the game's
    # is in its log file, looked at every fifth of a millisecond: right after
    # its first frame the game is drawing the next one on every core, and a
    # later look would count some of that.
    if wait(first_seen, p, pause=0.0002):
        elapsed = time.monotonic() - start
        try:
            cpu = cpu_seconds(p.pid)
        except OSError:
            pass
        if logo_seen is not None and wait(logo_seen, p, pause=0.0002):
            logo_elapsed = time.monotonic() - start
            try:
                logo_cpu = cpu_seconds(p.pid)
            except OSError:
                pass
        # (The floor's first frame draws its logo: shown_seen alone.)
        if shown_seen is not None and (logo_seen is None or logo_elapsed is not None) and \
                wait(shown_seen, p, pause=0.0002):
            shown_elapsed = time.monotonic() - start
            try:
                shown_cpu = cpu_seconds(p.pid)
            except OSError:
                pass
        if reached is None or wait(reached, p):
            time.sleep(settle)
            if p.poll() is None:
                peak = status(p.pid, "VmHWM")
                groups = breakdown(p.pid)
    subprocess.run(["/usr/bin/python3", close, "--title", title, "--wait", "20"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    try:
        p.wait(30)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
    return elapsed, cpu, peak, groups, logo_elapsed, logo_cpu, shown_elapsed, shown_cpu


def read_log():
    try:
        with open(applog, errors="replace") as f:
            return f.read()
    except OSError:
        return ""


log_seen = {"size": -1}  # of this round's log, when last read


def game_logged(line):
    def seen(p):
        # Read the log again only when it has grown.
        try:
            size = os.stat(applog).st_size
        except OSError:
            return False
        if size == log_seen["size"]:
            return False
        log_seen["size"] = size
        return line in read_log()
    return seen


game_first = game_logged("First frame drawn")
# The game marks the first frame that holds its first main scene, the logo.
game_logo = game_logged("First scene drawn: misc/2logo")
# That frame's fade covers the logo whole (the fade in starts from black);
# the game also marks the first frame in which the logo shows through it.
game_logo_shown = game_logged("First scene shown: misc/2logo")


def game_in_hall(p):
    return hall_line.search(read_log()) is not None


def minimal_first(p):
    line = p.stdout.readline()
    return "First frame drawn" in line


# The floor's first frame is covered whole by its fade, as the game's first
# frames are (their pixels left out); the next shows its pictures through a
# fade half way.
def minimal_shown(p):
    line = p.stdout.readline()
    return "First frame shown" in line


# The floor programs open a window of the game's size (its log says it).
size = "1366x768"
# Each program also starts with the shaders its earlier starts compiled (a
# fresh folder otherwise): the start-up without the rasteriser's shader
# compiler, whose cost grows with the kinds of drawing a first frame holds
# (blend modes, filters, texture formats), not with our code. The start right
# after a first start still compiles, and adds to the cache, some of its
# first frame's programs (the game's about 25 ms of CPU, the floor's a few):
# only the start after that finds them all. So each of these two programs
# keeps a cache folder of its own, filled by two unmeasured starts before
# the rounds, and every measured start with the shaders compiled before
# finds them all. The game keeps its compiled scripts in the same folder
# (never beside the scripts), so those starts find them too, as a player's
# later start does; the fresh starts compile them.
#
# The start-up rows are judged against the floor that draws the kinds of
# drawing the game's first frame holds, in the game's one alpha-tested
# material (--game-kinds: a picture whose sides are not powers of two, texel
# for pixel without filtering in a window of the game's size, scaled and
# filtered in another; such a picture stretched, filtered; the 32 x 32
# pointer and the fade's 256 x 1 ramp, powers of two, filtered as the first;
# no mip maps): on this rasteriser each kind is a program of its own to
# compile, which any program showing those pictures pays, and the floor
# compiles the game's first frame's programs, no more and no fewer. The floors drawing one unscaled
# picture (--textured, also the memory row's floor), that picture and a
# pointer (--pointer), and nothing (the window and Python alone) are lines
# under the table.
game, minimal, textured, pointer, kinds, game_warm, kinds_warm, logo = [], [], [], [], [], [], [], []
logo_picture = os.path.join(game_dir, "data", "locations", "MISC", "2LOGO", "tex", "logo.png")
quillmoor = [os.path.join(build, "game", "quillmoor")]


def floor(*options):
    return [os.path.join(build, "bench", "bench_minimal_start"), "--size", size] + list(options)


def game_fresh(results):
    results.append(measure(quillmoor, game_dir, "Quillmoor", game_first, game_in_hall, logo_seen=game_logo,
                           shown_seen=game_logo_shown))


def game_kept(results):
    results.append(measure(quillmoor, game_dir, "Quillmoor", game_first, settle=0, warm_cache="warm-cache-game"))


def kinds_kept(results):
    results.append(measure(floor("--game-kinds"), work, "Minimal", minimal_first, settle=0,
                           warm_cache="warm-cache-kinds"))


# The starts of a round, each one program's start (and where its figures go).
starts = [
    (game_fresh, game),
    (game_kept, game_warm),
    (lambda r: r.append(measure(floor(), work, "Minimal", minimal_first)), minimal),
    (lambda r: r.append(measure(floor("--textured"), work, "Minimal", minimal_first)), textured),
    (lambda r: r.append(measure(floor("--textured", "--pointer"), work, "Minimal", minimal_first, settle=0)),
     pointer),
    (lambda r: r.append(measure(floor("--game-kinds"), work, "Minimal", minimal_first, settle=0)), kinds),
    (lambda r: r.append(measure(floor("--game-kinds", "--logo", logo_picture), work, "Minimal", minimal_first,
                                settle=0, shown_seen=minimal_shown)), logo),
    (kinds_kept, kinds_warm),
]


def every_order(n):
    """A walk through the n starts in which every start follows every other
    one exactly once (an Euler circuit of the complete directed graph),
    beginning and ending with start 0: n * (n - 1) + 1 starts."""
    left = {a: [b for b in range(n) if b != a] for a in range(n)}
    stack, walk = [0], []
    while stack:
        if left[stack[-1]]:
            stack.append(left[stack[-1]].pop())
        else:
            walk.append(stack.pop())
    return walk[::-1]


# A start that follows a start of another program reads differently from one
# that follows its own kind, and the programs' caches and the rasteriser's
# threads differ in what they leave behind: so the starts turn fully, every
# start following every other one as often (three Euler circuits through
# the eight starts: each start measured 21 times, after each other start
# three times). The game's first start comes first (the floors' window
# takes its size from the game's log) and is not measured, nor are the
# starts that fill the kept shader caches; the circuits then begin with the
# game's start, unmeasured too, so that every measured start follows the
# start the circuit puts before it.
circuits = 3
if chosen("start-up"):
    game_fresh([])
    m = re.search(r"viewport size: (\d+); (\d+)", read_log())
    if m:
        size = "%sx%s" % m.groups()
    for _ in range(2):
        game_kept([])
        kinds_kept([])
    walk = every_order(len(starts))
    order = [0] + walk[1:] * circuits
    starts[0][0]([])
    for k in order[1:]:
        action, results = starts[k]
        action(results)
runs = len(game)


def med(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def ratios(a, b, k):
    return [x[k] / y[k] for x, y in zip(a, b) if x[k] and y[k]]


def ms(values, k):
    v = med([r[k] for r in values])
    return v * 1000 if v else float("nan")


def startup_row(figure, a, b, k, target, k_floor=None):
    """The median of the rounds' ratios of field k of a over field k_floor
    (default k) of b."""
    k_floor = k if k_floor is None else k_floor
    pairs = [x[k] / y[k_floor] for x, y in zip(a, b) if x[k] and y[k_floor]]
    text = figure % (ms(a, k), ms(b, k_floor))
    if pairs:
        r = statistics.median(pairs)
        rows.append((text, r, target, "ok" if r <= target else "OVER"))
    else:
        rows.append((text, float("nan"), target, "FAILED: no figure"))
    return pairs


if chosen("start-up"):
    # The floors' first frames are covered whole by the fade and drawn with
    # their pixels left out, as the game's are.
    cpu_pairs = startup_row("start-up, fresh user folder (process CPU, %.0f vs %.0f ms)", game, kinds, 1, 1.15)
    wall_pairs = startup_row("start-up, fresh user folder (wall time, %.0f vs %.0f ms)", game, kinds, 0, 1.15)
    warm_pairs = startup_row("start-up, shaders compiled before (process CPU, %.0f vs %.0f ms)", game_warm,
                             kinds_warm, 1, 1.20)
    # To the first frame that draws the logo, against the floor that draws
    # the same picture in its first frame (both under the fade whole): work
    # moved to a later frame of the game still counts.
    logo_pairs = startup_row("start-up to the logo's first frame (process CPU, %.0f vs %.0f ms)", game, logo, 5,
                             1.20, 1)
    # To the first frame in which the logo shows through the fade, against
    # the same floor's first frame that shows it (its second, under a fade
    # half way).
    shown_pairs = startup_row("start-up to the logo shown (process CPU, %.0f vs %.0f ms)", game, logo, 7,
                              1.20, 7)
    g_peak, t_peak = (med([r[2] for r in rs]) for rs in (game, textured))
    if g_peak and t_peak:
        row("peak memory in the first game scene (%.0f vs %.0f MiB)" % (g_peak / 2**20, t_peak / 2**20),
            g_peak, t_peak, 1.3)
    else:
        rows.append(("peak memory in the first game scene (not reached)", float("nan"), 1.3, "FAILED"))

print()
print("%-62s %8s %8s  %s" % ("figure (engine / raw)", "ratio", "target", ""))
for figure, ratio, target, verdict in rows:
    print("%-62s %7.2fx %7.2fx  %s" % (figure, ratio, target, verdict))

print()
print("load average (1, 5, 15 minutes): %s when the run began, %s at its end" %
      (os.environ.get("ORV_BENCH_LOAD_BEFORE", "?"), " ".join("%.2f" % x for x in os.getloadavg())))
if not chosen("start-up"):
    sys.exit(0)
print()
print("The start-up rows compare the game with the floor program drawing the kinds of drawing the game's first")
print("frame holds, in its material; the memory row with the floor drawing one picture; over a window of the game's")
print("size (%s);" % size.replace("x", " x "))
print("median of %d rounds' ratios, each start on a fresh per-user folder, the starts of the game and the floors in" % runs)
print("turned order: every start after every other one as often (%d times)." % circuits)


def reference(text, a, b, k):
    pairs = ratios(a, b, k)
    if pairs:
        print("for reference: %s: the game %.0f ms, that floor %.0f ms, %.2fx" %
              (text, ms(a, k), ms(b, k), statistics.median(pairs)))


reference("against the floor drawing one unscaled picture (--textured), fresh user folder, CPU", game, textured, 1)
reference("the same, wall time", game, textured, 0)
# The game's first frame also draws its pointer, a 32 x 32 picture: the
# rasteriser compiles programs of their own for a texture whose sides are
# powers of two.
reference("against the floor that also draws a 32 x 32 pointer picture (--pointer), fresh user folder, CPU",
          game, pointer, 1)
m_cpu, m_wall, m_peak = med([r[1] for r in minimal]), med([r[0] for r in minimal]), med([r[2] for r in minimal])
if m_cpu and m_peak:
    print("for reference: the floor program without a picture starts in %.0f ms CPU (%.0f ms wall) and peaks at "
          "%.0f MiB" % (m_cpu * 1000, m_wall * 1000, m_peak / 2**20))
g_cpu, k_cpu = med([x[1] for x in game]), med([x[1] for x in kinds])
g_warm_cpu, k_warm_cpu = med([x[1] for x in game_warm]), med([x[1] for x in kinds_warm])
if g_cpu and k_cpu and g_warm_cpu and k_warm_cpu:
    # What the rasteriser's shader compiler adds to each first start.
    print("for reference: the first start's shader compilation (fresh minus shaders compiled before, CPU): "
          "the game %.0f ms, the floor of the game's kinds %.0f ms; the rest of the start-up: the game %.0f ms, "
          "that floor %.0f ms" %
          ((g_cpu - g_warm_cpu) * 1000, (k_cpu - k_warm_cpu) * 1000, g_warm_cpu * 1000, k_warm_cpu * 1000))
if cpu_pairs and wall_pairs:
    print("for reference: start-up ratios of the rounds, CPU %s; wall %s; shaders compiled before, CPU %s; to the "
          "logo's first frame, CPU %s; to the logo's first frame that shows it, CPU %s" %
          (" ".join("%.2f" % r for r in cpu_pairs), " ".join("%.2f" % r for r in wall_pairs),
           " ".join("%.2f" % r for r in warm_pairs), " ".join("%.2f" % r for r in logo_pairs),
           " ".join("%.2f" % r for r in shown_pairs)))

last = next((r for r in reversed(game) if r[3]), None)
base = next((r for r in reversed(textured) if r[3]), None)
if last and base:
    g, m = last[3], base[3]
    print()
    print("resident memory by mapping (MiB): the game in its first game scene, the floor drawing one picture")
    for name in sorted(set(g) | set(m), key=lambda k: -(g.get(k, 0) - m.get(k, 0)))[:14]:
        print("  %-48s %8.1f %8.1f" % (name[:48], g.get(name, 0) / 2**20, m.get(name, 0) / 2**20))
    print("  %-48s %8.1f %8.1f" % ("total", sum(g.values()) / 2**20, sum(m.values()) / 2**20))
PY
