#!/usr/bin/python3
"""Plays the sample game's options panel in a running game window, the way a
player would, and reports what it saw.

From the hall, the interface's options button opens the panel on DIALOG:
"music" lowers the music volume; "cursor" switches the custom cursor off,
after which the cursor picture no longer shows at the pointer; "picture"
saves the hall lamp's picture into the documents folder and a message box
says so, closed by its OK; "full screen" (refused: the screen, 1366 by 768,
is too small for the window) takes the panel away, and the message box
that says why shows with nothing of the panel beside it, closed by its OK;
opened again, "change player" changes to Player2 and the panel goes with
the change; opened again, "website" starts the stand-in xdg-open, which
must record exactly the one address; "close" takes the panel away.

With --fullscreen (the game started in window mode on a larger screen,
without --record and --documents): from the hall, the panel's "full screen"
bar switches to full screen; the game starts again, in full screen, in the
hall, and that new copy is the one closed at the end.

usage: drive_options.py --log AppLog.html --out DIR --record FILE --documents DIR
Exit code 0 when every step was seen; otherwise the failed step's number,
with a line on standard error."""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import close_window  # noqa: E402
from game_support import (NOWHERE, LOGO_CLICK, card_shows, click_logo, click_until,  # noqa: E402
                          close_first_visit_card, column, count_in, fail, find_game_window, hover, log_has, move,
                          near, ok_button, region_pixels, run_closing, scene_changed, screen_pixel, shot,
                          use_game_window, wait_for, wait_for_found, widget_rects)

OPTIONS_BUTTON = (850, 720)
PANEL = (433, 150)
# The panel's buttons, 300 by 40, from y 60 in steps of 50.
BUTTONS = ["music_low", "cursor_toggle", "save_picture", "change_player", "website", "fullscreen_toggle", "close"]
PANEL_PIXEL = (445, 170)
PANEL_COLOUR = (0xd8, 0xd0, 0xb8)
PANEL_BOX = (433, 150, 933, 560)
# The bars' colours, top down (tools/sample-game/pictures).
BAR_COLOURS = [(0x30, 0x60, 0xc0), (0xc0, 0xa0, 0x30), (0x30, 0xa0, 0x60), (0xa0, 0x40, 0xa0),
               (0x20, 0x90, 0xa0), (0xc0, 0x60, 0x20), (0xa0, 0x30, 0x30)]
# The pointer rests on the hall's wall; the cursor picture's inside sits a
# little right of and below the hot spot: the arrow is white, the hand skin.
REST = (560, 130)
CURSOR_OFFSET = (4, 12)
CURSOR_COLOURS = [(0xff, 0xff, 0xff), (0xf0, 0xc8, 0xa0)]
# The message box (UI/MSGBOX, from x 433 to 933, as high as its text) over
# the panel.
BOX_PIXEL = (437, 400)
BOX_COLOUR = (0xf0, 0xe6, 0xc8)
# The box's frame above and below its cream middle (UI/MSGBOX's "top" and
# "bottom").
BOX_TOP = 30
BOX_BOTTOM = 60
ADDRESS = "https://example.org/quillmoor"
PICTURE = "quillmoor_lamp.jpg"


def button(name):
    i = BUTTONS.index(name)
    return (PANEL[0] + 100 + 150, PANEL[1] + 60 + 50 * i + 20)


