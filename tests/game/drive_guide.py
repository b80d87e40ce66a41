#!/usr/bin/python3
"""Reads the sample game's strategy guide in a running game window, the way
a player would, and reports what it saw.

From the hall, the interface's "strategy" button (shown there) opens the
guide: the contents show without a page counter; the pointer on a link
redraws it blue; the link opens chapter 1, whose counter changes with
"page_forward"; a thumbnail click shows the large picture and the next click
closes it; a double click on a thumbnail (two presses 150 ms apart, the
pointer still) shows it large and leaves it there, the second press made
before it showed and not taken, until a later click closes it; while the
lockbox was never visited, the lockbox chapter's link shows the message box
with the gate's text (dark on the light box), centred above the contents,
whose OK closes it; "btg_roll" returns to the hall, its press taken as
handled (the guide's scene hears no misclick). After a visit to the lockbox
(its question, dark on its light box, answered with yes, its back widget
leads back) the same link opens the lockbox chapter. On the last page of
chapter 1 "reference" starts the stand-in xdg-open; "btg_roll" returns to
the hall, the stand-in must have recorded exactly the one address, and the
window is closed.

usage: drive_guide.py --log AppLog.html --out DIR --record FILE
Exit code 0 when every step was seen; otherwise the failed step's number,
with a line on standard error."""
import argparse
import os
import re
import subprocess
import sys

from Xlib import X

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from game_support import (find_game_window, run_closing, click_logo, click_until, close_first_visit_card,  # noqa: E402
                          count_in, fail, hover, log_has, near,
                          screen_pixel, settles, shot, wait_for, wait_input)

STRATEGY_BUTTON = (73, 720)    # the interface's "strategy" button
STRATEGY_COLOUR = (0xc0, 0x80, 0x40)
LOCKBOX_CLICK = (460, 490)     # the hall's lockbox
YES_CLICK = (543, 479)         # the lockbox question's yes
QUESTION_TEXT = (403, 304, 963, 450)  # its text, centred, above the buttons
LOCKBOX_BACK = (120, 570)      # the lockbox's back widget
# The message box: 500 x 300, centred 50 above the middle of the window
# (433,184 to 933,484); its text from 20,40 inside; its OK button.
BOX_COLOUR = (0xf0, 0xe6, 0xc8)
BOX_INSIDE = [(437, 400), (929, 400)]
BOX_OUTSIDE = [(429, 400), (937, 400)]
BOX_TEXT = (453, 224, 913, 330)
OK_CLICK = (683, 444)
TITLE_PIXEL = (390, 22)        # the contents' title banner
TITLE_COLOUR = (0x8a, 0x20, 0x20)
COUNTER = (330, 588, 480, 626)  # the page counter's region
# The contents' paragraphs: 44 high, 10 apart, from y 100; the links'
# text stands in their left part.
LINK_TOP = 100
LINK_HEIGHT = 44
LINK_ROW = 54
PAGE_FORWARD = (590, 621)
TOC_ROLL = (1060, 535)
BTG_ROLL = (1200, 621)          # clear of the hall's note, which a second click would open
REFERENCE = (1060, 385)
REFERENCE_COLOUR = (0xd0, 0x70, 0x20)
THUMBNAIL = (880, 105)         # the first thumbnail's middle; the others 134 below
LARGE_PIXEL = (1160, 250)
PICTURE_COLOURS = [(0xc0, 0x30, 0x30), (0x30, 0xa0, 0x40), (0x30, 0x50, 0xc0)]
ADDRESS = "https://example.org/quillmoor"
BOX_SHOWN = "UI_MSGBOX: shown"
PROCESSED = "MISC_STRATEGYGUIDE: click processed"
NOT_PROCESSED = "MISC_STRATEGYGUIDE: click not processed"
NOT_TAKEN = "Press of a click series begun before the screen showed: not taken"


def region(d, box):
    x0, y0, x1, y1 = box
    return d.screen().root.get_image(x0, y0, x1 - x0, y1 - y0, X.ZPixmap, 0xffffffff).data


def dark_count(data):
    return sum(1 for i in range(0, len(data), 4) if data[i] + data[i + 1] + data[i + 2] < 200)


def blue_count(data):
    # The bytes come as blue, green, red.
    return sum(1 for i in range(0, len(data), 4) if data[i] > 150 and data[i + 1] < 110 and data[i + 2] < 110)


def text_count(data):
    # Pixels of the box's text and its shadow: off the box's own colour.
    return sum(1 for i in range(0, len(data), 4)
               if abs(data[i + 2] - BOX_COLOUR[0]) + abs(data[i + 1] - BOX_COLOUR[1]) +
               abs(data[i] - BOX_COLOUR[2]) > 60)


