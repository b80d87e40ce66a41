#!/usr/bin/python3
"""Kills the game with SIGKILL while its hall saves in a loop, many times
over, and checks after each kill that the save file is whole.

The run folder must hold a copy of the sample game whose hall script saves
in a loop (it logs "SAVE LOOP START n" with the counter it found, then
"SAVE LOOP n" after each save). Each round starts the game, waits until the
loop has saved a seeded random number of times, waits a seeded random few
milliseconds more, kills the game, and checks with the python3 checker that
the save file's digest matches its content. The next round must start from
the saved counter without "corrupted" or "Can't read" in its log.

usage: kill_saves.py --game BINARY --run DIR --log AppLog.html --save Player.prog
                     [--rounds 6] [--seed 1] [--timeout 90]
Exit code 0 when every round held; otherwise 1, with a line on standard error."""
import argparse
import os
import random
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import close_window  # noqa: E402
import drive_saves  # noqa: E402


def log_text(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def saves_logged(path):
    return [int(n) for n in re.findall(r"SAVE LOOP (\d+)", log_text(path))]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--run", required=True)
    ap.add_argument("--log", required=True)
    ap.add_argument("--save", required=True)
    ap.add_argument("--rounds", type=int, default=6)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--timeout", type=float, default=90.0)
    a = ap.parse_args()
    rng = random.Random(a.seed)
    last = -1
    for round_no in range(a.rounds):
        # Each round reads only its own log.
        if os.path.exists(a.log):
            os.remove(a.log)
        game = subprocess.Popen([a.game], cwd=a.run)
        try:
            start = []

            def started():
                m = re.search(r"SAVE LOOP START (\d+)", log_text(a.log))
                if m:
                    start[:] = [int(m.group(1))]
                return bool(m)
            if not close_window.wait_until(started, a.timeout, 0.05):
                print("round %d: the save loop did not start" % round_no, file=sys.stderr)
                return 1
            text = log_text(a.log)
            if round_no > 0:
                for bad in ("corrupted", "Can't read", "Can&#39;t read"):
                    if bad in text:
                        print("round %d: %r in the log after a kill" % (round_no, bad), file=sys.stderr)
                        return 1
                # The saved counter came back (a save may have been cut off
                # by the kill, never one that the file then lacks).
                if start[0] < last:
                    print("round %d: started at %d, the last save seen was %d" % (round_no, start[0], last),
                          file=sys.stderr)
                    return 1
            want = start[0] + rng.randint(2, 12)
            if not close_window.wait_until(lambda: any(n >= want for n in saves_logged(a.log)), a.timeout, 0.01):
                print("round %d: the loop did not reach %d" % (round_no, want), file=sys.stderr)
                return 1
            # A random moment, between two saves or inside one.
            time.sleep(rng.uniform(0.0, 0.03))
            last = max(saves_logged(a.log))
        finally:
            game.send_signal(signal.SIGKILL)
            game.wait()
        if not drive_saves.save_file_verifies(a.save):
            print("round %d: the save file does not verify" % round_no, file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
