#!/usr/bin/python3
"""Plays one round of the sample game for the saved-game test and closes it.

Round "play": clicks the logo, waits for the hall, clicks the candle until
"Light the candle" is completed, picks the oil can, the three coins and the
left map half, goes through the door into the study, picks the right half
there and opens the music box with the oil can, then closes the window
there: the strip holds the coins, the left and the right map half.
Round "resume": clicks the logo and checks that the game goes on in the
study, where the player left it, with the music box open and the strip as
it was left; the study's back widget leads to the hall, where, without any
click, the candle's flame burns (the quest was kept).
Round "notice": clicks the logo, waits for the hall and checks that the
load-error notice shows.
Round "row": a save whose slots hold the oil can, the left and the right
map half over and over: clicks the logo, checks that the hall's strip shows
the first slots one a cell, that its right arrow brings the next slot into
the first cell, and that the item there is picked up, carried and sent back
to its cell with the right button.

--save FILE is checked first: its first 20 bytes must be the SHA-1 of the
rest, each result word least significant byte first.

usage: drive_saves.py --round play|resume|notice|row --log AppLog.html --quest-log QuestLog.html
                      --out DIR [--save Player.prog]
Exit code 0 when every step was seen; otherwise the failed step's number,
with a line on standard error."""
import argparse
import hashlib
import os
import sys

from Xlib import display

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import close_window  # noqa: E402
import drive_game as dg  # noqa: E402
import game_support as gs  # noqa: E402

CANDLE_CLICK = (330, 460)
FLAME_PIXEL = (330, 380)
FLAME = (0xff, 0xa0, 0x20)
NOTICE_PIXEL = (460, 30)
NOTICE = (0xc0, 0x20, 0x20)


