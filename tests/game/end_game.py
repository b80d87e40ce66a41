#!/usr/bin/python3
"""Starts the game, waits until its log holds every --line text, then does
one thing that should end it: sends it signals (--signal TERM, INT or HUP;
given again, each after --signal-gap seconds unless the game has ended; with
--signal-after, each later one only once the log also holds that text; then,
with --stop-for, stops the game for that many seconds, which no bound
scales, and lets it go on; or, with --keep-stopped, waits until the game
has stopped itself, keeps it stopped that many seconds, lets it go on and
sends it --signal-on-continue if given; then, with --touch, makes that
file, which a test's script waits for), clicks the screen (--click X,Y,
given again for each further click: each sent once, in turn, when the game
takes input, a whole frame after the one before), or kills a process (--kill PID, the X
server under the game). Then waits for the game to end and writes how it
ended to --status: "exit N" or "signal N". With --processor-time, that wait
has no bound on the clock (the test's own timeout is that): the game is
killed only once it has had that many seconds of processor time since the
first signal. A game that hangs is ended by the grace, which is the game's
own time, however long a busy machine keeps it from a processor.

The game starts as it would from a terminal: the three close signals at
their default action, whatever this driver inherited (a shell's background
job ignores SIGINT).

usage: end_game.py --game BINARY --log AppLog.html --line TEXT... --status FILE
                   [--signal NAME... [--signal-gap 0.5] [--signal-after TEXT]
                    [--stop-for SECONDS | --keep-stopped SECONDS
                     [--signal-on-continue NAME]] [--touch FILE]
                    | --click X,Y... | --kill PID]
                   [--wait 120] [--processor-time SECONDS]
Without an action it waits for the game to end by itself.
Exit code 0 when the action was done and the game ended; 4 when a line did
not appear in time, 5 when the game did not end (it is killed then), 6 when
the game took no click (no window, or no input taken in time), 7 when the
game did not stop itself in time."""
import argparse
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import close_window  # noqa: E402
import game_support as gs  # noqa: E402
from game_support import log_has  # noqa: E402


def click_in_turn(a, game):
    """The clicks of --click, each once, in turn, when the game takes input;
    0, or 6 when the game took none. Each waits for a whole frame after the
    one before (see game_support.wait_input), so a card the first one
    closes is gone for the next."""
    from Xlib import display
    d = display.Display()
    delete_atom = d.intern_atom("WM_DELETE_WINDOW")
    protocols_atom = d.intern_atom("WM_PROTOCOLS")
    found = gs.wait_for_found(lambda: close_window.find_window(d, "Quillmoor", delete_atom, protocols_atom), a.wait)
    if found is None:
        print("end_game: no game window", file=sys.stderr)
        return 6
    gs.use_game_window(d, found)
    for spec in a.click:
        if game.poll() is not None:
            break
        x, y = (int(v) for v in spec.split(","))
        if not gs.click_when_ready((x, y), a.wait):
            print("end_game: the game took no click at %s" % spec, file=sys.stderr)
            return 6
    return 0


def pending(pid, signals):
    """Whether one of the signals waits to be taken by the process."""
    mask = 0
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("ShdPnd:"):
                    mask |= int(line.split()[1], 16)
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/status" % (pid, task)) as f:
                for line in f:
                    if line.startswith("SigPnd:"):
                        mask |= int(line.split()[1], 16)
    except (OSError, ValueError):
        return False
    return any(mask & (1 << (s - 1)) for s in signals)


def stopped(pid):
    """Whether the process is stopped (state T: SIGSTOP, its own or
    another's)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "T"
    except (OSError, IndexError):
        return False


def processor_time(pid):
    """The processor time the process has had, all its threads together
    (seconds), or None when it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except (OSError, IndexError, ValueError):
        return None