def panel_beside_box(d):
    """The pixels of the panel's colours (its own or a bar's) within the
    panel's place above and below a message box (which is as wide as the
    panel), or None while no box with an OK button shows."""
    if ok_button(d) is None:
        return None
    x0, y0, x1, y1 = PANEL_BOX
    rows = [y for y, p in enumerate(column(d, BOX_PIXEL[0], 0, 768)) if near(p, BOX_COLOUR, 8)]
    if not rows:
        return None
    top, bottom = rows[0] - BOX_TOP, rows[-1] + 1 + BOX_BOTTOM
    # The hall's mirror reaches into the panel's place: its clip's last
    # picture is near a bar's colour, and when the clip ends depends on how
    # fast the game runs. What lies there is no part of the panel.
    mx, my, mw, mh = widget_rects("KESTRA/HALL")["mirror"]
    seen = 0
    for band in ((y0, min(top, y1)), (max(bottom, y0), y1)):
        if band[1] <= band[0]:
            continue
        data = region_pixels(d, "%d,%d,%d,%d" % (x0, band[0], x1, band[1]))
        for i in range(0, len(data), 4):
            x, y = x0 + (i // 4) % (x1 - x0), band[0] + (i // 4) // (x1 - x0)
            if mx <= x < mx + mw and my <= y < my + mh:
                continue
            p = (data[i + 2], data[i + 1], data[i])
            if any(near(p, c, 12) for c in [PANEL_COLOUR] + BAR_COLOURS):
                seen += 1
    return seen


def parse_args():
    ap = argparse.ArgumentParser()
    ap.add_argument("--log", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--record")
    ap.add_argument("--documents")
    ap.add_argument("--fullscreen", action="store_true")
    ap.add_argument("--timeout", type=float, default=90.0)
    a = ap.parse_args()
    if not a.fullscreen and (a.record is None or a.documents is None):
        ap.error("--record and --documents are needed unless --fullscreen")
    return a


def play(a, d, game):
    step = find_game_window(a, d, game)
    if step:
        return step

    # The pointer rests on the wall, put there once the game takes input
    # (a move the game drops while it refuses input would leave the cursor
    # picture behind).
    def cursor_pixel():
        return screen_pixel(d, REST[0] + CURSOR_OFFSET[0], REST[1] + CURSOR_OFFSET[1])

    def cursor_shows():
        return any(near(cursor_pixel(), c, 24) for c in CURSOR_COLOURS)

    def pressed(name, then):
        return click_until([button(name)], then, a.timeout)

    # The logo waits for its click; then the hall.
    if not click_logo(a.log, lambda: scene_changed(a.log, "misc/2logo", "kestra/hall"), a.timeout):
        return fail(2, "the logo did not lead to the hall")
    if not wait_for(lambda: log_has(a.log, "KESTRA_HALL: SCENE_SETUP"), a.timeout):
        return fail(2, "the hall did not set up")
    if not close_first_visit_card(d, a.log, a.timeout):
        return fail(2, "the hall's tutorial card did not go")
    if not hover(REST, a.timeout) or not wait_for(cursor_shows, a.timeout):
        shot(os.path.join(a.out, "cursor_on.png"))
        return fail(2, "the custom cursor does not show: %s" % (cursor_pixel(),))

    # The panel over the hall.
    if not click_until([OPTIONS_BUTTON], lambda: log_has(a.log, "MISC_OPTIONS: SCENE_SETUP"), a.timeout):
        return fail(3, "the options button did not open the panel")
    if not wait_for(lambda: near(screen_pixel(d, *PANEL_PIXEL), PANEL_COLOUR, 12), a.timeout):
        shot(os.path.join(a.out, "options.png"))
        return fail(3, "the panel does not show: %s" % (screen_pixel(d, *PANEL_PIXEL),))
    shot(os.path.join(a.out, "options.png"))

    if not pressed("music_low", lambda: log_has(a.log, "MISC_OPTIONS: music_low")):
        return fail(4, "the music button did not answer")

    if not pressed("cursor_toggle", lambda: log_has(a.log, "MISC_OPTIONS: custom cursor False")):
        return fail(5, "the cursor button did not switch the custom cursor off")
    if not hover(REST, a.timeout) or not wait_for(lambda: not cursor_shows(), a.timeout):
        shot(os.path.join(a.out, "cursor_off.png"))
        return fail(5, "the cursor picture still shows: %s" % (cursor_pixel(),))
    shot(os.path.join(a.out, "cursor_off.png"))

    picture = os.path.join(a.documents, PICTURE)
    if not pressed("save_picture", lambda: os.path.isfile(picture)):
        return fail(6, "the lamp's picture did not land in %s" % a.documents)
    if not wait_for(lambda: log_has(a.log, "MISC_OPTIONS: picture saved"), a.timeout):
        return fail(6, "the script was not told that the picture was saved")
    # A message box over the panel says where it went; its OK closes it.
    if not wait_for(lambda: log_has(a.log, "UI_MSGBOX: shown"), a.timeout):
        return fail(6, "no message box told of the saved picture")
    if not wait_for(lambda: near(screen_pixel(d, *BOX_PIXEL), BOX_COLOUR, 8), a.timeout):
        shot(os.path.join(a.out, "saved.png"))
        return fail(6, "the saved picture's box does not show: %s" % (screen_pixel(d, *BOX_PIXEL),))
    shot(os.path.join(a.out, "saved.png"))
    if not wait_for(lambda: ok_button(d) is not None, a.timeout):
        return fail(6, "the saved picture's box shows no OK button")
    if not click_until([ok_button(d)], lambda: log_has(a.log, "UI_MSGBOX: closed"), a.timeout):
        return fail(6, "OK did not close the saved picture's box")

    # The screen is too small for the window: the switch is refused, the
    # panel goes and the box that says why stands alone over the hall.
    if not pressed("fullscreen_toggle", lambda: log_has(a.log, "MISC_OPTIONS: full screen False")):
        return fail(7, "the full-screen bar did not answer")
    if not wait_for(lambda: count_in(a.log, "UI_MSGBOX: shown") >= 2, a.timeout):
        return fail(7, "no message box told why the window was refused")
    move(REST)
    seen = [None]

    def box_alone():
        seen[0] = panel_beside_box(d)
        return seen[0] == 0
    alone = wait_for(box_alone, a.timeout)
    shot(os.path.join(a.out, "refused.png"))
    if not alone:
        return fail(7, "the panel shows beside the refused switch's box (%s pixels of its colours)" % (seen[0],))
    if not click_until([ok_button(d)], lambda: count_in(a.log, "UI_MSGBOX: closed") >= 2, a.timeout):
        return fail(7, "OK did not close the refused switch's box")
    if not click_until([OPTIONS_BUTTON], lambda: count_in(a.log, "MISC_OPTIONS: SCENE_SETUP") >= 2, a.timeout):
        return fail(7, "the options button did not open the panel after the box")

    cards = count_in(a.log, "KESTRA_HALL: tutorial shown")
    if not pressed("change_player", lambda: log_has(a.log, "MISC_OPTIONS: player Player2")):
        return fail(8, "the change-player bar did not change the player")
    if not wait_for(lambda: not near(screen_pixel(d, *PANEL_PIXEL), PANEL_COLOUR, 12), a.timeout):
        return fail(8, "the panel stayed after the change")
    # The new player's hall shows his tutorial card, which a click closes;
    # then the panel opens again over his hall.
    if not wait_for(lambda: count_in(a.log, "KESTRA_HALL: tutorial shown") > cards and card_shows(d), a.timeout):
        return fail(8, "the new player's hall shows no tutorial card")
    if not click_until([NOWHERE], lambda: not card_shows(d), a.timeout):
        return fail(8, "a click did not close the new player's tutorial card")
    if not click_until([OPTIONS_BUTTON], lambda: count_in(a.log, "MISC_OPTIONS: SCENE_SETUP") >= 3, a.timeout):
        return fail(8, "the options button did not open the panel again")
    if not wait_for(lambda: near(screen_pixel(d, *PANEL_PIXEL), PANEL_COLOUR, 12), a.timeout):
        return fail(8, "the panel does not show again: %s" % (screen_pixel(d, *PANEL_PIXEL),))

    def recorded():
        try:
            with open(a.record, encoding="utf-8") as f:
                return f.read()
        except OSError:
            return ""
    if not click_until([button("website")], lambda: recorded() != "", a.timeout):
        return fail(9, "the website button did not start xdg-open")
    # One address; that no second start follows is checked on the record
    # once the game has ended.
    if recorded().splitlines()[0] != ADDRESS:
        return fail(9, "xdg-open got %r" % (recorded(),))

    if not pressed("close", lambda: not near(screen_pixel(d, *PANEL_PIXEL), PANEL_COLOUR, 12)):
        shot(os.path.join(a.out, "closed.png"))
        return fail(10, "the close button did not take the panel away")
    shot(os.path.join(a.out, "closed.png"))
    return 0


# The full-screen bar's colour, left of its label.
FULLSCREEN_COLOUR = (0xc0, 0x60, 0x20)
# The hall's wall (drive_game.py).
BACKGROUND_PIXEL = (220, 350)
HALL_WALL = (0x5a, 0x3a, 0x22)


def window_box(d, win):
    """Where the window stands on the screen and its size: x, y, w, h."""
    at = d.screen().root.translate_coords(win, 0, 0)
    geometry = win.get_geometry()
    return at.x, at.y, geometry.width, geometry.height


def play_fullscreen(a, d, game):
    step = find_game_window(a, d, game)
    if step:
        return step
    old = game["window"][0]
    x0, y0, _, _ = window_box(d, old)

    def at(xy):
        return (x0 + xy[0], y0 + xy[1])

    if not click_logo(a.log, lambda: scene_changed(a.log, "misc/2logo", "kestra/hall"), a.timeout, at(LOGO_CLICK)):
        return fail(2, "the logo did not lead to the hall")
    if not wait_for(lambda: log_has(a.log, "KESTRA_HALL: SCENE_SETUP"), a.timeout):
        return fail(2, "the hall did not set up")
    if not close_first_visit_card(d, a.log, a.timeout, (x0, y0)):
        return fail(2, "the hall's tutorial card did not go")
    if not click_until([at(OPTIONS_BUTTON)], lambda: log_has(a.log, "MISC_OPTIONS: SCENE_SETUP"), a.timeout):
        return fail(3, "the options button did not open the panel")
    bar = button("fullscreen_toggle")
    bar_edge = at((bar[0] - 140, bar[1]))
    if not wait_for(lambda: near(screen_pixel(d, *at(PANEL_PIXEL)), PANEL_COLOUR, 12) and
                    near(screen_pixel(d, *bar_edge), FULLSCREEN_COLOUR, 12), a.timeout):
        shot(os.path.join(a.out, "options_fullscreen.png"))
        return fail(3, "the panel does not show its full-screen bar: %s" % (screen_pixel(d, *bar_edge),))
    move(at(REST))
    shot(os.path.join(a.out, "options_fullscreen.png"))

    screen = d.screen()

    def new_copy():
        """The game's window covering the screen: the old one is smaller.
        (The X server may give the new copy's window the old one's id.)"""
        delete_atom, protocols_atom = game["window"][1], game["window"][2]
        win = close_window.find_window(d, "Quillmoor", delete_atom, protocols_atom)
        if win is None:
            return None
        try:
            box = window_box(d, win)
        except Exception:
            return None
        return win if box[2:] == (screen.width_in_pixels, screen.height_in_pixels) else None

    def switched():
        return log_has(a.log, "MISC_OPTIONS: full screen True") or new_copy() is not None
    if not click_until([at(bar)], switched, a.timeout):
        return fail(4, "the full-screen bar did not answer")
    # The new copy: full screen, its own log, straight in the hall. The
    # window the wait found is the one kept (a second look could come while
    # the new copy has its window unmapped for a moment and find none).
    win = wait_for_found(new_copy, a.timeout)
    if win is None:
        return fail(5, "no full-screen window of a new copy")
    game["window"] = (win,) + game["window"][1:]
    use_game_window(d, win)

    def restarted_in_hall():
        return log_has(a.log, "KESTRA_HALL: SCENE_SETUP") and not log_has(a.log, "MISC_OPTIONS")
    if not wait_for(restarted_in_hall, a.timeout):
        return fail(6, "the new copy did not set the hall up")
    # The hall's wall fills the screen's width: the game's 1366 by 768
    # stretched over the whole screen.
    wall = (BACKGROUND_PIXEL[0] * screen.width_in_pixels // 1366, BACKGROUND_PIXEL[1] * screen.height_in_pixels // 768)
    move((screen.width_in_pixels - 1, screen.height_in_pixels - 1))
    ok = wait_for(lambda: near(screen_pixel(d, *wall), HALL_WALL, 6), a.timeout)
    shot(os.path.join(a.out, "fullscreen_hall.png"))
    if not ok:
        return fail(6, "the new copy does not show the hall over the screen: %s" % (screen_pixel(d, *wall),))
    return 0


def main():
    a = parse_args()
    return run_closing(play_fullscreen if a.fullscreen else play, a)


if __name__ == "__main__":
    sys.exit(main())
