#!/usr/bin/python3
"""Plays the first stage of the sample game in a running game window, the way
a player would, and reports what it saw.

Waits for the game window, waits until the logo shows (screenshot of the
root window, pixel test), clicks it (the test lengthens the logo time so
that the logo waits for the click), waits for the game scene (the log line
of the scene change and a changed screenshot), clicks the lamp, waits for
the script's answer in the log, then closes the window with a
WM_DELETE_WINDOW message. Screenshots are kept in --out.

With --band (X,Y,R,G,B, given once per point) the hall's mirror must show
those colours (within 8 a channel) before the log has --video-end; with
--last (X,Y,R,G,B) the mirror must hold that colour once the log has it.

With --inventory (and --quest-log) the items are played after the quest
line: picked, dropped on the floor, cancelled, joined and used (see
play_inventory).

With --chest the hall's chest is played after the lamp: its close-up opens
centred above the interface's label with the backdrop behind it; the key
dropped beside the lock goes back, dropped on the lock it stays there; the
close button closes the close-up; opened again, the key is still in the
lock.

With --attic (and --quest-log) the attic's search is played after the quest
line, the list rows checked as drawn (see play_attic); with --sets then the
shelf's pairs and the jars, the counter checked as drawn (see play_sets).
In each of the three searches the hint button makes something to find
swell for a moment (see check_hint). The candle's row, both candles found,
is struck through the middle of its letters; in the finished attic the hint
button's line leaves the list's struck rows as they were.

With --quest-log QuestLog.html the hall's quest line is played after the
lamp: the door does nothing while no quest asks for the study; the candle
click completes "Light the candle", which starts "Visit the study",
names it on the task panel at once (still in the hall) and shows the door's
marker; the door opens the study (its visit quest
completed) and the study's back widget returns to the hall.

usage: drive_game.py --log AppLog.html --out DIR [--band ...] [--last ...] [--video-end LINE]
                     [--quest-log QuestLog.html] [--chest]
Exit code 0 when every step was seen; otherwise the failed step's number,
with a line on standard error."""
import argparse
import re
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import close_window  # noqa: E402
from game_support import (LOGO_PIXEL, click_logo, click_until, click_when_ready, close_first_visit_card,  # noqa: E402
                          count_in, drag_until, fail, find_game_window, frames_and_time, hint_line, hover, log_has,
                          move, near, pixel, region_pixels, run_closing, scene_changed, screen_pixel, settles, shot,
                          wait_for, wait_for_pixel, wait_for_points, white_count, widget_rects)

LAMP_CLICK = (680, 400)      # the hall's lamp
BACKGROUND_PIXEL = (220, 350)  # the hall's wall, clear of the task panel
CANDLE_CLICK = (330, 460)    # the hall's candle
DOOR_CLICK = (1140, 520)     # the hall's door, below its marker
DOOR_MARKER_PIXEL = (1140, 352)
BACK_CLICK = (120, 570)      # the study's back widget
STUDY_PIXEL = (300, 300)
STUDY_WALL = (0x2a, 0x40, 0x58)


def bright_count(data):
    # Pixels well above the region's darkest one (the wall behind an
    # additive effect).
    sums = [data[i] + data[i + 1] + data[i + 2] for i in range(0, len(data), 4)]
    floor = min(sums)
    return sum(1 for v in sums if v >= floor + 90)


def effect_runs(d, spec, timeout):
    """True once the region shows bright pixels that differ from a first look."""
    first = region_pixels(d, spec)

    def runs():
        now = region_pixels(d, spec)
        return now != first and bright_count(now) >= 10
    return wait_for(runs, timeout)


def play_quest_line(a, d):
    if scene_changed(a.log, "kestra/hall", "kestra/study"):
        return fail(10, "the door opened the study before any quest asked for it")
    marker_before = screen_pixel(d, *DOOR_MARKER_PIXEL)
    if not click_until([CANDLE_CLICK], lambda: log_has(a.quest_log, "Quest completed: Light the candle -- Quest="),
                       a.timeout):
        return fail(11, "the candle click did not complete its quest")
    # The next quest check starts the study quest.
    if not wait_for(lambda: log_has(a.quest_log, "Quest start: Visit the study -- Quest="), a.timeout):
        return fail(12, "the study quest did not start")
    # Still in the hall, the task panel already names the new step.
    if not wait_for(lambda: "Visit the study" in (last_task_panel(a.log) or ""), a.timeout):
        return fail(18, "the task panel did not name the study: %s" % last_task_panel(a.log))
    if "Light the candle" in last_task_panel(a.log):
        return fail(18, "the task panel still names the candle: %s" % last_task_panel(a.log))
    if scene_changed(a.log, "kestra/hall", "kestra/study"):
        return fail(18, "the task panel changed only after the hall was left")
    shot(os.path.join(a.out, "hall_tasks.png"))
    ok, seen = wait_for_pixel(d, DOOR_MARKER_PIXEL, lambda p: not near(p, marker_before, 24), a.timeout)
    if not ok:
        shot(os.path.join(a.out, "marker.png"))
        return fail(13, "the door's marker did not show: %s, before %s" % (seen, marker_before))
    if not click_until([DOOR_CLICK], lambda: scene_changed(a.log, "kestra/hall", "kestra/study"), a.timeout):
        return fail(14, "the door did not open the study")
    if not wait_for(lambda: log_has(a.quest_log, "Quest completed: Visit the study -- Quest="), a.timeout):
        return fail(15, "the study visit did not complete its quest")
    # The study's blue-grey wall once its fade-in is over.
    ok, seen = wait_for_pixel(d, STUDY_PIXEL, lambda p: near(p, STUDY_WALL), a.timeout)
    shot(os.path.join(a.out, "study.png"))
    if not ok:
        return fail(16, "the study did not show: %s" % (seen,))
    if not click_until([BACK_CLICK], lambda: scene_changed(a.log, "kestra/study", "kestra/hall"), a.timeout):
        return fail(17, "the back widget did not return to the hall")
    return 0


# The attic's search: the stairs of the study lead up once the study is
# visited; the objects, the drawer and the plug on the socket.
STAIRS_CLICK = (1220, 350)
ATTIC_WALL_PIXEL = (600, 450)
ATTIC_WALL = (0x4a, 0x3a, 0x4a)
ATTIC_OBJECTS = [("candle", (435, 275)), ("lantern", (90, 390)), ("book", (675, 385)), ("cup", (1145, 425)),
                 ("candle", (955, 185))]
DRAWER_CLICK = (220, 535)
RING = (220, 440)
RING_COLOUR = (0xf0, 0xd0, 0x40)
PLUG = (1030, 540)
SOCKET = (730, 530)
BULB = (730, 440)
BULB_COLOUR = (0xff, 0xf0, 0x80)
ATTIC_BACK = (1260, 490)  # above the list's last row
SET_BACK = (1260, 590)  # the shelf's and the jars' back widget
TROPHY_PIXEL = (1000, 100)
TROPHY_COLOUR = (0xf0, 0xc0, 0x20)


# The taken candle flies from its place down to its list row above the
# panel: it is in flight while the candle's colour shows in the room away
# from both candles' places.
FLIGHT_REGION = "300,100,800,610"  # the flight never leaves it
CANDLE_PLACES = [(370, 205, 500, 345), (920, 130, 990, 240)]  # where each candle stands or spins
# One pixel of the screen (blue, green, red, pad) within 10 of the candle's
# #f4f0e0; no other colour of the attic comes near.
CANDLE_PIXEL = re.compile(rb"[\xd6-\xea][\xe6-\xfa][\xea-\xfe].", re.DOTALL)


