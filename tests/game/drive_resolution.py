#!/usr/bin/python3
"""Watches the refused switch to window mode in a running game window.

The game runs on a screen too small for its window (1366x768), in full
screen; the test's fixture in the hall asks for window mode once the hall
is up. The switch is refused, and a message box (UI/MSGBOX) over the hall
says why: its cream box shows with dark text above its OK button; OK closes
it.

usage: drive_resolution.py --log AppLog.html --out DIR
Exit code 0 when every step was seen; otherwise the failed step's number,
with a line on standard error."""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from game_support import (click_logo, click_until, column, fail, find_game_window, log_has,  # noqa: E402
                          near, ok_button, region_pixels, run_closing, scene_changed, shot, wait_for)

# The message box: 500 wide, centred (x 433 to 933), as high as its text;
# its text (dark brown) from 20 inside its left edge, above the OK button.
BOX_LEFT = 437
BOX_COLOUR = (0xf0, 0xe6, 0xc8)
TEXT_X = (453, 913)


def box_text_ink(d):
    """The dark pixels of the box's text (its first two lines, from 40 below
    the box's top), or None while no box with an OK button shows."""
    ok = ok_button(d)
    if ok is None:
        return None
    rows = [y for y, p in enumerate(column(d, BOX_LEFT, 0, ok[1])) if near(p, BOX_COLOUR, 8)]
    if len(rows) < 100:
        return None
    top = rows[0]
    data = region_pixels(d, "%d,%d,%d,%d" % (TEXT_X[0], top + 35, TEXT_X[1], top + 125))
    return sum(1 for i in range(0, len(data), 4) if data[i] + data[i + 1] + data[i + 2] < 300)


def parse_args():
    ap = argparse.ArgumentParser()
    ap.add_argument("--log", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--timeout", type=float, default=90.0)
    return ap.parse_args()


def play(a, d, game):
    step = find_game_window(a, d, game)
    if step:
        return step
    # The logo waits for its click; then the hall.
    if not click_logo(a.log, lambda: scene_changed(a.log, "misc/2logo", "kestra/hall"), a.timeout):
        return fail(2, "the logo did not lead to the hall")
    if not wait_for(lambda: log_has(a.log, "FIXTURE: switching to window mode"), a.timeout):
        return fail(3, "the fixture did not ask for window mode")
    if not wait_for(lambda: log_has(a.log, "UI_MSGBOX: shown"), a.timeout):
        shot(os.path.join(a.out, "refused.png"))
        return fail(4, "no message box told why the window was refused")
    seen = [None]

    def text_shows():
        seen[0] = box_text_ink(d)
        return seen[0] is not None and seen[0] >= 100
    shows = wait_for(text_shows, a.timeout)
    shot(os.path.join(a.out, "refused.png"))
    if not shows:
        return fail(5, "the box with its text does not show (dark text pixels: %s)" % (seen[0],))
    if not click_until([ok_button(d)], lambda: log_has(a.log, "UI_MSGBOX: closed"), a.timeout):
        return fail(6, "OK did not close the box")
    return 0


def main():
    return run_closing(play, parse_args())


if __name__ == "__main__":
    sys.exit(main())