def readable(data):
    """Dark text on the light box: many dark pixels and none as light as
    white (white text would vanish on the box's cream)."""
    dark = sum(1 for i in range(0, len(data), 4) if data[i] + data[i + 1] + data[i + 2] < 300)
    light = sum(1 for i in range(0, len(data), 4) if min(data[i], data[i + 1], data[i + 2]) > 248)
    return dark > 100 and light == 0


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
    return (150, LINK_TOP + LINK_ROW * n + LINK_HEIGHT // 2)


def link_row(n):
    """The region of the contents' paragraph n where its link is written."""
    top = LINK_TOP + LINK_ROW * n
    return (95, top, 500, top + LINK_HEIGHT)


def parse_args():
    ap = argparse.ArgumentParser()
    ap.add_argument("--log", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--record", required=True)
    ap.add_argument("--timeout", type=float, default=90.0)
    return ap.parse_args()


def play(a, d, game):
    step = find_game_window(a, d, game)
    if step:
        return step

    def title_shows():
        return near(screen_pixel(d, *TITLE_PIXEL), TITLE_COLOUR, 12)

    def guide_opened(times):
        return lambda: changes(a.log, "kestra/hall", "misc/strategyguide") >= times

    def hall_back(times):
        return lambda: changes(a.log, "misc/strategyguide", "kestra/hall") >= times

    def taken_since(handled):
        """A press taken (handled or not) since the count of handled ones was
        `handled`."""
        unhandled = log_count(a.log, NOT_PROCESSED)
        return lambda: log_count(a.log, PROCESSED) > handled or log_count(a.log, NOT_PROCESSED) > unhandled

    def settled(box):
        """The region once two looks frames apart agree: a redraw is over;
        None when it never came to rest."""
        ok, seen = settles(lambda: region(d, box), a.timeout)
        return seen if ok else None

    def blue_under_pointer(n):
        """The pointer on the contents' link n: whether it turns blue."""
        return hover(link_point(n), a.timeout) and \
            wait_for(lambda: blue_count(region(d, link_row(n))) > 30, a.timeout)

    def hall_shows():
        # The guide's banner gone, the interface's strategy button back.
        return not title_shows() and near(screen_pixel(d, *STRATEGY_BUTTON), STRATEGY_COLOUR, 12)

    def box_shows():
        return all(near(screen_pixel(d, *p), BOX_COLOUR, 8) for p in BOX_INSIDE)

    # The logo waits for its click; then the hall.
    if not click_logo(a.log, lambda: changes(a.log, "misc/2logo", "kestra/hall") >= 1, a.timeout):
        return fail(2, "the logo did not lead to the hall")
    if not wait_for(lambda: log_has(a.log, "KESTRA_HALL: SCENE_SETUP"), a.timeout):
        return fail(2, "the hall did not set up")
    if not close_first_visit_card(d, a.log, a.timeout):
        return fail(2, "the hall's tutorial card did not go")

    # The guide from the interface's "strategy" button, which the hall
    # shows: the contents without a counter.
    if not wait_for(lambda: near(screen_pixel(d, *STRATEGY_BUTTON), STRATEGY_COLOUR, 12), a.timeout):
        shot(os.path.join(a.out, "hall.png"))
        return fail(3, "the hall shows no strategy button: %s" % (screen_pixel(d, *STRATEGY_BUTTON),))
    if not click_until([STRATEGY_BUTTON], guide_opened(1), a.timeout):
        return fail(3, "the strategy button did not open the guide")
    if not wait_for(title_shows, a.timeout):
        shot(os.path.join(a.out, "contents.png"))
        return fail(3, "the contents did not show: %s" % (screen_pixel(d, *TITLE_PIXEL),))
    shot(os.path.join(a.out, "contents.png"))
    if dark_count(region(d, COUNTER)) != 0:
        return fail(3, "a page counter shows on the contents")

    # The pointer on the first link redraws it blue.
    if not blue_under_pointer(1):
        shot(os.path.join(a.out, "link.png"))
        return fail(4, "the link under the pointer is not blue")
    if not hover((700, 640), a.timeout) or not wait_for(lambda: blue_count(region(d, link_row(1))) == 0, a.timeout):
        return fail(4, "the link stays blue without the pointer")

    # Chapter 1: its counter, which changes with "page_forward".
    if not blue_under_pointer(1):
        return fail(5, "the link to chapter 1 is not blue under the pointer")
    if not click_until([link_point(1)], lambda: not title_shows() and dark_count(region(d, COUNTER)) > 30,
                       a.timeout):
        shot(os.path.join(a.out, "chapter1.png"))
        return fail(5, "chapter 1 did not open with its counter")
    first = settled(COUNTER)
    shot(os.path.join(a.out, "chapter1.png"))
    if first is None:
        return fail(5, "the page counter never stood still")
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

    # A double click on the third thumbnail, the pointer kept still: the
    # first press shows the picture large, the second was made before it
    # showed and leaves it up. Once the game has read both and takes input
    # again, the picture still shows; a later click closes it.
    def third_large():
        return near(screen_pixel(d, *LARGE_PIXEL), PICTURE_COLOURS[2], 12)
    third = (THUMBNAIL[0], THUMBNAIL[1] + 134 * 2)
    processed = count_in(a.log, PROCESSED)
    refused = count_in(a.log, NOT_TAKEN)
    if not hover(third, a.timeout):
        return fail(6, "the guide did not take input before the double click")
    subprocess.run(["xdotool", "click", "--repeat", "2", "--delay", "150", "1"], check=True)
    if not wait_for(lambda: count_in(a.log, PROCESSED) > processed, a.timeout):
        return fail(6, "the double click's first press was not taken (not taken: %d)" %
                    (count_in(a.log, NOT_TAKEN) - refused))
    # Both presses were queued before this wait: the frame it waits for
    # comes after a pump that read them.
    if not wait_input(a.timeout):
        return fail(6, "the guide did not take input again after the double click")
    shot(os.path.join(a.out, "large_double_click.png"))
    if not third_large():
        return fail(6, "the double click's second press closed the large picture (presses taken: %d)" %
                    (count_in(a.log, PROCESSED) - processed))
    if count_in(a.log, PROCESSED) != processed + 1 or count_in(a.log, NOT_TAKEN) != refused + 1:
        return fail(6, "the double click: %d presses taken, %d not taken" %
                    (count_in(a.log, PROCESSED) - processed, count_in(a.log, NOT_TAKEN) - refused))
    if not click_until([(700, 640)], lambda: not third_large(), a.timeout):
        return fail(6, "a later click did not close the large picture")

    # Back to the contents; the lockbox chapter is shut: its link shows the
    # message box with the gate's text, and OK closes it.
    if not click_until([TOC_ROLL], title_shows, a.timeout):
        return fail(7, "toc_roll did not return to the contents")
    if box_shows():
        return fail(7, "the box's colour shows before the box")
    if not blue_under_pointer(8):
        shot(os.path.join(a.out, "gate.png"))
        return fail(7, "the lockbox link is not blue under the pointer")
    if not click_until([link_point(8)], lambda: log_has(a.log, BOX_SHOWN), a.timeout):
        shot(os.path.join(a.out, "gate.png"))
        return fail(7, "the lockbox link did not show the message box")
    if not wait_for(box_shows, a.timeout):
        shot(os.path.join(a.out, "gate.png"))
        return fail(7, "the box is not where it belongs: %s" % ([screen_pixel(d, *p) for p in BOX_INSIDE],))
    if not wait_for(lambda: text_count(region(d, BOX_TEXT)) > 200, a.timeout):
        shot(os.path.join(a.out, "gate.png"))
        return fail(7, "the box shows no text")
    text = settled(BOX_TEXT)
    if text is None or not readable(text):
        shot(os.path.join(a.out, "gate.png"))
        return fail(7, "the box's text is not dark on the box, or never stood still")
    shot(os.path.join(a.out, "gate.png"))
    outside = [screen_pixel(d, *p) for p in BOX_OUTSIDE]
    if any(near(p, BOX_COLOUR, 8) for p in outside):
        return fail(7, "the box reaches beyond its place: %s" % (outside,))
    if not title_shows():
        return fail(7, "the lockbox chapter opened before the lockbox was visited")
    if not click_until([OK_CLICK], lambda: log_has(a.log, "UI_MSGBOX: closed"), a.timeout):
        return fail(7, "OK did not close the box")
    if not wait_for(lambda: not box_shows(), a.timeout):
        return fail(7, "the box stayed on the screen")
    if not title_shows():
        return fail(7, "the guide left its contents")

    # Back to the game: the guide takes the press as handled, so no
    # misclick follows it.
    unhandled = log_count(a.log, NOT_PROCESSED)
    handled = log_count(a.log, PROCESSED)
    if not click_until([BTG_ROLL], taken_since(handled), a.timeout) or not wait_for(hall_back(1), a.timeout):
        return fail(8, "btg_roll did not return to the hall")
    if log_count(a.log, NOT_PROCESSED) != unhandled or log_count(a.log, PROCESSED) <= handled:
        return fail(8, "btg_roll's press was not taken as handled")
    if not wait_for(hall_shows, a.timeout):
        shot(os.path.join(a.out, "hall_again.png"))
        return fail(8, "the hall did not show")

    # A visit to the lockbox (its question answered with yes), and back.
    if not wait_for(lambda: log_count(a.log, "KESTRA_HALL: SCENE_SETUP") >= 2, a.timeout):
        return fail(9, "the hall did not set up again")
    if not click_until([LOCKBOX_CLICK], lambda: log_has(a.log, "KESTRA_HALL: lockbox question shown"), a.timeout):
        return fail(9, "the lockbox did not ask its question")
    if not wait_for(lambda: readable(region(d, QUESTION_TEXT)), a.timeout):
        shot(os.path.join(a.out, "question.png"))
        return fail(9, "the question's text is not dark on its box")
    if not click_until([YES_CLICK], lambda: changes(a.log, "kestra/hall", "kestra/lockbox") >= 1, a.timeout):
        return fail(9, "yes did not open the lockbox")
    if not wait_for(lambda: log_has(a.log, "KESTRA_LOCKBOX: MINIGAME_ACTIVATED"), a.timeout):
        return fail(9, "the lockbox did not start")
    if not click_until([LOCKBOX_BACK], lambda: changes(a.log, "kestra/lockbox", "kestra/hall") >= 1, a.timeout):
        return fail(9, "the lockbox did not lead back")

    # The guide again, still at its contents: the lockbox chapter opens now.
    if not wait_for(lambda: log_count(a.log, "KESTRA_HALL: SCENE_SETUP") >= 3, a.timeout):
        return fail(10, "the hall did not set up after the lockbox")
    if not click_until([STRATEGY_BUTTON], guide_opened(2), a.timeout):
        return fail(10, "the strategy button did not open the guide again")
    if not wait_for(title_shows, a.timeout):
        return fail(10, "the guide did not open at its contents")
    if not blue_under_pointer(8):
        shot(os.path.join(a.out, "lockbox.png"))
        return fail(10, "the lockbox link is not blue under the pointer")
    if not click_until([link_point(8)], lambda: not title_shows(), a.timeout):
        shot(os.path.join(a.out, "lockbox.png"))
        return fail(10, "the lockbox chapter did not open after the visit")
    if log_count(a.log, BOX_SHOWN) != 1:
        return fail(10, "the gate's box showed again")
    shot(os.path.join(a.out, "lockbox.png"))

    # Chapter 1's last page: the reference opens the one address.
    if not click_until([TOC_ROLL], title_shows, a.timeout):
        return fail(11, "toc_roll did not return to the contents")
    if not blue_under_pointer(1):
        return fail(11, "the link to chapter 1 is not blue under the pointer")
    if not click_until([link_point(1)], lambda: not title_shows(), a.timeout):
        return fail(11, "chapter 1 did not open again")
    for page in (1, 2):
        # The counter as it stands, not halfway through a redraw that would
        # pass for the page's change.
        before = settled(COUNTER)
        if before is None:
            return fail(11, "the page counter never stood still on page %d" % page)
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
    if not click_until([REFERENCE], lambda: recorded() != "", a.timeout):
        return fail(12, "the reference did not start xdg-open")

    unhandled = log_count(a.log, NOT_PROCESSED)
    handled = log_count(a.log, PROCESSED)
    if not click_until([BTG_ROLL], taken_since(handled), a.timeout) or not wait_for(hall_back(2), a.timeout):
        return fail(13, "btg_roll did not return to the hall")
    if log_count(a.log, NOT_PROCESSED) != unhandled:
        return fail(13, "btg_roll's press was taken as a misclick")
    if not wait_for(lambda: log_count(a.log, "KESTRA_HALL: SCENE_SETUP") >= 4, a.timeout):
        return fail(13, "the hall did not set up again")
    if not wait_for(hall_shows, a.timeout):
        shot(os.path.join(a.out, "hall.png"))
        return fail(13, "the hall did not show")
    shot(os.path.join(a.out, "hall.png"))
    # By now a second start of the stand-in would have written its line.
    if recorded() != ADDRESS + "\n":
        return fail(13, "xdg-open got %r" % (recorded(),))
    return 0


def main():
    return run_closing(play, parse_args())

if __name__ == "__main__":
    sys.exit(main())
