#!/usr/bin/python3
"""A double click on the options panel's "Change player" bar, as a player
makes it, and what it leaves on Player2's screen.

From the logo into the hall (Player's first visit: its tutorial card is
closed by a click), the panel opened, and a double click (two clicks 150 ms
apart, the pointer kept still) on the bar: one change, to Player2, whose
new game begins in the hall with its tutorial card. The second press was
made for the panel: it must not close the card nor click the lamp under
it, however soon the card came up ("quick": the change as fast as the
machine makes it; "slow": the test made the hall's load take a second, so
that the second press is read right after the card's first frame). Once
the game has read both presses and taken input again, the card still
shows; a later single click closes it, and the lamp was never clicked.

Every click but the double click is made once the window's _ORV_INPUT
property says the game takes a press that begins a new click series; it is
made again only when the log says the game did not take it.

usage: drive_double_click.py --round quick|slow --log AppLog.html --out DIR
                             [--quest-log QuestLog.html (not read)]
Exit code 0 when every step was seen; otherwise the failed step's number,
with a line on standard error."""
import argparse
import os
import subprocess
import sys
import time

from Xlib import Xatom

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import drive_game as dg  # noqa: E402
import drive_options  # noqa: E402
import game_support as gs  # noqa: E402

NOT_TAKEN = "Press of a click series begun before the screen showed: not taken"
LAMP = "KESTRA_HALL: lamp clicked"


def input_state(d, win):
    """(frame, ready) from the window's _ORV_INPUT, or None."""
    prop = win.get_full_property(d.intern_atom("_ORV_INPUT"), Xatom.CARDINAL)
    if prop is None or prop.format != 32 or len(prop.value) != 2:
        return None
    return int(prop.value[0]), int(prop.value[1])


def wait_ready(a, d, win, after_frame=-1):
    """Waits until a frame later than after_frame says a press will be
    taken; that frame's number, or None."""
    found = gs.wait_for_found(lambda: (lambda s: s[0] if s and s[1] == 1 and s[0] > after_frame else None)(
        input_state(d, win)), a.timeout)
    return found


def click_taken(a, d, win, xy, effect):
    """Clicks xy once the game takes a press, until effect holds: again only
    when the log says the press was not taken (a screen came up between the
    look and the press). Whether effect held."""
    deadline = time.time() + a.timeout * gs.close_window.TIME_SCALE
    gs.move(xy)
    while time.time() < deadline:
        if wait_ready(a, d, win) is None:
            return False
        refused = gs.count_in(a.log, NOT_TAKEN)
        subprocess.run(["xdotool", "click", "1"], check=True)
        if gs.wait_for(lambda: effect() or gs.count_in(a.log, NOT_TAKEN) > refused, a.timeout) and effect():
            return True
    return effect()


def play(a, d, game):
    step = gs.find_game_window(a, d, game)
    if step:
        return step
    win = game["window"][0]
    if not gs.wait_for(lambda: gs.log_has(a.log, "Change scene misc/2logo requested"), a.timeout):
        return gs.fail(2, "no logo")
    if not click_taken(a, d, win, gs.LOGO_CLICK, lambda: gs.scene_changed(a.log, "misc/2logo", "kestra/hall")):
        return gs.fail(3, "the logo did not lead to the hall")
    # Player's first visit: the card, closed by a click.
    if not gs.wait_for(lambda: gs.card_shows(d), a.timeout):
        return gs.fail(4, "Player's hall shows no tutorial card")
    if not click_taken(a, d, win, gs.NOWHERE, lambda: not gs.card_shows(d)):
        return gs.fail(5, "a click did not close Player's card")
    setups = gs.count_in(a.log, "MISC_OPTIONS: SCENE_SETUP")
    if not click_taken(a, d, win, drive_options.OPTIONS_BUTTON,
                       lambda: gs.count_in(a.log, "MISC_OPTIONS: SCENE_SETUP") > setups):
        return gs.fail(6, "the options button did not open the panel")
    panel = drive_options.PANEL_PIXEL
    if not gs.wait_for(lambda: gs.near(gs.screen_pixel(d, *panel), drive_options.PANEL_COLOUR, 12), a.timeout):
        return gs.fail(6, "the panel does not show")

    # The double click, once the panel takes presses.
    lamp_before = gs.count_in(a.log, LAMP)
    refused = gs.count_in(a.log, NOT_TAKEN)
    rebuilds = dg.change_count(a.log, "kestra/hall", "kestra/hall")
    cards = gs.count_in(a.log, "UI_TUTORIAL_MSG_BOX: shown")
    gs.move(drive_options.button("change_player"))
    if wait_ready(a, d, win) is None:
        return gs.fail(7, "the panel never took input")
    subprocess.run(["xdotool", "click", "--repeat", "2", "--delay", "150", "1"], check=True)
    # Both presses are in the game's queue now; a pump after the frame
    # shown next but one has read them.
    sent = input_state(d, win)
    if sent is None:
        return gs.fail(8, "the window has no _ORV_INPUT")
    if not gs.wait_for(lambda: gs.log_has(a.log, "MISC_OPTIONS: player Player2"), a.timeout):
        return gs.fail(8, "the first press did not change the player (not taken: %d)" %
                       (gs.count_in(a.log, NOT_TAKEN) - refused))
    if not gs.wait_for(lambda: dg.change_count(a.log, "kestra/hall", "kestra/hall") > rebuilds, a.timeout):
        return gs.fail(9, "the hall was not built again after the change")
    if not gs.wait_for(lambda: gs.count_in(a.log, "UI_TUTORIAL_MSG_BOX: shown") > cards, a.timeout):
        return gs.fail(10, "Player2's card did not load")
    # Read and handled: the game takes input again after Player2's card
    # came up, in a frame after both presses were queued.
    if wait_ready(a, d, win, sent[0] + 2) is None:
        return gs.fail(11, "the game did not take input again after the change")
    if gs.count_in(a.log, LAMP) != lamp_before:
        return gs.fail(12, "the second press clicked the lamp under Player2's card")
    gs.shot(os.path.join(a.out, "double_click_card_%s.png" % a.round))
    if not gs.card_shows(d):
        return gs.fail(13, "Player2's card does not show after the double click")
    changes = gs.count_in(a.log, "MISC_OPTIONS: player ")
    if changes != 1:
        return gs.fail(14, "the double click made %d changes" % changes)
    print("second press: %d not taken for the screen" % (gs.count_in(a.log, NOT_TAKEN) - refused), file=sys.stderr)

    # A click of its own closes the card.
    if not click_taken(a, d, win, gs.NOWHERE, lambda: not gs.card_shows(d)):
        return gs.fail(15, "a later click did not close Player2's card")
    if gs.count_in(a.log, LAMP) != lamp_before:
        return gs.fail(16, "the lamp was clicked")
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--round", choices=["quick", "slow"], required=True)
    ap.add_argument("--log", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--quest-log")
    ap.add_argument("--timeout", type=float, default=90.0)
    a = ap.parse_args()
    return gs.run_closing(play, a)


if __name__ == "__main__":
    sys.exit(main())
