#!/usr/bin/python3
"""Plays the hall's lockbox and keeper in a running game window, the way a
player would, and reports what it saw.

After the logo and the hall (as drive_game.py): the lockbox is clicked and
its question answered with yes; the mini-game starts (the interface hears
SKIP_STARTED, the game's script MINIGAME_ACTIVATED); the three tiles are
pressed in order, the script hears MINIGAME_FINISHED, the quest log has the
completed game and the game returns to the hall. Then the keeper is clicked:
the first click on the dialog reaches the first talk quest (the log names
the next one), the second reaches the last and the dialog closes. The window
is then closed with a WM_DELETE_WINDOW message.

usage: drive_dialogs.py --log AppLog.html --quest-log QuestLog.html --out DIR
Exit code 0 when every step was seen; otherwise the failed step's number,
with a line on standard error."""
import argparse
import os
import sys
import time


sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from game_support import (run_closing, find_game_window, LOGO_CLICK, click, click_until, fail, log_has, scene_changed, screen_pixel,  # noqa: E402
                          shot, wait_for)

LOCKBOX_CLICK = (460, 490)       # the hall's lockbox
KEEPER_CLICK = (900, 400)        # the hall's keeper
TILE_CLICKS = [(463, 380), (683, 380), (903, 380)]   # the lockbox's tiles, in order
DIALOG_CLICK = (1000, 640)       # on the dialog's text window once it has come up
STILL_PIXEL = (220, 350)  # clear of the task panel


def stands_still(d, timeout):
    """True once two looks a moment apart show the same pixel (a fade is over)."""
    def still():
        first = screen_pixel(d, *STILL_PIXEL)
        time.sleep(0.3)
        return screen_pixel(d, *STILL_PIXEL) == first
    return wait_for(still, timeout)


def play(a, d, game):
    step = find_game_window(a, d, game)
    if step:
        return step

    # The logo, then the hall.
    if not wait_for(lambda: log_has(a.log, "Change scene misc/2logo") and log_has(a.log, "First frame drawn"),
                    a.timeout):
        return fail(2, "the logo did not show")
    if not click_until([LOGO_CLICK], lambda: scene_changed(a.log, "misc/2logo", "kestra/hall"), a.timeout):
        return fail(3, "the logo did not lead to the hall")
    if not wait_for(lambda: log_has(a.log, "KESTRA_HALL: SCENE_SETUP"), a.timeout) or not stands_still(d, a.timeout):
        return fail(4, "the hall did not show")
    return play_lockbox(a, d) or play_keeper(a, d)


def play_lockbox(a, d):
    """From the hall: the lockbox's question answered with yes, the mini-game
    won with its three tiles, and back in the hall."""
    # The lockbox asks first; yes opens the mini-game.
    if not click_until([LOCKBOX_CLICK], lambda: log_has(a.log, "KESTRA_HALL: lockbox clicked"), a.timeout):
        return fail(5, "the lockbox did not answer the click")
    if not wait_for(lambda: log_has(a.log, "KESTRA_HALL: lockbox question shown"), a.timeout):
        return fail(6, "the lockbox's question did not show")
    if not stands_still(d, a.timeout):
        return fail(6, "the question box did not settle")
    shot(os.path.join(a.out, "lockbox_question.png"))
    if not click_until([a.yes], lambda: log_has(a.log, "KESTRA_HALL: lockbox opened"), a.timeout):
        return fail(6, "yes did not open the lockbox")
    if not wait_for(lambda: scene_changed(a.log, "kestra/hall", "kestra/lockbox"), a.timeout):
        return fail(7, "the mini-game did not load")
    for line in ("SKIP_STARTED", "KESTRA_LOCKBOX: MINIGAME_ACTIVATED"):
        if not wait_for(lambda: log_has(a.log, line), a.timeout):
            return fail(7, "no %s" % line)
    if not stands_still(d, a.timeout):
        return fail(7, "the mini-game did not settle")
    shot(os.path.join(a.out, "lockbox.png"))
    for n, xy in enumerate(TILE_CLICKS, 1):
        if not click_until([xy], lambda: log_has(a.log, "KESTRA_LOCKBOX: tile %d" % n), a.timeout):
            return fail(8, "tile %d did not answer" % n)
    if not wait_for(lambda: log_has(a.log, "KESTRA_LOCKBOX: MINIGAME_FINISHED"), a.timeout):
        return fail(9, "the mini-game did not finish")
    if not wait_for(lambda: log_has(a.quest_log, "Scene/Minigame completed"), a.timeout):
        return fail(10, "the quest engine did not hear of the completed game")
    if not wait_for(lambda: scene_changed(a.log, "kestra/lockbox", "kestra/hall"), a.timeout):
        return fail(11, "the game did not return to the hall")
    if not stands_still(d, a.timeout):
        return fail(11, "the hall did not settle")
    return 0


def play_keeper(a, d):
    """From the hall: the keeper's two lines, two clicks, and the dialog closed."""
    # The keeper: two lines, two clicks.
    if not click_until([KEEPER_CLICK], lambda: log_has(a.log, "KESTRA_KEEPER: Keeper speaks"), a.timeout):
        return fail(12, "the keeper did not speak")
    stands_still(d, a.timeout)
    shot(os.path.join(a.out, "keeper.png"))
    if not click_until([DIALOG_CLICK], lambda: log_has(a.log, "active dialog talk-quest "), a.timeout):
        return fail(13, "the first click did not lead to the next line")
    shot(os.path.join(a.out, "keeper_second.png"))
    if not click_until([DIALOG_CLICK], lambda: log_has(a.log, "dialog ready to close"), a.timeout):
        return fail(14, "the second click did not end the dialog")
    if not wait_for(lambda: log_has(a.log, "KESTRA_KEEPER: SCENE_UNLOAD"), a.timeout):
        return fail(15, "the dialog did not close")
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--log", required=True)
    ap.add_argument("--quest-log", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--timeout", type=float, default=90.0)
    # Where the yes/no box shows its yes button (x,y).
    ap.add_argument("--yes", default="543,479")
    a = ap.parse_args()
    a.yes = tuple(int(v) for v in a.yes.split(","))
    return run_closing(play, a)


if __name__ == "__main__":
    sys.exit(main())