def save_file_verifies(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 20:
        return False
    digest = hashlib.sha1(data[20:]).digest()
    stored = b"".join(digest[i:i + 4][::-1] for i in range(0, 20, 4))
    return data[:20] == stored


def leave_logo(a, d, scene):
    """Clicks the logo, which changes to scene; in the hall of a first
    visit, its tutorial card is closed with a click."""
    if not gs.wait_for(lambda: gs.log_has(a.log, "Change scene misc/2logo requested"), a.timeout):
        return gs.fail(2, "no logo")
    arrived = lambda: gs.scene_changed(a.log, "misc/2logo", scene)  # noqa: E731
    if not gs.click_logo(a.log, arrived, a.timeout):
        return gs.fail(3, "the logo did not lead to %s" % scene)
    if scene == "kestra/hall" and not gs.close_first_visit_card(d, a.log, a.timeout):
        return gs.fail(3, "the hall's tutorial card did not go")
    return 0


def study_shows(a, d, name):
    ok, seen = gs.wait_for_pixel(d, dg.STUDY_PIXEL, lambda p: gs.near(p, dg.STUDY_WALL), a.timeout)
    gs.shot(os.path.join(a.out, name))
    return ok, seen


# The strip as the play round leaves it, cell by cell, and the first
# empty cell after it.
LEFT_STRIP = [(dg.cell(0), dg.COIN_COLOUR), (dg.cell(1), dg.MAP_LEFT_COLOUR), (dg.cell(2), dg.MAP_RIGHT_COLOUR),
              (dg.cell(3), dg.PANEL_COLOUR)]
HALL_PICKUPS = [("oilcan", dg.OILCAN_PICKUP)] + [("coin%d" % (i + 1), xy) for i, xy in enumerate(dg.COIN_PICKUPS)] + \
    [("map_left", dg.MAP_LEFT_PICKUP)]


def pick(a, name, xy):
    return gs.click_until([xy], lambda: gs.log_has(a.log, "picked " + name), a.timeout)


def play_items(a, d):
    """In the hall: the items picked; in the study: the right map half
    picked and the oil can used on the music box."""
    for name, xy in HALL_PICKUPS:
        if not pick(a, name, xy):
            return gs.fail(8, "the %s was not picked" % name)
    if not gs.wait_for(lambda: gs.log_has(a.log, "Main group item added: coins"), a.timeout):
        return gs.fail(8, "the coins did not join their group item")
    study = lambda: gs.scene_changed(a.log, "kestra/hall", "kestra/study")  # noqa: E731
    if not gs.click_until([dg.DOOR_CLICK], study, a.timeout):
        return gs.fail(9, "the door did not open the study")
    ok, seen = study_shows(a, d, "study.png")
    if not ok:
        return gs.fail(9, "the study did not show: %s" % (seen,))
    if not pick(a, "map_right", dg.MAP_RIGHT_PICKUP):
        return gs.fail(10, "the right map half was not picked")
    ok, seen = gs.wait_for_pixel(d, dg.cell(3), lambda p: gs.near(p, dg.MAP_RIGHT_COLOUR, 12), a.timeout)
    if not ok:
        return gs.fail(10, "the right map half is not in the fourth cell: %s" % (seen,))
    if not dg.drop_item(a, d, "oilcan", dg.cell(0), dg.MUSIC_BOX, dg.OILCAN_COLOUR,
                        lambda: gs.log_has(a.quest_log, "Used: Item=1a00")):
        return gs.fail(11, "the oil can carried to the music box was not used on it")
    if not gs.wait_for(lambda: gs.log_has(a.quest_log, "Quest completed: Oil the music box -- Quest="), a.timeout):
        return gs.fail(11, "the oil can did not open the music box")
    gs.move(dg.STRIP_AWAY)
    return left_as_played(a, d, "played.png", 12)


# The coins' count "3/3", drawn in white over the top of their cell.
COUNT_REGION = "306,684,346,703"


def left_as_played(a, d, picture, step):
    """The music box open and the strip as the play round left it, the
    coins with their count."""
    ok, seen = gs.wait_for_points(d, [(dg.MUSIC_BOX_LID, dg.LID_COLOUR)] + LEFT_STRIP, a.timeout)
    counted = ok and gs.wait_for(lambda: gs.white_count(d, COUNT_REGION) >= 8, a.timeout)
    gs.shot(os.path.join(a.out, picture))
    if not ok:
        return gs.fail(step, "the music box or the strip is not as left: %s" % (seen,))
    if not counted:
        return gs.fail(step, "the coins show no count: %d light pixels" % gs.white_count(d, COUNT_REGION))
    return 0


# The row of the round "row": slot k holds ROW[k % 3]; the normal strip's
# right arrow.
ROW = [("oilcan", dg.OILCAN_COLOUR), ("map_left", dg.MAP_LEFT_COLOUR), ("map_right", dg.MAP_RIGHT_COLOUR)]
SCROLL_RIGHT = (775, 716)


def row_from(first):
    """The five cells of the strip's frame holding the slots from first on."""
    return [(dg.cell(i), ROW[(first + i) % len(ROW)][1]) for i in range(5)]


def play_row(a, d):
    gs.move(dg.STRIP_AWAY)
    ok, seen = gs.wait_for_points(d, row_from(0), a.timeout)
    gs.shot(os.path.join(a.out, "row.png"))
    if not ok:
        return gs.fail(13, "the strip does not show the first slots one a cell: %s" % (seen,))
    # One press moves the row on by one slot: the second slot leads.
    if not gs.click_until([SCROLL_RIGHT], lambda: all(gs.near(gs.screen_pixel(d, *xy), colour, 12)
                                                      for xy, colour in row_from(1)), a.timeout):
        gs.shot(os.path.join(a.out, "row_scrolled.png"))
        return gs.fail(14, "the right arrow did not bring the next slot into the first cell")
    gs.shot(os.path.join(a.out, "row_scrolled.png"))
    name, colour = ROW[1]
    flights = gs.count_in(a.log, "Item fly from ")
    if not dg.drop_item(a, d, name, dg.cell(0), dg.HALL_FLOOR, colour,
                        lambda: gs.count_in(a.log, "Item fly from ") > flights, button="3"):
        return gs.fail(15, "the %s in the first cell was not picked up, carried and sent back" % name)
    gs.move(dg.STRIP_AWAY)
    ok, seen = dg.flown_back(a, d, flights, dg.cell(0), colour)
    if not ok:
        return gs.fail(15, "the %s did not come back to the first cell: %s" % (name, seen))
    ok, seen = gs.wait_for_points(d, row_from(1), a.timeout)
    gs.shot(os.path.join(a.out, "row_back.png"))
    if not ok:
        return gs.fail(16, "the strip is not as it was before the drag: %s" % (seen,))
    return 0


def play_round(a, d):
    step = leave_logo(a, d, "kestra/study" if a.round == "resume" else "kestra/hall")
    if step:
        return step
    if a.round == "play":
        done = lambda: gs.log_has(a.quest_log, "Quest completed: Light the candle -- Quest=")  # noqa: E731
        if not gs.click_until([CANDLE_CLICK], done, a.timeout):
            return gs.fail(4, "the candle click did not complete its quest")
        ok, seen = gs.wait_for_pixel(d, FLAME_PIXEL, lambda p: gs.near(p, FLAME), a.timeout)
        if not ok:
            return gs.fail(5, "the flame did not light: %s" % (seen,))
        if not gs.wait_for(lambda: gs.log_has(a.quest_log, "Quest start: Visit the study -- Quest="), a.timeout):
            return gs.fail(5, "the study quest did not start")
        step = play_items(a, d)
        if step:
            return step
    elif a.round == "resume":
        ok, seen = study_shows(a, d, "resumed_study.png")
        if not ok:
            return gs.fail(6, "the game did not go on in the study: %s" % (seen,))
        gs.move(dg.STRIP_AWAY)
        step = left_as_played(a, d, "resumed_study.png", 6)
        if step:
            return step
        hall = lambda: gs.scene_changed(a.log, "kestra/study", "kestra/hall")  # noqa: E731
        if not gs.click_until([dg.BACK_CLICK], hall, a.timeout):
            return gs.fail(6, "the study's back widget did not lead to the hall")
        ok, seen = gs.wait_for_pixel(d, FLAME_PIXEL, lambda p: gs.near(p, FLAME), a.timeout)
        gs.shot(os.path.join(a.out, "resumed.png"))
        if not ok:
            return gs.fail(6, "the flame of the kept quest does not burn: %s" % (seen,))
    elif a.round == "row":
        step = play_row(a, d)
        if step:
            return step
    else:
        ok, seen = gs.wait_for_pixel(d, NOTICE_PIXEL, lambda p: gs.near(p, NOTICE), a.timeout)
        gs.shot(os.path.join(a.out, "notice.png"))
        if not ok:
            return gs.fail(7, "no load-error notice: %s" % (seen,))
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--round", choices=["play", "resume", "notice", "row"], required=True)
    ap.add_argument("--log", required=True)
    ap.add_argument("--quest-log", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--save")
    ap.add_argument("--timeout", type=float, default=90.0)
    a = ap.parse_args()
    if a.save and not save_file_verifies(a.save):
        return gs.fail(1, "the save file does not verify: %s" % a.save)
    d = display.Display()
    delete_atom = d.intern_atom("WM_DELETE_WINDOW")
    protocols_atom = d.intern_atom("WM_PROTOCOLS")
    found = []

    def window():
        found[:] = [close_window.find_window(d, "Quillmoor", delete_atom, protocols_atom)]
        return found[0] is not None
    if not gs.wait_for(window, a.timeout):
        return gs.fail(1, "no game window")
    gs.use_game_window(d, found[0])
    try:
        return play_round(a, d)
    finally:
        close_window.send_delete(d, found[0], delete_atom, protocols_atom)


if __name__ == "__main__":
    sys.exit(main())