def flying_candle_count(data):
    x0, y0, x1, y1 = (int(v) for v in FLIGHT_REGION.split(","))
    width = x1 - x0
    n = 0
    for m in CANDLE_PIXEL.finditer(data):
        if m.start() % 4:
            continue
        x = x0 + (m.start() // 4) % width
        y = y0 + (m.start() // 4) // width
        if not any(px0 <= x < px1 and py0 <= y < py1 for px0, py0, px1, py1 in CANDLE_PLACES):
            n += 1
    return n


def save_region(data, spec, path):
    """Writes the pixels read from the screen (BGRX) as a picture."""
    x0, y0, x1, y1 = (int(v) for v in spec.split(","))
    w, h = x1 - x0, y1 - y0
    rgb = bytearray(w * h * 3)
    rgb[0::3] = data[2::4]
    rgb[1::3] = data[1::4]
    rgb[2::3] = data[0::4]
    subprocess.run(["convert", "-size", "%dx%d" % (w, h), "-depth", "8", "rgb:-", path],
                   input=bytes(rgb), check=True)


def watch_candle_flight(a, d, xy, colour, flights):
    """Looks at the room from the candle's take until it is seen in flight
    or its flight is over (its place no longer shows it and the flight's
    glitter has ended, one more "Particle animator deleted"); keeps the
    frame that showed the most of it away from its place as
    candle_flight.png. A step number when the candle never left its place."""
    best = [0, None]

    def seen_or_over():
        data = region_pixels(d, FLIGHT_REGION)
        n = flying_candle_count(data)
        if n > best[0] or best[1] is None:
            best[:] = [n, data]
        if n >= 40:
            return True
        return not near(screen_pixel(d, *xy), colour) and \
            count_in(a.log, "Particle animator deleted") > flights
    over = close_window.wait_until(seen_or_over, a.timeout, 0.01)
    save_region(best[1], FLIGHT_REGION, os.path.join(a.out, "candle_flight.png"))
    if not over:
        return fail(46, "the taken candle did not leave its place")
    if best[0] < 40:
        # Too few frames drawn to catch it on its way; its place is empty.
        print("note: the candle's flight was not caught (at most %d of its pixels away from its place)" % best[0],
              file=sys.stderr)
    return 0


# The list panel of the interface: row i (1..12) in two lines of six above
# the panel, its marker a line through the row's middle (places as
# UI/INV's widgets.xml has them); the attic's rows in byte order of the
# names: book, bulb (the plug's), candle, cup, lantern, ring (the drawer's).
ROW_ACCESSIBLE = (195, 235, 255)
ROW_LOCKED = (255, 105, 45)
ROW_MARKER = (0xf0, 0xe0, 0xa0)
ATTIC_ROWS = "alaaal"  # accessible / locked, rows 1..6
CANDLE_ROW = 3
BULB_ROW = 2
RING_ROW = 6
# The height of a line of the rows' font ("script").
ROW_LINE = 38


def row_box(i):
    x, y, w, h = widget_rects("UI/INV")["hidden_%d" % i]
    return (int(x), int(y), int(x + w), int(y + h))


def marker_box(i):
    x, y, w, h = widget_rects("UI/INV")["marker_%d" % i]
    return (int(x), int(y), int(x + w), int(y + h))


def colour_count(d, box, colour, tol=16):
    data = region_pixels(d, "%d,%d,%d,%d" % box)
    return sum(1 for i in range(0, len(data), 4) if near((data[i + 2], data[i + 1], data[i]), colour, tol))


def row_look(d, i):
    """'a' or 'l' for a row drawn in the accessible or the locked colour,
    '' for a row without text."""
    accessible = colour_count(d, row_box(i), ROW_ACCESSIBLE)
    locked = colour_count(d, row_box(i), ROW_LOCKED)
    if accessible >= 15 and locked == 0:
        return "a"
    if locked >= 15 and accessible == 0:
        return "l"
    return "" if accessible == 0 and locked == 0 else "?"


def rows_look(d, count=6):
    return "".join(row_look(d, i) or "-" for i in range(1, count + 1))


def marker_full(d, i):
    x0, y0, x1, y1 = marker_box(i)
    return colour_count(d, (x0, y0, x1, y1), ROW_MARKER, 12) >= (x1 - x0) * (y1 - y0) * 0.95


def strike_split(d, i):
    """How a struck row's letters lie about its marker: the ink (pixels
    well above the list's dark ground, the marker's own rows left out) of
    the row's text over the whole height its font draws in, above the
    marker and below it."""
    x0, y0, x1, _ = row_box(i)
    _, m0, _, m1 = marker_box(i)
    top, bottom = y0 - 4, y0 + ROW_LINE + 4
    data = region_pixels(d, "%d,%d,%d,%d" % (x0, top, x1, bottom))
    width = x1 - x0
    ground = 0x3a + 0x2a + 0x2a
    above = below = 0
    for k in range(0, len(data), 4):
        y = top + (k // 4) // width
        if data[k] + data[k + 1] + data[k + 2] < ground + 120 or m0 <= y < m1:
            continue
        if y < m0:
            above += 1
        else:
            below += 1
    return above, below


def struck_through(d, i):
    """Whether the row's marker crosses the middle of its letters: a good
    part of their ink on either side of it (a marker along their tops has
    nearly all of it below)."""
    above, below = strike_split(d, i)
    return above + below >= 100 and min(above, below) >= 0.3 * (above + below)


def wait_for_rows(d, want, timeout):
    """Waits until the first rows look as want says (see row_look, '-' for
    an empty row); whether they did, and the look last seen."""
    seen = [None]

    def holds():
        seen[0] = rows_look(d)
        return seen[0] == want
    return wait_for(holds, timeout), seen[0]


def change_count(log, old, new):
    pattern = re.compile("Change scene %s -(?:>|&gt;) %s(?! requested)" % (re.escape(old), re.escape(new)))
    try:
        with open(log, encoding="utf-8", errors="replace") as f:
            return len(pattern.findall(f.read()))
    except OSError:
        return 0


# UI/INV's task panel: the parchment (0,0 to 300,300) holds the whole area
# the task list draws in (250 by 250 from 16,10); the list's ink.
TASK_PANEL = "0,0,300,300"
TASK_PANEL_CORNERS = [(4, 4), (295, 4), (4, 295), (295, 295)]
TASK_PANEL_COLOUR = (0xe8, 0xdc, 0xb8)
BELOW_TASK_PANEL = "0,302,300,440"
TASK_INK = (0x00, 0x00, 0x23)


def ink_count(data):
    """How many pixels (blue, green, red, pad) show the task list's ink."""
    return sum(1 for i in range(0, len(data), 4)
               if near((data[i + 2], data[i + 1], data[i]), TASK_INK, 30))


def check_task_panel(a, d):
    """With the study's tasks listed, the text stays on the panel: ink on
    it, none on the wall below, and the panel's corners parchment. 0, or
    the failed step."""
    if not wait_for(lambda: ink_count(region_pixels(d, TASK_PANEL)) >= 200, a.timeout):
        shot(os.path.join(a.out, "task_panel.png"))
        return fail(19, "the task panel shows no tasks")
    seen = {}

    def on_panel():
        # Waited for: the scene's fade-in darkens the wall below for a moment.
        seen["below"] = ink_count(region_pixels(d, BELOW_TASK_PANEL))
        seen["corners"] = [screen_pixel(d, *xy) for xy in TASK_PANEL_CORNERS]
        return not seen["below"] and all(near(p, TASK_PANEL_COLOUR, 8) for p in seen["corners"])
    if not wait_for(on_panel, a.timeout):
        below, corners = seen["below"], seen["corners"]
        shot(os.path.join(a.out, "task_panel.png"))
        return fail(19, "the tasks run past the panel: %d ink pixels below it, corners %s (tasks: %s)"
                    % (below, corners, last_task_panel(a.log)))
    return 0


def last_task_panel(log):
    """The task panel's list as the scripts last logged it, or None."""
    try:
        with open(log, encoding="utf-8", errors="replace") as f:
            found = re.findall(r"Task panel: ([^<\n]*)", f.read())
    except OSError:
        return None
    return found[-1] if found else None


def last_rows(log):
    try:
        with open(log, encoding="utf-8", errors="replace") as f:
            found = re.findall(r"KESTRA_ATTIC: rows ([^<\n]*)", f.read())
    except OSError:
        return None
    return found[-1] if found else None


def found_count(log, name):
    try:
        with open(log, encoding="utf-8", errors="replace") as f:
            return f.read().count("KESTRA_ATTIC: found " + name)
    except OSError:
        return 0


def take(a, xy, name):
    before = found_count(a.log, name)
    return click_until([xy], lambda: found_count(a.log, name) > before, a.timeout)


def go(a, points, old, new):
    before = change_count(a.log, old, new)
    return click_until(points, lambda: change_count(a.log, old, new) > before, a.timeout)


def revisit_attic(a, d, found, colours):
    if not go(a, [ATTIC_BACK], "kestra/attic", "kestra/study"):
        return fail(56, "the attic's back widget did not lead to the study")
    if not go(a, [STAIRS_CLICK], "kestra/study", "kestra/attic"):
        return fail(57, "the stairs did not lead to the attic again")
    ok, seen = wait_for_pixel(d, ATTIC_WALL_PIXEL, lambda p: near(p, ATTIC_WALL), a.timeout)
    if not ok:
        return fail(58, "the attic did not show again: %s" % (seen,))
    shot(os.path.join(a.out, "attic_again.png"))
    for name, xy in found:
        if near(screen_pixel(d, *xy), colours[xy]):
            return fail(59, "the found %s is back: %s" % (name, screen_pixel(d, *xy)))
    return 0


# The interface's hint button, and what it marks in a search: the search's
# script names the widgets it makes swell ("<SCRIPT>: hint marks <ids>").
HINT_BUTTON = (118, 720)


def marked_ids(log, owner):
    found = re.findall(re.escape(owner) + r": hint marks ([^<\n]*)", open(log, encoding="utf-8", errors="replace").read())
    return found[-1].split() if found and found[-1] != "nothing" else []


def around(rect):
    # The rectangle with a quarter of its size on every side: a swell or a
    # shrink of the widget changes pixels in it.
    x, y, w, h = rect
    return "%d,%d,%d,%d" % (max(0, x - w / 4), max(0, y - h / 4), min(1366, x + w * 5 / 4), min(768, y + h * 5 / 4))


def changed_pixels(before, after):
    return sum(1 for i in range(0, min(len(before), len(after)), 4) if before[i:i + 3] != after[i:i + 3])


def settled_looks(d, rects, timeout):
    """The looks around the widgets once the scene has settled: a fade, or
    a window closing over it, changes every place it covers, while what
    moves by itself (a pulsing glow, a flame) goes on changing its own. So
    the scene has settled when the widgets seen moving are fewer than all of
    them and the same in three looks in a row, half a second and two
    presented frames apart (a busy machine may draw no frame in half a
    second). None if it never did."""
    def look():
        return {wid: region_pixels(d, around(r)) for wid, r in rects.items()}

    def moving(before, after):
        return frozenset(wid for wid, r in rects.items()
                         if changed_pixels(before[wid], after[wid]) > r[2] * r[3] * 0.05)
    seen = [look(), None, None]

    def settled():
        if not frames_and_time(2, 0.5, timeout):
            return False
        now = look()
        moved = moving(seen[0], now)
        steady = seen[1] is not None and moved == seen[1] and seen[2] == moved and len(moved) < len(rects)
        seen[0], seen[1], seen[2] = now, moved, seen[1]
        return steady
    return seen[0] if wait_for(settled, timeout) else None


def check_hint(a, d, owner, folder, step):
    """In a search standing still: the hint button makes its script mark
    something; each marked widget is seen to change on the screen around
    its place, and afterwards shows as it did before (the mark is gone). A
    step number on failure."""
    rects = widget_rects(folder)
    move(AWAY)
    looks = settled_looks(d, {wid: r for wid, r in rects.items() if r[2] * r[3] < 400 * 400}, a.timeout)
    if looks is None:
        return fail(step, "the scene did not settle before the hint")
    marks = count_in(a.log, "%s: hint marks " % owner)
    seen = set()

    def marked_and_seen():
        if count_in(a.log, "%s: hint marks " % owner) <= marks:
            return False
        ids = marked_ids(a.log, owner)
        for wid in ids:
            if wid in looks and changed_pixels(looks[wid], region_pixels(d, around(rects[wid]))) >= \
                    rects[wid][2] * rects[wid][3] * 0.1:
                seen.add(wid)
        return bool(ids) and all(wid in seen for wid in ids)
    pressed = click_until([HINT_BUTTON], marked_and_seen, a.timeout)
    shot(os.path.join(a.out, "%s_hint.png" % folder.split("/")[-1].lower()))
    if not pressed:
        return fail(step, "the hint marked nothing to be seen: %s (seen %s)" % (marked_ids(a.log, owner), seen))
    move(AWAY)
    ids = marked_ids(a.log, owner)
    # Back as before, but for what moves by itself over the place (the
    # hall's moth crosses the chest): a mark still on changes far more.
    if not wait_for(lambda: all(changed_pixels(looks[wid], region_pixels(d, around(rects[wid]))) <=
                                rects[wid][2] * rects[wid][3] * 0.05 for wid in ids), a.timeout):
        return fail(step, "the hint's mark stayed on %s" % ids)
    return 0


def rows_band():
    """The region of the list's rows with their markers."""
    boxes = [row_box(i) for i in range(1, 13)] + [marker_box(i) for i in range(1, 13)]
    return "%d,%d,%d,%d" % (min(b[0] for b in boxes), min(b[1] for b in boxes),
                            max(b[2] for b in boxes), max(b[3] for b in boxes))


def line_ink_bottom(d, box, bottom):
    """The lowest screen row the hint line's own ink reaches: its white
    pixels inside the line's box and every white pixel joined to them (side
    by side or corner to corner), looked for down to row bottom; None
    without ink. White that stands apart from the line (a tooltip, a glint)
    is not the line's."""
    x0, y0, x1, y1 = box
    width, height = x1 - x0, bottom - y0
    data = region_pixels(d, "%d,%d,%d,%d" % (x0, y0, x1, bottom))
    white = [min(data[k], data[k + 1], data[k + 2]) >= 200 for k in range(0, width * height * 4, 4)]
    seen = [k for k in range((y1 - y0) * width) if white[k]]
    reached = set(seen)
    lowest = None
    while seen:
        k = seen.pop()
        y, x = divmod(k, width)
        lowest = y if lowest is None else max(lowest, y)
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                nx, ny = x + dx, y + dy
                n = ny * width + nx
                if 0 <= nx < width and 0 <= ny < height and white[n] and n not in reached:
                    reached.add(n)
                    seen.append(n)
    return None if lowest is None else y0 + lowest


def check_hint_clear_of_rows(a, d):
    """In the finished search, whose list stays up with its names struck, the
    hint button's line shows and its ink stays above the list's rows. A
    step number on failure."""
    move(AWAY)
    # The last finds' flights end at their rows in a glitter whose grains
    # add up to white where they overlap; a slow machine draws a frame
    # seldom and runs the game's clock slower than the wall's (a frame's
    # step is bounded), so the glitter stays for seconds, and two looks
    # between two frames see it stand still. Before the hint: no white in
    # the rows' band at all.
    if not wait_for(lambda: white_count(d, rows_band()) == 0, a.timeout):
        shot(os.path.join(a.out, "attic_done_rows.png"))
        return fail(78, "white stays in the list's rows before any hint: %d pixels" % white_count(d, rows_band()))
    line = hint_line(300)
    light = white_count(d, line)
    if not click_until([HINT_BUTTON], lambda: white_count(d, line) >= light + 100, a.timeout):
        shot(os.path.join(a.out, "attic_done_hint.png"))
        return fail(78, "the hint button showed no line in the finished attic")
    # Looked at once the line has faded in. The line is white; the struck
    # names and their markers are not. What else may pass over the rows
    # meanwhile (a glint, a tooltip) is no part of the line's ink.
    if not settles(lambda: white_count(d, line), a.timeout)[0]:
        return fail(78, "the hint's line did not settle")
    shot(os.path.join(a.out, "attic_done_hint.png"))
    x, y, w, h = widget_rects("UI/INV")["upper_tooltip"]
    band = [int(v) for v in rows_band().split(",")]
    lowest = line_ink_bottom(d, (int(x), int(y), int(x + w), int(y + h)), band[3])
    if lowest is None:
        return fail(78, "the hint's line shows no ink in its box")
    if lowest >= band[1]:
        save_region(region_pixels(d, "%d,%d,%d,%d" % (int(x), int(y), int(x + w), band[3])),
                    "%d,%d,%d,%d" % (int(x), int(y), int(x + w), band[3]),
                    os.path.join(a.out, "attic_done_hint_rows.png"))
        return fail(78, "the hint's line is drawn over the list's rows: its ink reaches row %d, the rows start "
                    "at %d" % (lowest, band[1]))
    return 0


def play_attic(a, d):
    if not go(a, [DOOR_CLICK], "kestra/hall", "kestra/study"):
        return fail(40, "the door did not open the study again")
    if not wait_for(lambda: log_has(a.quest_log, "Quest start: Visit the attic -- Quest="), a.timeout):
        return fail(41, "the attic quest did not start")
    if not go(a, [STAIRS_CLICK], "kestra/study", "kestra/attic"):
        return fail(42, "the stairs did not lead to the attic")
    ok, seen = wait_for_pixel(d, ATTIC_WALL_PIXEL, lambda p: near(p, ATTIC_WALL), a.timeout)
    if not ok:
        return fail(43, "the attic did not show: %s" % (seen,))
    if not wait_for(lambda: "2x Candle" in (last_rows(a.log) or ""), a.timeout):
        return fail(44, "the list has no row \"2x Candle\": %s" % last_rows(a.log))
    # As drawn: six rows of text, the plug's and the drawer's locked.
    ok, seen = wait_for_rows(d, ATTIC_ROWS, a.timeout)
    shot(os.path.join(a.out, "attic.png"))
    if not ok:
        return fail(70, "the list rows do not show as %s: %s" % (ATTIC_ROWS, seen))
    step = check_hint(a, d, "KESTRA_ATTIC", "KESTRA/ATTIC", 31)
    if step:
        return step
    # Each object's colour where it is clicked, before it is taken.
    colours = {xy: screen_pixel(d, *xy) for _, xy in ATTIC_OBJECTS}
    for i, (name, xy) in enumerate(ATTIC_OBJECTS):
        if i == 2:
            # Down to the study and up again: what was found stays gone.
            step = revisit_attic(a, d, ATTIC_OBJECTS[:2], colours)
            if step:
                return step
        flights = count_in(a.log, "Particle animator deleted")
        if not take(a, xy, name):
            return fail(45, "the %s was not taken" % name)
        if i == 0:
            # In flight towards its row (the frame that shows it is kept),
            # then gone from the room. A machine too slow to be caught
            # drawing the flight still has to take the candle from its place.
            step = watch_candle_flight(a, d, xy, colours[xy], flights)
            if step:
                return step
            ok, seen = wait_for_pixel(d, xy, lambda p: near(p, ATTIC_WALL), a.timeout)
            if not ok:
                return fail(46, "the taken candle stayed: %s" % (seen,))
            if not wait_for(lambda: (last_rows(a.log) or "").find("Candle") >= 0
                            and "2x Candle" not in last_rows(a.log), a.timeout):
                return fail(47, "the candle row did not lose its count: %s" % last_rows(a.log))
        if i == 4:
            # Both candles found: the marker strikes their row through.
            if not wait_for(lambda: marker_full(d, CANDLE_ROW), a.timeout):
                shot(os.path.join(a.out, "candle_row.png"))
                return fail(71, "the candle row's marker did not run")
            # Struck through the middle of its letters, not along their tops.
            shot(os.path.join(a.out, "candle_row.png"))
            if not struck_through(d, CANDLE_ROW):
                return fail(71, "the candle row's marker does not cross its letters' middle: "
                            "ink above and below it %s" % (strike_split(d, CANDLE_ROW),))
    # The drawer shows the ring; then the ring is taken.
    if not click_until([DRAWER_CLICK], lambda: near(screen_pixel(d, *RING), RING_COLOUR), a.timeout):
        return fail(48, "the drawer did not show the ring")
    # The rows of found names are dimmed and struck through by now.
    if not wait_for(lambda: row_look(d, RING_ROW) == "a", a.timeout):
        return fail(72, "the ring's row did not turn accessible: %s" % rows_look(d))
    if not take(a, RING, "ring"):
        return fail(49, "the ring was not taken")
    # The plug dragged onto the socket shows the bulb.
    if not near(screen_pixel(d, *BULB), BULB_COLOUR) and \
       not drag_until(PLUG, SOCKET, lambda: near(screen_pixel(d, *BULB), BULB_COLOUR), a.timeout):
        return fail(50, "the plug on the socket did not show the bulb")
    if not wait_for(lambda: row_look(d, BULB_ROW) == "a", a.timeout):
        return fail(73, "the bulb's row did not turn accessible: %s" % rows_look(d))
    if not take(a, BULB, "bulb"):
        return fail(51, "the bulb was not taken")
    if not wait_for(lambda: log_has(a.quest_log, "Scene/Minigame completed: Scene="), a.timeout):
        return fail(52, "the attic was not reported completed")
    if not wait_for(lambda: log_has(a.quest_log, "Quest completed: Search the attic -- Quest="), a.timeout):
        return fail(53, "the attic quest did not complete")
    step = check_hint_clear_of_rows(a, d)
    if step:
        return step
    if not go(a, [ATTIC_BACK], "kestra/attic", "kestra/study"):
        return fail(54, "the attic's back widget did not lead to the study")
    ok, seen = wait_for_pixel(d, TROPHY_PIXEL, lambda p: near(p, TROPHY_COLOUR), a.timeout)
    shot(os.path.join(a.out, "study_trophy.png"))
    step = check_task_panel(a, d)
    if step:
        return step
    if not ok:
        return fail(55, "the study shows no trophy: %s" % (seen,))
    return 0


# The bookcase's searches, once the attic is done: a pair on the shelf, the
# jars counted down.
SHELF_DOOR = (610, 185)
JARS_DOOR = (790, 185)
SHELF_WALL = (0x3a, 0x4a, 0x3a)
JARS_WALL = (0x4a, 0x40, 0x30)
WALL_PIXEL = (100, 450)  # clear of the task panel
RED_PAIR = [(230, 330), (830, 450)]
# The interface's counter of the pair and counted searches.
COUNTER_BOX = (483, 20, 883, 60)
COUNTER_COLOUR = (255, 240, 200)


def red_pair_gone(d):
    return all(near(screen_pixel(d, *xy), SHELF_WALL) for xy in RED_PAIR)


def take_red_pair(a, d):
    """Two clicks take the shelf's red pair: both widgets fly off and are
    gone. Whether they went, within the timeout."""
    return click_until(RED_PAIR, lambda: red_pair_gone(d), a.timeout)


def counter_pixels(d):
    return colour_count(d, COUNTER_BOX, COUNTER_COLOUR, 12)
JARS = [(380 + n * 180 + 25, 365) for n in range(5)]
JAR_COLOUR = (0xc0, 0xd8, 0xe0)
TASK_PANEL_EDGE = (0, 200, 300, 300)  # the task panel's lower third
BOOKCASE_TASKS = "Open shelf door | Match the pairs | Open jars door | Count the jars"


def play_sets(a, d):
    if not wait_for(lambda: log_has(a.quest_log, "Quest start: Visit the shelf -- Quest="), a.timeout):
        return fail(60, "the shelf quest did not start")
    # The bookcase's tasks, in the order the player meets them, after the
    # study's tasks still open (the map and the music box when not done).
    if not wait_for(lambda: (last_task_panel(a.log) or "").endswith(BOOKCASE_TASKS), a.timeout):
        return fail(60, "the task panel lists %r" % last_task_panel(a.log))
    if not go(a, [SHELF_DOOR], "kestra/study", "kestra/shelf"):
        return fail(61, "the bookcase did not open the shelf")
    ok, seen = wait_for_pixel(d, WALL_PIXEL, lambda p: near(p, SHELF_WALL), a.timeout)
    if not ok:
        return fail(62, "the shelf did not show: %s" % (seen,))
    # The attic's list is cleared; the counter shows the pairs left.
    ok, seen = wait_for_rows(d, "------", a.timeout)
    if not ok:
        return fail(74, "the attic's rows stayed on the shelf: %s" % seen)
    if not wait_for(lambda: counter_pixels(d) >= 30, a.timeout):
        shot(os.path.join(a.out, "shelf_counter.png"))
        return fail(75, "the shelf shows no counter")
    step = check_hint(a, d, "KESTRA_SHELF", "KESTRA/SHELF", 32)
    if step:
        return step
    if not take_red_pair(a, d):
        return fail(63, "the red pair was not taken: %s" % [screen_pixel(d, *xy) for xy in RED_PAIR])
    shot(os.path.join(a.out, "shelf_pair.png"))
    if not go(a, [SET_BACK], "kestra/shelf", "kestra/study"):
        return fail(64, "the shelf's back widget did not lead to the study")
    if not go(a, [JARS_DOOR], "kestra/study", "kestra/jars"):
        return fail(65, "the bookcase did not open the jars")
    ok, seen = wait_for_pixel(d, WALL_PIXEL, lambda p: near(p, JARS_WALL), a.timeout)
    if not ok:
        return fail(66, "the jars did not show: %s" % (seen,))
    if not wait_for(lambda: log_has(a.log, "KESTRA_JARS: counter Find 5 more jars"), a.timeout):
        return fail(67, "the counter did not show five jars")
    if not wait_for(lambda: counter_pixels(d) >= 30, a.timeout):
        shot(os.path.join(a.out, "jars_counter.png"))
        return fail(76, "the jars' counter is not drawn")
    step = check_hint(a, d, "KESTRA_JARS", "KESTRA/JARS", 33)
    if step:
        return step
    completed = count_in(a.quest_log, "Scene/Minigame completed: Scene=")
    # A found jar grows and spins before it flies (drawn above the
    # interface): the nearest one to the task panel stays clear of it.
    on_panel = []

    def first_counted():
        if colour_count(d, TASK_PANEL_EDGE, JAR_COLOUR, 12):
            on_panel.append(True)
        return log_has(a.log, "KESTRA_JARS: counter Find 4 more jars")
    for n, (xy, text) in enumerate(zip(JARS, ["Find 4 more jars", "Find 3 more jars", "Find 2 more jars",
                                              "Find 1 more jar", "hidden"])):
        counted = first_counted if n == 0 else lambda: log_has(a.log, "KESTRA_JARS: counter " + text)
        if not click_until([xy], counted, a.timeout):
            return fail(68, "jar %d: the counter did not become %r" % (n + 1, text))
    if on_panel:
        return fail(68, "the first jar covered the task panel as it was found")
    if not wait_for(lambda: count_in(a.quest_log, "Scene/Minigame completed: Scene=") > completed, a.timeout):
        return fail(69, "the jars were not reported completed")
    if not wait_for(lambda: counter_pixels(d) == 0, a.timeout):
        shot(os.path.join(a.out, "jars_counter.png"))
        return fail(77, "the jars' counter is still drawn")
    return 0


# The inventory: the strip's cells (cell i's centre), the pickups and targets.
def cell(i):
    return (326 + 89 * i, 714)


def count_band(i):
    """Where a counted item in cell i shows its count: the cell's top band."""
    x, y = cell(i)
    return "%d,%d,%d,%d" % (x - 16, y - 28, x + 14, y - 11)


OILCAN_PICKUP = (475, 625)
COIN_PICKUPS = [(125, 635), (195, 655), (265, 635)]
MAP_LEFT_PICKUP = (445, 405)
MAP_RIGHT_PICKUP = (275, 445)
HALL_FLOOR = (1020, 650)     # bare floor between the chest and the door
MUSIC_BOX = (1060, 425)
MUSIC_BOX_LID = (1060, 355)
STRIP_AWAY = (850, 720)      # on the panel between the two strips
OILCAN_COLOUR = (0xe0, 0x70, 0x20)
COIN_COLOUR = (0xf0, 0xc0, 0x20)
MAP_COLOUR = (0x40, 0xa0, 0x50)
MAP_LEFT_COLOUR = (0x60, 0xc0, 0x70)
MAP_RIGHT_COLOUR = (0x20, 0x80, 0x30)
LID_COLOUR = (0xf0, 0xe0, 0xa0)
PANEL_COLOUR = (0x20, 0x30, 0x48)  # an empty cell shows the interface's panel
# The start of the title of the item in the first cell ("Oil can", over the
# cell and 51 above the item's top edge), left of the glitter that the
# pointer's hover raises around the item.
TITLE_REGION = "270,640,336,662"
# A carried item is drawn centred on the pointer at one and a half times
# its size; this point, left of and above the pointer, lies on the oil
# can's and on the left map half's picture (and not on the pointer's).
CARRIED = (-15, -10)


def pick_item(a, name, xy):
    """Picks the item widget `name` up from the strip at xy: the pointer
    enters it (the widget answers once it has landed in its cell), then a
    press starts the drag; whether the drag began."""
    entered = "%s ItemWidget.OnMouseEnter" % name
    begun = "Begin Drag: Item %s ItemWidget" % name
    drags = count_in(a.log, begun)
    # The game works the hover out once a frame: the pointer goes on the
    # item only once the game has read it away from it (a move away and
    # back within one frame is no leave and no enter).
    if not hover(STRIP_AWAY, a.timeout):
        return False
    enters = count_in(a.log, entered)
    if not hover(xy, a.timeout):
        return False
    if not wait_for(lambda: count_in(a.log, entered) > enters, a.timeout):
        print("the pointer did not enter the %s" % name, file=sys.stderr)
        return False
    return click_when_ready(xy, a.timeout) and wait_for(lambda: count_in(a.log, begun) > drags, a.timeout)


def carry_item(a, d, to, colour):
    """Carries the picked item to `to`; whether it is drawn there."""
    if not hover(to, a.timeout):
        return False
    spot = (to[0] + CARRIED[0], to[1] + CARRIED[1])
    return wait_for(lambda: near(screen_pixel(d, *spot), colour, 12), a.timeout)


def drop_item(a, d, name, xy, to, colour, dropped, button="1"):
    """Picks the item up at xy, carries it to `to` and presses `button`
    there once, when the game takes it; whether dropped() holds then."""
    if not pick_item(a, name, xy) or not carry_item(a, d, to, colour):
        return False
    return click_until([to], dropped, a.timeout, button)


def flown_back(a, d, flights, xy, colour):
    """The dropped item flew back (one more "Item fly from" line) and
    shows in its cell again; whether it did, and the pixel seen."""
    if not wait_for(lambda: count_in(a.log, "Item fly from ") > flights, a.timeout):
        return False, None
    return wait_for_pixel(d, xy, lambda p: near(p, colour, 12), a.timeout)


def play_inventory(a, d):
    """In the hall after the quest line: the oil can goes into the strip's
    first cell; dropped on the floor it flies back and a hint shows; picked
    up and right-clicked it returns; the coins and the left map half are
    picked; in the study the right half is picked, the halves joined, and
    the can opens the music box."""
    if not click_until([OILCAN_PICKUP], lambda: log_has(a.log, "picked oilcan"), a.timeout):
        return fail(20, "the oil can was not picked")
    ok, seen = wait_for_pixel(d, cell(0), lambda p: near(p, OILCAN_COLOUR, 12), a.timeout)
    shot(os.path.join(a.out, "oilcan.png"))
    if not ok:
        return fail(21, "the oil can is not in the first cell: %s" % (seen,))
    # The pointer on it: its title shows above it.
    move(STRIP_AWAY)
    titles = white_count(d, TITLE_REGION)
    move(cell(0))
    titled = wait_for(lambda: white_count(d, TITLE_REGION) >= titles + 60, a.timeout)
    shot(os.path.join(a.out, "oilcan_title.png"))
    if not titled:
        return fail(21, "the oil can's title did not show above it")

    # On the bare floor: back to its cell, with a hint over the panel.
    flights = count_in(a.log, "Item fly from ")
    # Where the hint of a bad drop shows: the middle of the interface's
    # hint line.
    hint_region = hint_line(145)
    whites = white_count(d, hint_region)
    if not drop_item(a, d, "oilcan", cell(0), HALL_FLOOR, OILCAN_COLOUR,
                     lambda: count_in(a.log, "Item fly from ") > flights):
        return fail(22, "the oil can could not be dropped on the floor")
    hint = wait_for(lambda: white_count(d, hint_region) >= whites + 30, a.timeout)
    shot(os.path.join(a.out, "hint.png"))
    if not hint:
        return fail(22, "no hint showed after the drop on the floor: %d light pixels, %d before" %
                    (white_count(d, hint_region), whites))
    ok, seen = flown_back(a, d, flights, cell(0), OILCAN_COLOUR)
    if not ok:
        return fail(22, "the oil can dropped on the floor did not fly back to its cell: %s" % (seen,))

    # Picked up again and cancelled with the right button.
    flights = count_in(a.log, "Item fly from ")
    if not drop_item(a, d, "oilcan", cell(0), HALL_FLOOR, OILCAN_COLOUR,
                     lambda: count_in(a.log, "Item fly from ") > flights, button="3"):
        return fail(23, "the oil can could not be picked up again and cancelled")
    ok, seen = flown_back(a, d, flights, cell(0), OILCAN_COLOUR)
    if not ok:
        return fail(23, "the right click did not send the oil can back: %s" % (seen,))

    for i, xy in enumerate(COIN_PICKUPS):
        if not click_until([xy], lambda: log_has(a.log, "picked coin%d" % (i + 1)), a.timeout):
            return fail(24, "coin %d was not picked" % (i + 1))
    if not click_until([MAP_LEFT_PICKUP], lambda: log_has(a.log, "picked map_left"), a.timeout):
        return fail(24, "the left map half was not picked")
    if not wait_for(lambda: log_has(a.log, "Main group item added: coins"), a.timeout):
        return fail(25, "the coins did not join their group item")
    ok, seen = wait_for_pixel(d, cell(1), lambda p: near(p, COIN_COLOUR, 12), a.timeout)
    if not ok:
        return fail(25, "the coins are not in the second cell: %s" % (seen,))
    # Their count ("3/3", white) stands on the panel above the coin, not on
    # the gold.
    band = count_band(1)
    if not wait_for(lambda: white_count(d, band) >= 20, a.timeout):
        shot(os.path.join(a.out, "coins_count.png"))
        return fail(25, "the coins' count does not show")
    if colour_count(d, tuple(int(v) for v in band.split(",")), COIN_COLOUR, 40):
        shot(os.path.join(a.out, "coins_count.png"))
        return fail(25, "the coins' count stands on the coin")
    if not click_until([DOOR_CLICK], lambda: count_in(a.log, "kestra/hall -&gt; kestra/study requested") +
                       count_in(a.log, "kestra/hall -> kestra/study requested") >= 2, a.timeout):
        return fail(26, "the door did not open the study again")
    ok, seen = wait_for_pixel(d, STUDY_PIXEL, lambda p: near(p, STUDY_WALL), a.timeout)
    if not ok:
        return fail(26, "the study did not show: %s" % (seen,))
    if not click_until([MAP_RIGHT_PICKUP], lambda: log_has(a.log, "picked map_right"), a.timeout):
        return fail(27, "the right map half was not picked")
    # The halves: left in the third cell, right in the fourth.
    ok, seen = wait_for_pixel(d, cell(3), lambda p: near(p, MAP_RIGHT_COLOUR, 12), a.timeout)
    if not ok:
        return fail(28, "the right map half is not in the fourth cell: %s" % (seen,))
    if not drop_item(a, d, "map_left", (cell(2)[0] - 10, cell(2)[1]), cell(3), MAP_LEFT_COLOUR,
                     lambda: log_has(a.log, "Composite item built: map")):
        return fail(28, "the left map half carried onto the right one did not join it")
    move(STRIP_AWAY)
    ok, seen = wait_for_pixel(d, cell(2), lambda p: near(p, MAP_COLOUR, 12), a.timeout)
    shot(os.path.join(a.out, "map.png"))
    if not ok:
        return fail(28, "the joined map is not in the third cell: %s" % (seen,))
    if not near(screen_pixel(d, *cell(3)), PANEL_COLOUR, 12):
        return fail(28, "the fourth cell is not empty after the join: %s" % (screen_pixel(d, *cell(3)),))

    # The can on the music box: the box opens, the quest completes, the
    # can's cell goes to the coins and the last cell is empty.
    if not drop_item(a, d, "oilcan", cell(0), MUSIC_BOX, OILCAN_COLOUR,
                     lambda: log_has(a.quest_log, "Used: Item=1a00")):
        return fail(29, "the oil can carried to the music box was not used on it")
    move(STRIP_AWAY)
    ok, seen = wait_for_pixel(d, MUSIC_BOX_LID, lambda p: near(p, LID_COLOUR, 12), a.timeout)
    shot(os.path.join(a.out, "music_box.png"))
    if not ok:
        return fail(29, "the music box did not open: %s" % (seen,))
    if not wait_for(lambda: log_has(a.quest_log, "Quest completed: Oil the music box -- Quest="), a.timeout):
        return fail(30, "the music box quest did not complete")
    cells = [(cell(0), COIN_COLOUR), (cell(1), MAP_COLOUR), (cell(2), PANEL_COLOUR)]
    ok, seen = wait_for_points(d, cells, a.timeout)
    if not ok:
        return fail(30, "the strip did not close up after the use: %s" % (seen,))
    return 0


# The chest's close-up (data/locations/KESTRA/HALL_CHEST). Its content box
# (the lining, 500 x 300, with the frame strips on its left and bottom edges
# and their flowers: x -22..500, y 0..322) is centred on x 683 and on y 336,
# half the y of the interface's "inventory_label" (672): the lining lies at
# (444, 175)-(944, 475) on screen.
CHEST_CLICK = (925, 632)
LINING = (444, 175, 944, 475)
LINING_COLOUR = (0x3c, 0x6e, 0x8c)
FRAME_COLOUR = (0xa0, 0x80, 0x40)
WALL_COLOUR = (0x5a, 0x3a, 0x22)
# The hall's wall behind the backdrop (black at 60 %).
SHADED_WALL = tuple(int(c * 0.4) for c in WALL_COLOUR)
KEY = (539, 390)             # the key's centre (its shaft)
LOCK = (859, 320)            # the lock's centre (its keyhole)
BESIDE_LOCK = (660, 250)
KEY_COLOUR = (0xf0, 0xc0, 0x20)
KEYHOLE_COLOUR = (0x10, 0x10, 0x10)
CLOSE_BUTTON = (936, 183)
AWAY = (700, 740)            # over the interface panel, clear of every check point


def chest_points():
    """Check points of the open close-up and the colours they must show."""
    x0, y0, x1, y1 = LINING
    return [
        (BACKGROUND_PIXEL, SHADED_WALL),           # the backdrop over the hall
        ((x0 + 3, y0 + 20), LINING_COLOUR),  # the lining's four corners
        ((x1 - 3, y0 + 40), LINING_COLOUR),  # (below the close button)
        ((x0 + 3, y1 - 3), LINING_COLOUR),
        ((x1 - 3, y1 - 3), LINING_COLOUR),
        ((x0 - 10, 300), FRAME_COLOUR),      # the left frame strip
        ((650, y1 + 10), FRAME_COLOUR),      # the bottom frame strip
        ((x1 + 4, 300), SHADED_WALL),        # beside and above the lining
        ((870, y0 - 4), SHADED_WALL),        # (clear of the window and the mirror)
        (LOCK, KEYHOLE_COLOUR),
        (KEY, KEY_COLOUR),
    ]


def open_chest(a, d, opened):
    if not click_until([CHEST_CLICK], lambda: count_in(a.log, "KESTRA_HALL_CHEST: SCENE_SETUP") >= opened,
                       a.timeout):
        return False
    subprocess.run(["xdotool", "mousemove", str(AWAY[0]), str(AWAY[1])], check=True)
    return True


def play_chest(a, d):
    if not open_chest(a, d, 1):
        return fail(40, "the chest did not open its close-up")
    ok, seen = wait_for_points(d, chest_points(), a.timeout)
    shot(os.path.join(a.out, "chest.png"))
    if not ok:
        return fail(41, "the close-up is not centred over its backdrop: %s" % (seen,))
    if not drag_until(KEY, BESIDE_LOCK, lambda: log_has(a.log, "KESTRA_HALL_CHEST: key dropped beside the lock"),
                      a.timeout):
        return fail(42, "the drop beside the lock was not logged")
    subprocess.run(["xdotool", "mousemove", str(AWAY[0]), str(AWAY[1])], check=True)
    ok, seen = wait_for_points(d, [(KEY, KEY_COLOUR), (BESIDE_LOCK, LINING_COLOUR), (LOCK, KEYHOLE_COLOUR)],
                               a.timeout)
    if not ok:
        return fail(42, "the key did not go back: %s" % (seen,))
    if not drag_until(KEY, LOCK, lambda: log_has(a.log, "KESTRA_HALL_CHEST: key dropped on the lock"), a.timeout):
        return fail(43, "the drop on the lock was not logged")
    subprocess.run(["xdotool", "mousemove", str(AWAY[0]), str(AWAY[1])], check=True)
    ok, seen = wait_for_points(d, [(LOCK, KEY_COLOUR), (KEY, LINING_COLOUR)], a.timeout)
    shot(os.path.join(a.out, "chest_key.png"))
    if not ok:
        return fail(43, "the key does not sit in the lock: %s" % (seen,))
    if not click_until([CLOSE_BUTTON], lambda: log_has(a.log, "Closing pocket"), a.timeout):
        return fail(44, "the close button did not close the close-up")
    subprocess.run(["xdotool", "mousemove", str(AWAY[0]), str(AWAY[1])], check=True)
    gone = [(BACKGROUND_PIXEL, WALL_COLOUR), ((820, 200), WALL_COLOUR)]
    ok, seen = wait_for_points(d, gone, a.timeout, tol=4)
    shot(os.path.join(a.out, "chest_closed.png"))
    if not ok:
        return fail(45, "the backdrop or the close-up did not go: %s" % (seen,))
    if not wait_for(lambda: count_in(a.log, "KESTRA_HALL_CHEST: SCENE_UNLOAD") >= 1, a.timeout):
        return fail(45, "the close-up's layer was not destroyed")
    # Opened again, the close-up keeps the key in the lock.
    if not open_chest(a, d, 2):
        return fail(46, "the chest did not open its close-up again")
    ok, seen = wait_for_points(d, [(LOCK, KEY_COLOUR), (KEY, LINING_COLOUR), (BACKGROUND_PIXEL, SHADED_WALL)], a.timeout)
    if not ok:
        return fail(46, "the key is not in the lock any more: %s" % (seen,))
    if not click_until([CLOSE_BUTTON], lambda: count_in(a.log, "Closing pocket") >= 2, a.timeout):
        return fail(47, "the close button did not close the close-up again")
    return 0


def parse_args():
    ap = argparse.ArgumentParser()
    ap.add_argument("--log", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--timeout", type=float, default=90.0)
    ap.add_argument("--band", action="append", default=[])
    ap.add_argument("--last")
    ap.add_argument("--video-end", default="stop anim with name hall_mirror")
    # After the log has the moth's end: the moth and the flame's last frame
    # (x,y,r,g,b each); then a click that ripples a picture (x,y), whose
    # region (x0,y0,x1,y1) must change between two looks while a still one
    # beside it does not.
    ap.add_argument("--moth")
    ap.add_argument("--flame")
    ap.add_argument("--ripple-click")
    ap.add_argument("--ripple")
    ap.add_argument("--still")
    # Particle effects (regions x0,y0,x1,y1): the lamp's glow and a door's
    # glitter must show bright pixels that change between looks; a click on
    # the hearth (x,y) sends up embers whose region first changes, then, once
    # the burst has ended, is pixel-equal to what it was before the click.
    ap.add_argument("--glow")
    ap.add_argument("--door")
    ap.add_argument("--embers-click")
    ap.add_argument("--embers")
    ap.add_argument("--quest-log")
    # After the quest line: pick, drop, cancel, combine and use items.
    ap.add_argument("--inventory", action="store_true")
    # After the lamp: open, use and close the chest's close-up.
    ap.add_argument("--chest", action="store_true")
    # After the quest line: the attic's search (see play_attic).
    ap.add_argument("--attic", action="store_true")
    # After the attic: the shelf's pairs and the jars (see play_sets).
    ap.add_argument("--sets", action="store_true")
    return ap.parse_args()


def play(a, d, game):
    bands = [tuple(int(v) for v in b.split(",")) for b in a.band]
    last = tuple(int(v) for v in a.last.split(",")) if a.last else None
    step = find_game_window(a, d, game)
    if step:
        return step

    logo = os.path.join(a.out, "logo.png")

    def logo_look():
        shot(logo)
        return pixel(logo, *LOGO_PIXEL), pixel(logo, *BACKGROUND_PIXEL)

    def logo_shows(look):
        r, g, b = look[0]
        return r > 200 and g > 180 and b < 160
    seen = [None]

    def logo_stands():
        # Shown, and no longer fading in.
        if not logo_shows(logo_look()):
            return False
        stands, seen[0] = settles(logo_look, a.timeout)
        return stands and logo_shows(seen[0])
    if not wait_for(logo_stands, a.timeout):
        return fail(2, "the logo did not show: %s" % (pixel(logo, *LOGO_PIXEL),))
    logo_bg = seen[0][1]

    # One click, once the game takes input; the logo asks for the hall.
    def hall_requested():
        return log_has(a.log, "Change scene misc/2logo -&gt; kestra/hall requested") or \
            log_has(a.log, "Change scene misc/2logo -> kestra/hall requested")
    if not click_logo(a.log, hall_requested, a.timeout):
        return fail(3, "the logo did not answer the click")
    hall = os.path.join(a.out, "hall.png")

    def hall_shows():
        if not log_has(a.log, "Change scene misc/2logo -&gt; kestra/hall") and \
           not log_has(a.log, "Change scene misc/2logo -> kestra/hall"):
            return False
        # The fade has ended when the picture stands still.
        stands, p = settles(lambda: pixel(shot(hall), *BACKGROUND_PIXEL), a.timeout)
        return stands and p != logo_bg and sum(p) > 30
    # The clip plays while the hall fades in: the mirror must show its
    # bands before the clip ends.
    if bands:
        mirror = os.path.join(a.out, "mirror.png")
        seen = []

        def bands_show():
            seen[:] = [screen_pixel(d, x, y) for x, y, _, _, _ in bands]
            return all(near(p, b[2:]) for p, b in zip(seen, bands))
        ended = []

        def bands_or_end():
            if bands_show():
                return True
            ended[:] = [log_has(a.log, a.video_end)]
            return ended[0]
        if not close_window.wait_until(bands_or_end, a.timeout, 0.02) or (ended and ended[0]):
            shot(mirror)
            return fail(4, "the mirror did not show the clip's bands: %s" % (seen,))
        shot(mirror)

    if not wait_for(hall_shows, a.timeout):
        return fail(5, "the game scene did not show")
    # A new player's first visit: the tutorial card stands over the hall
    # until a click.
    if not close_first_visit_card(d, a.log, a.timeout):
        return fail(5, "the hall's tutorial card did not go")

    if a.glow and not effect_runs(d, a.glow, a.timeout):
        shot(os.path.join(a.out, "glow.png"))
        return fail(10, "no glow rises above the lamp")

    # The lamp counts its clicks. In the quest line the door is clicked
    # first (it leads nowhere yet): once the lamp has answered, that door
    # click was taken too.
    clicks = [DOOR_CLICK, LAMP_CLICK] if a.quest_log else [LAMP_CLICK]
    if not click_until(clicks, lambda: log_has(a.log, "lamp clicked 1"), a.timeout):
        return fail(6, "the lamp did not answer the click")

    if a.chest:
        step = play_chest(a, d)
        if step:
            return step

    if a.quest_log:
        step = play_quest_line(a, d)
        if step:
            return step
        if a.inventory:
            step = play_inventory(a, d)
            if step:
                return step
        if a.attic:
            step = play_attic(a, d)
            if step:
                return step
            if a.sets:
                step = play_sets(a, d)
                if step:
                    return step

    if last:
        if not wait_for(lambda: log_has(a.log, a.video_end), a.timeout):
            return fail(7, "the clip did not end")
        end = os.path.join(a.out, "mirror_end.png")
        got = pixel(shot(end), last[0], last[1])
        if not near(got, last[2:]):
            return fail(7, "the mirror does not hold the last picture: %s" % (got,))

    if a.moth:
        if not wait_for(lambda: log_has(a.log, "moth_flight finished"), a.timeout):
            return fail(8, "the moth's flight did not end")
        # The frame that shows the flight's end may come a little after the
        # log line on a loaded machine: look until both stand where they end.
        points = [(name, tuple(int(v) for v in spec.split(","))) for name, spec in
                  (("moth", a.moth), ("flame", a.flame))]
        seen = {}

        def animators_ended():
            for name, (x, y, r, g, b) in points:
                seen[name] = screen_pixel(d, x, y)
            return all(near(seen[name], p[2:], 12) for name, p in points)
        ended = wait_for(animators_ended, a.timeout)
        shot(os.path.join(a.out, "animators.png"))
        if not ended:
            return fail(8, "the moth or the flame is not where it should be: %s" % (seen,))

    if a.ripple:
        cx, cy = (int(v) for v in a.ripple_click.split(","))
        if not click_until([(cx, cy)], lambda: log_has(a.log, "window rippled"), a.timeout):
            return fail(9, "the window did not answer the click")
        # Away from the picture, so the pointer stands in neither region.
        subprocess.run(["xdotool", "mousemove", "700", "700"], check=True)

        def region(spec):
            return region_pixels(d, spec)
        # The ripple has to move the window's pixels while the wall beside it
        # keeps every pixel, however many frames the machine manages.
        first = (region(a.ripple), region(a.still))
        still_changed = []

        def window_moves():
            now = (region(a.ripple), region(a.still))
            if now[1] != first[1]:
                still_changed.append(True)
                return True
            return now[0] != first[0]
        moved = wait_for(window_moves, a.timeout)
        shot(os.path.join(a.out, "ripple.png"))
        if still_changed:
            return fail(9, "the still region beside the window changed")
        if not moved:
            return fail(9, "the rippled window stands still")

    if a.door and not effect_runs(d, a.door, a.timeout):
        shot(os.path.join(a.out, "door.png"))
        return fail(11, "the door does not glitter")

    if a.embers:
        # The pointer stands away from the region (the ripple's step left it
        # there) for the look before and after. The lamp's line above the
        # panel, which its click showed, crosses the region: the look before
        # is taken once the line has gone and the region stands still.
        subprocess.run(["xdotool", "mousemove", "700", "700"], check=True)
        if not wait_for(lambda: white_count(d, hint_line(300)) == 0, a.timeout):
            return fail(12, "the lamp's line above the panel did not go")
        stands, before = settles(lambda: region_pixels(d, a.embers), a.timeout)
        if not stands:
            return fail(12, "the embers' region did not stand still before the click")
        cx, cy = (int(v) for v in a.embers_click.split(","))
        if not click_until([(cx, cy)], lambda: log_has(a.log, "hearth clicked"), a.timeout):
            return fail(12, "the hearth did not answer the click")
        subprocess.run(["xdotool", "mousemove", "700", "700"], check=True)
        if not wait_for(lambda: region_pixels(d, a.embers) != before, a.timeout):
            return fail(12, "no embers flew")
        shot(os.path.join(a.out, "embers.png"))
        if not wait_for(lambda: region_pixels(d, a.embers) == before, a.timeout):
            shot(os.path.join(a.out, "embers_end.png"))
            return fail(12, "the embers' region did not come back to the scene without them")

    return 0


def main():
    return run_closing(play, parse_args())

if __name__ == "__main__":
    sys.exit(main())
