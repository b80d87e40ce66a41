#!/bin/sh
# Runs every benchmark and prints one table of ratios, each the engine's
# figure over the raw libraries doing the same work (median of several runs):
#   - bench_archive, bench_frame, bench_scene_load, bench_save, bench_particles, bench_guide,
#     bench_text_widgets
#     (Google Benchmark, bench/);
#   - start-up to the first drawn frame and peak memory of the real game on
#     the sample data, against bench_minimal_start (an Irrlicht OpenGL window
#     and a started Python, nothing else), with a breakdown of the game's
#     memory at its peak.
#
# usage: sh tools/bench.sh [build-folder]      (default: build)
# Needs an X display; without DISPLAY it runs itself under xvfb-run.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
if [ -z "$DISPLAY" ]; then
    exec xvfb-run -a -s "-screen 0 1600x900x24" sh "$0" "$build"
fi
cmake --build "$build" --target bench_archive bench_frame bench_scene_load bench_save bench_particles bench_guide bench_text_widgets bench_minimal_start quillmoor >&2
out=$(mktemp -d /tmp/orv-bench-XXXXXX)
trap 'rm -rf "$out"' EXIT
for name in archive frame scene_load save particles guide text_widgets; do
    echo "running bench_$name ..." >&2
    # The frame and text figures are small differences between two short runs: more of them.
    reps=5
    [ "$name" = frame ] || [ "$name" = text_widgets ] || [ "$name" = particles ] || [ "$name" = scene_load ] &&
        reps=11
    ORV_SOURCE_DIR="$root" "$build/bench/bench_$name" --benchmark_repetitions=$reps \
        --benchmark_enable_random_interleaving=true \
        --benchmark_report_aggregates_only=true --benchmark_out="$out/$name.json" \
        --benchmark_out_format=json >&2
done
echo "timing start-up and memory ..." >&2
exec /usr/bin/python3 - "$root" "$build" "$out" <<'PY'
import json, os, shutil, statistics, subprocess, sys, time

root, build, out = sys.argv[1:4]
# Start-up swings with the machine's load (the game's start-up needs about
# twice the minimal program's CPU: shaders compiled for its first drawing,
# pictures decoded, scripts run), so more rounds, each game run beside a
# minimal run, and the median of the rounds' ratios.
runs = 9


def medians(name):
    with open(os.path.join(out, name + ".json")) as f:
        data = json.load(f)
    m = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") == "median":
            m[b["run_name"]] = b
    return m


rows = []


def row(figure, engine, raw, target):
    ratio = engine / raw if raw else float("nan")
    rows.append((figure, ratio, target, "ok" if ratio <= target else "OVER"))


a = medians("archive")
row("archive: read every entry", a["BM_ArchiveReadAll"]["real_time"], a["BM_LzmaDirectReadAll"]["real_time"], 1.10)
f = medians("frame")


def run(m, name):
    # Google Benchmark adds the time kinds to the name ("/process_time/real_time").
    return next(b for k, b in m.items() if k == name or k.startswith(name + "/"))


# CPU time of the whole process (rasteriser threads included): on a busy
# machine the wall time of a frame is mostly waiting for a core.
for n in (50, 300, 1000, 5000):
    row("frame: %d widgets (process CPU time)" % n, run(f, "BM_FrameEngine/%d" % n)["cpu_time"],
        run(f, "BM_FrameLibrary/%d" % n)["cpu_time"], 1.10)
s = medians("scene_load")
for n in (50, 200, 1000):
    row("scene load: %d widgets (process CPU time)" % n, run(s, "BM_SceneLoadEngine/%d" % n)["cpu_time"],
        run(s, "BM_SceneLoadLibrary/%d" % n)["cpu_time"], 1.5)
v = medians("save")
row("save file: write a large game", v["BM_WriteSnapshot"]["real_time"], v["BM_RawHashAndWrite"]["real_time"], 1.5)
row("save file: read a large game", v["BM_LoadSnapshot"]["real_time"], v["BM_RawReadAndHash"]["real_time"], 3.5)
g = medians("guide")
row("guide: load 40 chapters of 10 pages", g["BM_GuideLoad"]["real_time"], g["BM_GuideLoadLibrary"]["real_time"], 1.2)
row("guide: draw a page", g["BM_GuideDrawPage"]["real_time"], g["BM_GuideDrawPageLibrary"]["real_time"], 1.1)
row("scene load: deep chain, time per widget 1000 vs 250 levels",
    s["BM_SceneLoadDeep/1000"]["real_time"] / 1000, s["BM_SceneLoadDeep/250"]["real_time"] / 250, 1.5)
p = medians("particles")
row("particles: draw 10 000 quads (process CPU time)", run(p, "BM_ParticlesDraw")["cpu_time"],
    run(p, "BM_ParticlesRawDraw")["cpu_time"], 1.3)
row("particles: step and draw 10 000 (process CPU time)", run(p, "BM_ParticlesStepAndDraw")["cpu_time"],
    run(p, "BM_ParticlesRawDraw")["cpu_time"], 2.0)
t = medians("text_widgets")
row("text widget: redrawn in an unchanged box (process CPU time)", run(t, "BM_TextWidgetDraw")["cpu_time"],
    run(t, "BM_TextWidgetPrinter")["cpu_time"], 1.1)