def ends_within_processor_time(game, since, seconds):
    """Waits for the game to end, whatever the clock says; False (the game
    still runs) once it has had seconds (times the time scale) of processor
    time after since."""
    bound = seconds * close_window.TIME_SCALE
    used = 0.0
    while game.poll() is None:
        now = processor_time(game.pid)
        if now is not None:
            used = now - since
            if used > bound:
                print("end_game: the game still runs after %.1f s of processor time" % used, file=sys.stderr)
                return False
        time.sleep(0.05)
    print("end_game: the game ended within %.1f s of processor time" % used, file=sys.stderr)
    return True


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--log", required=True)
    ap.add_argument("--line", action="append", default=[])
    ap.add_argument("--status", required=True)
    ap.add_argument("--signal", action="append", default=[])
    ap.add_argument("--signal-gap", type=float, default=0.5)
    ap.add_argument("--signal-after")
    ap.add_argument("--stop-for", type=float)
    ap.add_argument("--keep-stopped", type=float)
    ap.add_argument("--signal-on-continue")
    ap.add_argument("--touch")
    ap.add_argument("--click", action="append", default=[])
    ap.add_argument("--kill", type=int)
    ap.add_argument("--wait", type=float, default=120.0)
    ap.add_argument("--processor-time", type=float)
    a = ap.parse_args()
    for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(s, signal.SIG_DFL)
    game = subprocess.Popen([a.game])
    code = 0
    try:
        if not close_window.wait_until(lambda: all(log_has(a.log, t) for t in a.line), a.wait, 0.05):
            print("end_game: the log lacks one of %r" % a.line, file=sys.stderr)
            code = 4
        elif a.signal:
            since = processor_time(game.pid) or 0.0
            for i, name in enumerate(a.signal):
                if i and a.signal_after:
                    if not close_window.wait_until(
                            lambda: game.poll() is not None or log_has(a.log, a.signal_after), a.wait, 0.01):
                        print("end_game: the log lacks %r" % a.signal_after, file=sys.stderr)
                        code = 4
                        break
                    if game.poll() is not None:
                        break
                if i and a.signal_gap > 0 and close_window.wait_until(lambda: game.poll() is not None,
                                                                      a.signal_gap, 0.01):
                    break
                game.send_signal(getattr(signal, "SIG" + name))
            if a.stop_for and game.poll() is None:
                # A machine so busy that the game gets no time at all, once
                # the game has taken the signals (a stopped process takes
                # none until it goes on).
                sent = [getattr(signal, "SIG" + name) for name in a.signal]
                close_window.wait_until(lambda: game.poll() is not None or not pending(game.pid, sent),
                                        a.wait, 0.01)
                game.send_signal(signal.SIGSTOP)
                time.sleep(a.stop_for)
                game.send_signal(signal.SIGCONT)
            if a.keep_stopped and game.poll() is None:
                # The game stops itself where a test's script means it to
                # (os.kill with SIGSTOP); held there as a debugger or a
                # person's Ctrl-Z would, then let go on.
                close_window.wait_until(lambda: game.poll() is not None or stopped(game.pid), a.wait, 0.01)
                if game.poll() is not None or not stopped(game.pid):
                    print("end_game: the game did not stop itself", file=sys.stderr)
                    code = 7
                else:
                    time.sleep(a.keep_stopped)
                    game.send_signal(signal.SIGCONT)
                    if a.signal_on_continue:
                        game.send_signal(getattr(signal, "SIG" + a.signal_on_continue))
            if a.touch:
                open(a.touch, "w").close()
        elif a.click:
            code = click_in_turn(a, game)
        elif a.kill:
            os.kill(a.kill, signal.SIGKILL)
        if code == 0 and a.signal and a.processor_time is not None:
            if not ends_within_processor_time(game, since, a.processor_time):
                code = 5
        elif not close_window.wait_until(lambda: game.poll() is not None, a.wait, 0.05):
            print("end_game: the game still runs", file=sys.stderr)
            code = code or 5
    finally:
        if game.poll() is None:
            game.kill()
        game.wait()
    with open(a.status, "w") as f:
        rc = game.returncode
        f.write("signal %d\n" % -rc if rc < 0 else "exit %d\n" % rc)
    return code


if __name__ == "__main__":
    sys.exit(main())
