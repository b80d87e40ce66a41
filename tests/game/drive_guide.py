#!/usr/bin/python3
"""Reads the sample game's strategy guide in a running game window, the way
a player would, and reports what it saw.

From the hall, the interface's guide button opens the guide: the contents
show without a page counter; the pointer on a link redraws it blue; the link
opens chapter 1, whose counter changes with "page_forward"; a thumbnail click
shows the large picture and the next click closes it; the lockbox chapter's
link asks for the gate's message box while the gate scene was never visited;
"btg_roll" returns to the hall. After a visit to the gate scene (a widget of
the test's copy of the hall leads there, and a click leads back) the same
link opens the lockbox chapter. On the last page of chapter 1 "reference"
starts the stand-in xdg-open, which must record exactly the one address;
"btg_roll" returns to the hall and the window is closed.

usage: drive_guide.py --log AppLog.html --out DIR --record FILE
Exit code 0 when every step was seen; otherwise the failed step's number,
with a line on standard error."""
import argparse
import os
import re
import subprocess
import sys
import time

from Xlib import X, display

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import close_window  # noqa: E402
from drive_game import (run_closing, LOGO_CLICK, click, click_until, fail, log_has, near, screen_pixel,  # noqa: E402
                        shot, wait_for)

GUIDE_BUTTON = (1210, 720)     # the interface's guide button
GATE_DOOR = (1320, 40)         # the test copy's widget leading to the gate scene
GATE_BACK = (683, 300)         # the gate scene: a click anywhere leads back
TITLE_PIXEL = (390, 22)        # the contents' title banner
TITLE_COLOUR = (0x8a, 0x20, 0x20)
COUNTER = (330, 588, 480, 626)  # the page counter's region
LINK_ROW = 42                  # the contents' paragraphs: 32 high, 10 apart, from y 100
PAGE_FORWARD = (590, 621)
TOC_ROLL = (1060, 535)
BTG_ROLL = (1260, 621)
REFERENCE = (1060, 385)
REFERENCE_COLOUR = (0xd0, 0x70, 0x20)
THUMBNAIL = (880, 105)         # the first thumbnail's middle; the others 134 below
LARGE_PIXEL = (1160, 250)
PICTURE_COLOURS = [(0xc0, 0x30, 0x30), (0x30, 0xa0, 0x40), (0x30, 0x50, 0xc0)]
ADDRESS = "https://example.org/quillmoor"
GATE_TEXT = "08dc382b-43fa-41b9-8775-f9e3ed2effab MESSAGE"


def region(d, box):
    x0, y0, x1, y1 = box
    return d.screen().root.get_image(x0, y0, x1 - x0, y1 - y0, X.ZPixmap, 0xffffffff).data


def dark_count(data):
    return sum(1 for i in range(0, len(data), 4) if data[i] + data[i + 1] + data[i + 2] < 200)


def blue_count(data):
    # The bytes come as blue, green, red.
    return sum(1 for i in range(0, len(data), 4) if data[i] > 150 and data[i + 1] < 110 and data[i + 2] < 110)


def log_count(log, pattern):
    try:
        with open(log, encoding="utf-8", errors="replace") as f:
            return len(re.findall(pattern, f.read()))
    except OSError:
        return 0


def changes(log, old, new):
    return log_count(log, "Change scene %s -(?:>|&gt;) %s(?! requested)" % (re.escape(old), re.escape(new)))


def link_point(n):
    """The middle of the contents' paragraph n (0: the heading)."""
    return (150, 100 + LINK_ROW * n + 16)