row("task list: a panel of 12 tasks (process CPU time)", run(t, "BM_TaskPanelDraw")["cpu_time"],
    run(t, "BM_TaskPanelPrinter")["cpu_time"], 1.2)

# --- start-up and memory on the real binary ---------------------------------
work = os.path.join(out, "game")
run = os.path.join(work, "run")
os.makedirs(run)
shutil.copytree(os.path.join(root, "data"), os.path.join(run, "data"))
shutil.copytree(os.path.join(root, "scripts"), os.path.join(run, "scripts"))
env = dict(os.environ, HOME=work, XDG_DATA_HOME=os.path.join(work, "share"),
           XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_CACHE_HOME=os.path.join(work, "cache"))
applog = os.path.join(work, "share", "Brackwater", "QuillmoorGame", "AppLog.html")
close = os.path.join(root, "tests", "game", "close_window.py")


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
    """User and system time of the whole process so far (all its threads)."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def measure(argv, cwd, title, first_seen, settle=2.0):
    """Seconds to the first frame, peak resident bytes, the memory groups and
    the CPU seconds spent up to the first frame."""
    start = time.monotonic()
    p = subprocess.Popen(argv, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    elapsed = cpu = None
    while time.monotonic() - start < 120:
        if first_seen(p):
            elapsed = time.monotonic() - start
            try:
                cpu = cpu_seconds(p.pid)
            except OSError:
                pass
            break
        if p.poll() is not None:
            break
        time.sleep(0.002)
    time.sleep(settle)
    peak = status(p.pid, "VmHWM") if p.poll() is None else 0
    groups = breakdown(p.pid) if p.poll() is None else {}
    subprocess.run(["/usr/bin/python3", close, "--title", title, "--wait", "20"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    try:
        p.wait(30)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
    return elapsed, peak, groups, cpu


def game_first(p):
    try:
        with open(applog, errors="replace") as f:
            return "First frame drawn" in f.read()
    except OSError:
        return False


def minimal_first(p):
    line = p.stdout.readline()
    return "First frame drawn" in line


game, minimal, textured = [], [], []
for i in range(runs):
    if os.path.exists(applog):
        os.remove(applog)
    game.append(measure([os.path.join(build, "game", "quillmoor")], run, "Quillmoor", game_first))
    minimal.append(measure([os.path.join(build, "bench", "bench_minimal_start")], work, "Minimal", minimal_first))
    textured.append(measure([os.path.join(build, "bench", "bench_minimal_start"), "--textured"], work, "Minimal",
                            minimal_first))

gt = [g[0] for g in game if g[0]]
mt = [m[0] for m in minimal if m[0]]
gm = [g[1] for g in game if g[1]]
mm = [m[1] for m in minimal if m[1]]
pairs = [g[0] / m[0] for g, m in zip(game, minimal) if g[0] and m[0]]
if pairs:
    rows.append(("start-up to the first frame (%.0f vs %.0f ms)" % (statistics.median(gt) * 1000,
                                                                     statistics.median(mt) * 1000),
                 statistics.median(pairs), 1.5, "ok" if statistics.median(pairs) <= 1.5 else "OVER"))
if gm and mm:
    row("peak memory (%.0f vs %.0f MiB)" % (statistics.median(gm) / 2**20, statistics.median(mm) / 2**20),
        statistics.median(gm), statistics.median(mm), 1.3)

print()
print("%-62s %8s %8s  %s" % ("figure (engine / raw)", "ratio", "target", ""))
for figure, ratio, target, verdict in rows:
    print("%-62s %7.2fx %7.2fx  %s" % (figure, ratio, target, verdict))

# For reference, no target: the minimal program drawing one texture per frame
# pays the rasteriser's shader compiler (code paged in, compiled shaders),
# which any program drawing a picture pays.
tm = [t[1] for t in textured if t[1]]
if gm and mm and tm:
    print()
    print("for reference: the minimal program drawing one texture peaks at %.0f MiB (%.0f without); "
          "the game is %.2fx that" % (statistics.median(tm) / 2**20, statistics.median(mm) / 2**20,
                                      statistics.median(gm) / statistics.median(tm)))
gc, mc, tc = ([r[3] for r in runs_ if r[3] is not None] for runs_ in (game, minimal, textured))
if gc and mc and tc:
    print("for reference: CPU time of the process up to the first frame, median of %d: game %.0f ms, minimal "
          "%.0f ms, minimal drawing one texture %.0f ms; start-up ratios of the rounds %s" %
          (runs, statistics.median(gc) * 1000, statistics.median(mc) * 1000, statistics.median(tc) * 1000,
           " ".join("%.2f" % r for r in pairs)))

if game and game[-1][2] and minimal[-1][2]:
    g, m = game[-1][2], minimal[-1][2]
    print()
    print("resident memory at the game's peak, by mapping (MiB): game, minimal program")
    for name in sorted(set(g) | set(m), key=lambda k: -(g.get(k, 0) - m.get(k, 0)))[:14]:
        print("  %-48s %8.1f %8.1f" % (name[:48], g.get(name, 0) / 2**20, m.get(name, 0) / 2**20))
    print("  %-48s %8.1f %8.1f" % ("total", sum(g.values()) / 2**20, sum(m.values()) / 2**20))
PY
