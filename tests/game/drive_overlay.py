#!/usr/bin/python3
"""Plays the sample game's interface overlay in a running game window and
reports what it saw: no task panel over the logo, the tutorial box shown
at the first visit of the hall
and closed by a click, the upper tooltip shown by the lamp's click, the
hall's task in the task panel, and the note's message box centred on the
screen and closed by its OK button, the hint button's text above the panel;
then the window is closed with a WM_DELETE_WINDOW message.

usage: drive_overlay.py --log AppLog.html --out DIR
Exit code 0 when every step was seen; otherwise the failed step's number,
with a line on standard error."""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drive_game import LAMP_CLICK, BACKGROUND_PIXEL  # noqa: E402
import game_support as gs  # noqa: E402
from game_support import (LOGO_PIXEL, click_logo, click_until, fail, find_game_window, hint_line,  # noqa: E402
                          log_has, near, pixel, region_pixels, run_closing, screen_pixel, shot, wait_for,
                          wait_for_pixel)

# The tutorial card, and a click that hits nothing in the hall.
TUTORIAL_CARD = gs.TUTORIAL_CARD
TUTORIAL_COLOUR = gs.TUTORIAL_COLOUR
NOWHERE = gs.NOWHERE
# UI/INV: the task panel's text.
TASK_TEXT = "20,8,280,44"
PANEL_COLOUR = (0xe8, 0xdc, 0xb8)
PANEL_PIXEL = (5, 90)  # the panel's parchment, below its first task
# The hall's note, and the note's box (500 x 300, centred 50 above the
# middle of 1366 x 768: 433,184 to 933,484) with its OK button.
NOTE_CLICK = (1280, 620)
BOX_COLOUR = (0xf0, 0xe6, 0xc8)
BOX_INSIDE = [(437, 400), (929, 400)]
BOX_OUTSIDE = [(429, 400), (937, 400)]
OK_CLICK = (683, 444)
# UI/INV: the hint button, beside the strategy button.
HINT_BUTTON = (118, 720)


def parse_args():
    ap = argparse.ArgumentParser()
    ap.add_argument("--log", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--timeout", type=float, default=90.0)
    return ap.parse_args()


def dark_count(data):
    sums = [data[i] + data[i + 1] + data[i + 2] for i in range(0, len(data), 4)]
    return sum(1 for v in sums if v < 200)


def bright_count(data):
    sums = [data[i] + data[i + 1] + data[i + 2] for i in range(0, len(data), 4)]
    return sum(1 for v in sums if v > 450)


def play(a, d, game):
    step = find_game_window(a, d, game)
    if step:
        return step
    # The middle of the upper tooltip's line.
    upper = hint_line(125)

    logo = os.path.join(a.out, "logo.png")
    if not wait_for(lambda: near(pixel(shot(logo), *LOGO_PIXEL), (0xe8, 0xd2, 0x7a), 24), a.timeout):
        return fail(2, "the logo did not show")
    # The task panel lists nothing over the logo: it is not shown.
    if near(pixel(logo, *PANEL_PIXEL), PANEL_COLOUR, 12) or log_has(a.log, "Task panel shown"):
        return fail(2, "the task panel shows over the logo")
    if not click_logo(a.log, lambda: log_has(a.log, "kestra/hall requested"), a.timeout):
        return fail(3, "the logo did not answer the click")

    # The tutorial box comes with the first visit of the hall.
    if not wait_for(lambda: log_has(a.log, "KESTRA_HALL: tutorial shown"), a.timeout):
        return fail(4, "the hall did not show its tutorial")
    ok, seen = wait_for_pixel(d, TUTORIAL_CARD, lambda p: near(p, TUTORIAL_COLOUR, 12), a.timeout)
    shot(os.path.join(a.out, "tutorial.png"))
    if not ok:
        return fail(4, "no tutorial card: %s" % (seen,))
    # The fade-in has ended when the hall's wall stands.
    if not wait_for(lambda: near(screen_pixel(d, *BACKGROUND_PIXEL), (0x5a, 0x3a, 0x22), 6), a.timeout):
        return fail(4, "the hall did not fade in")

    # The task panel shows the hall's task ("Light the candle").
    ok, seen = wait_for_pixel(d, PANEL_PIXEL, lambda p: near(p, PANEL_COLOUR, 12), a.timeout)
    if not ok:
        return fail(5, "no task panel: %s" % (seen,))
    if not wait_for(lambda: dark_count(region_pixels(d, TASK_TEXT)) >= 40, a.timeout):
        shot(os.path.join(a.out, "tasks.png"))
        return fail(5, "the task panel shows no task")

    # Any click closes the tutorial box.
    if not click_until([NOWHERE], lambda: not near(screen_pixel(d, *TUTORIAL_CARD), TUTORIAL_COLOUR, 12),
                       a.timeout):
        return fail(6, "the tutorial box did not close")

    # The lamp's click shows its tooltip above the floor.
    if bright_count(region_pixels(d, upper)) != 0:
        return fail(7, "the upper tooltip showed before the click")
    if not click_until([LAMP_CLICK], lambda: log_has(a.log, "lamp clicked 1"), a.timeout):
        return fail(7, "the lamp did not answer the click")
    if not wait_for(lambda: bright_count(region_pixels(d, upper)) >= 40, a.timeout):
        shot(os.path.join(a.out, "tooltip.png"))
        return fail(7, "no upper tooltip")
    shot(os.path.join(a.out, "tooltip.png"))

    # The note opens its message box, centred; OK closes it.
    if not click_until([NOTE_CLICK], lambda: log_has(a.log, "UI_MSGBOX: shown"), a.timeout):
        return fail(8, "the note did not open its box")
    box = os.path.join(a.out, "note.png")
    if not wait_for(lambda: all(near(screen_pixel(d, *p), BOX_COLOUR, 8) for p in BOX_INSIDE), a.timeout):
        shot(box)
        return fail(8, "the box is not where it belongs: %s" % ([screen_pixel(d, *p) for p in BOX_INSIDE],))
    shot(box)
    outside = [screen_pixel(d, *p) for p in BOX_OUTSIDE]
    if any(near(p, BOX_COLOUR, 8) for p in outside):
        return fail(8, "the box reaches beyond its place: %s" % (outside,))
    if not click_until([OK_CLICK], lambda: log_has(a.log, "UI_MSGBOX: closed"), a.timeout):
        return fail(9, "OK did not close the box")
    if not wait_for(lambda: not near(screen_pixel(d, *BOX_INSIDE[0]), BOX_COLOUR, 8), a.timeout):
        return fail(9, "the box stayed on the screen")

    # The hint button names what to do next above the panel (the lamp's
    # tooltip has faded by then).
    if not wait_for(lambda: bright_count(region_pixels(d, upper)) == 0, a.timeout):
        return fail(10, "the lamp's tooltip did not fade")
    if not click_until([HINT_BUTTON], lambda: log_has(a.log, "UI_INV: hint True"), a.timeout):
        return fail(10, "the hint button found no hint")
    if not wait_for(lambda: bright_count(region_pixels(d, upper)) >= 40, a.timeout):
        shot(os.path.join(a.out, "hint.png"))
        return fail(10, "the hint shows no text")
    shot(os.path.join(a.out, "hint.png"))
    return 0


def main():
    return run_closing(play, parse_args())

if __name__ == "__main__":
    sys.exit(main())