def parse_args():
    ap = argparse.ArgumentParser()
    ap.add_argument("--log", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--record", required=True)
    ap.add_argument("--timeout", type=float, default=90.0)
    return ap.parse_args()


def play(a, d, game):
    delete_atom = d.intern_atom("WM_DELETE_WINDOW")
    protocols_atom = d.intern_atom("WM_PROTOCOLS")
    if not wait_for(lambda: close_window.find_window(d, "Quillmoor", delete_atom, protocols_atom) is not None,
                    a.timeout):
        return fail(1, "no game window")
    game["window"] = (close_window.find_window(d, "Quillmoor", delete_atom, protocols_atom),
                      delete_atom, protocols_atom)

    def pointer(xy):
        subprocess.run(["xdotool", "mousemove", str(xy[0]), str(xy[1])], check=True)

    def title_shows():
        return near(screen_pixel(d, *TITLE_PIXEL), TITLE_COLOUR, 12)

    def guide_opened(times):
        return lambda: changes(a.log, "kestra/hall", "misc/strategyguide") >= times

    def hall_back(times):
        return lambda: changes(a.log, "misc/strategyguide", "kestra/hall") >= times

    # The logo waits for its click; then the hall.
    if not click_until([LOGO_CLICK], lambda: changes(a.log, "misc/2logo", "kestra/hall") >= 1, a.timeout):
        return fail(2, "the logo did not lead to the hall")
    if not wait_for(lambda: log_has(a.log, "KESTRA_HALL: SCENE_SETUP"), a.timeout):
        return fail(2, "the hall did not set up")

    # The guide from the interface: the contents without a counter.
    if not click_until([GUIDE_BUTTON], guide_opened(1), a.timeout):
        return fail(3, "the guide button did not open the guide")
    if not wait_for(title_shows, a.timeout):
        shot(os.path.join(a.out, "contents.png"))
        return fail(3, "the contents did not show: %s" % (screen_pixel(d, *TITLE_PIXEL),))
    shot(os.path.join(a.out, "contents.png"))
    if dark_count(region(d, COUNTER)) != 0:
        return fail(3, "a page counter shows on the contents")

    # The pointer on the first link redraws it blue.
    row = (95, 138, 500, 180)
    pointer(link_point(1))
    if not wait_for(lambda: blue_count(region(d, row)) > 30, a.timeout):
        shot(os.path.join(a.out, "link.png"))
        return fail(4, "the link under the pointer is not blue")
    pointer((700, 640))
    if not wait_for(lambda: blue_count(region(d, row)) == 0, a.timeout):
        return fail(4, "the link stays blue without the pointer")

    # Chapter 1: its counter, which changes with "page_forward".
    pointer(link_point(1))
    wait_for(lambda: blue_count(region(d, row)) > 30, a.timeout)
    if not click_until([link_point(1)], lambda: not title_shows() and dark_count(region(d, COUNTER)) > 30,
                       a.timeout):
        shot(os.path.join(a.out, "chapter1.png"))
        return fail(5, "chapter 1 did not open with its counter")
    time.sleep(0.2)
    first = region(d, COUNTER)
    shot(os.path.join(a.out, "chapter1.png"))
    if not click_until([PAGE_FORWARD], lambda: region(d, COUNTER) != first and dark_count(region(d, COUNTER)) > 30,
                       a.timeout):
        return fail(5, "the counter did not change with page_forward")

    # Three thumbnails; the second one shown large, then closed by a click.
    for k, colour in enumerate(PICTURE_COLOURS):
        xy = (THUMBNAIL[0], THUMBNAIL[1] + 134 * k)
        if not wait_for(lambda: near(screen_pixel(d, *xy), colour, 12), a.timeout):
            shot(os.path.join(a.out, "thumbnails.png"))
            return fail(6, "thumbnail %d is not there: %s" % (k, screen_pixel(d, *xy)))
    second = (THUMBNAIL[0], THUMBNAIL[1] + 134)
    if not click_until([second], lambda: near(screen_pixel(d, *LARGE_PIXEL), PICTURE_COLOURS[1], 12), a.timeout):
        shot(os.path.join(a.out, "large.png"))
        return fail(6, "the thumbnail click did not show the large picture")
    shot(os.path.join(a.out, "large.png"))
    if not click_until([(700, 640)], lambda: not near(screen_pixel(d, *LARGE_PIXEL), PICTURE_COLOURS[1], 12),
                       a.timeout):
        return fail(6, "the next click did not close the large picture")

    # Back to the contents; the lockbox chapter is shut.
    if not click_until([TOC_ROLL], title_shows, a.timeout):
        return fail(7, "toc_roll did not return to the contents")
    pointer(link_point(8))
    wait_for(lambda: blue_count(region(d, (95, 432, 500, 474))) > 30, a.timeout)
    if not click_until([link_point(8)], lambda: log_has(a.log, GATE_TEXT), a.timeout):
        shot(os.path.join(a.out, "gate.png"))
        return fail(7, "the lockbox link did not ask for the gate's message box")
    if not title_shows():
        return fail(7, "the lockbox chapter opened before its scene was visited")

    # Back to the game.
    if not click_until([BTG_ROLL], hall_back(1), a.timeout):
        return fail(8, "btg_roll did not return to the hall")

    # A visit to the gate scene, and back.
    if not click_until([GATE_DOOR], lambda: log_has(a.log, "TEST_GATE: SCENE_SETUP"), a.timeout):
        return fail(9, "the gate scene did not open")
    if not click_until([GATE_BACK], lambda: changes(a.log, "test/gate", "kestra/hall") >= 1, a.timeout):
        return fail(9, "the gate scene did not lead back")

    # The guide again, still at its contents: the lockbox chapter opens now.
    if not click_until([GUIDE_BUTTON], guide_opened(2), a.timeout):
        return fail(10, "the guide button did not open the guide again")
    if not wait_for(title_shows, a.timeout):
        return fail(10, "the guide did not open at its contents")
    pointer(link_point(8))
    wait_for(lambda: blue_count(region(d, (95, 432, 500, 474))) > 30, a.timeout)
    if not click_until([link_point(8)], lambda: not title_shows(), a.timeout):
        shot(os.path.join(a.out, "lockbox.png"))
        return fail(10, "the lockbox chapter did not open after the visit")
    if log_count(a.log, GATE_TEXT) != 1:
        return fail(10, "the gate was asked for again")
    shot(os.path.join(a.out, "lockbox.png"))

    # Chapter 1's last page: the reference opens the one address.
    if not click_until([TOC_ROLL], title_shows, a.timeout):
        return fail(11, "toc_roll did not return to the contents")
    pointer(link_point(1))
    wait_for(lambda: blue_count(region(d, row)) > 30, a.timeout)
    if not click_until([link_point(1)], lambda: not title_shows(), a.timeout):
        return fail(11, "chapter 1 did not open again")
    for page in (1, 2):
        before = region(d, COUNTER)
        if not click_until([PAGE_FORWARD], lambda: region(d, COUNTER) != before, a.timeout):
            return fail(11, "page_forward did not reach page %d" % (page + 1))
    if not wait_for(lambda: near(screen_pixel(d, *REFERENCE), REFERENCE_COLOUR, 12), a.timeout):
        shot(os.path.join(a.out, "reference.png"))
        return fail(11, "the reference button did not show: %s" % (screen_pixel(d, *REFERENCE),))
    shot(os.path.join(a.out, "reference.png"))

    def recorded():
        try:
            with open(a.record, encoding="utf-8") as f:
                return f.read()
        except OSError:
            return ""
    # A click lost while the game is busy is sent again, but only after a
    # long look: the stand-in may take its time to start on a loaded machine.
    deadline = time.time() + a.timeout
    while recorded() == "" and time.time() < deadline:
        click(*REFERENCE)
        wait_for(lambda: recorded() != "", 15.0)
    if recorded() == "":
        return fail(12, "the reference did not start xdg-open")
    time.sleep(0.5)
    if recorded() != ADDRESS + "\n":
        return fail(12, "xdg-open got %r" % (recorded(),))

    if not click_until([BTG_ROLL], hall_back(2), a.timeout):
        return fail(13, "btg_roll did not return to the hall")
    if not wait_for(lambda: log_count(a.log, "KESTRA_HALL: SCENE_SETUP") >= 4, a.timeout):
        return fail(13, "the hall did not set up again")
    shot(os.path.join(a.out, "hall.png"))
    return 0


def main():
    return run_closing(play, parse_args())

if __name__ == "__main__":
    sys.exit(main())
