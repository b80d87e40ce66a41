#!/usr/bin/python3
"""Plays the hall's lockbox and keeper in a running game window, the way a
player would, and reports what it saw.

After the logo and the hall (as drive_game.py): the lockbox is clicked and
its question answered with yes; the mini-game starts (the interface hears
SKIP_STARTED, the game's script MINIGAME_ACTIVATED); the three tiles are
pressed in order (with --skip, that interface button wins it at once), the
script hears MINIGAME_FINISHED, the quest log has the
completed game and the game returns to the hall; on the way the help button
shows the lockbox's rule above the panel. Then the keeper is clicked (just
after the hint button showed its line in the hall): his window says how to
go on and his skip button is labelled as one, and neither that hint's line
nor a press of the hint button while he talks is drawn over it; the first
click on the dialog reaches the first talk quest (the log names the next
one), the second reaches the last and the dialog closes. Clicked again, he
reminds the player of the open lockbox's next step (--reminder names the
line's code), and a click closes that; in between, the hint button's line
shows in the hall again. With --chest-first the chest's key is turned in its
close-up before all this. The window is then closed with a WM_DELETE_WINDOW
message.

With --new-player-in-talk, instead: the keeper is clicked and, while he
talks, the options panel (its button stays reachable above his window)
makes a new player with its change-player bar. The panel goes with the change; the new player's hall
shows its tutorial card, which stays until a click; after that click the
hint button's line shows.

usage: drive_dialogs.py --log AppLog.html --quest-log QuestLog.html --out DIR [--skip skip_main|btn_skip]
                        [--chest-first] [--reminder CODE] [--new-player-in-talk]
Exit code 0 when every step was seen; otherwise the failed step's number,
with a line on standard error."""
import argparse
import os
import sys
import time


sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import drive_game as dg  # noqa: E402
from game_support import (run_closing, find_game_window, hint_line, click_logo, click_until,  # noqa: E402
                          close_first_visit_card, count_in,
                          drag_until, fail, input_state, log_has, move, near, region_pixels, scene_changed,
                          screen_pixel, settles, shot, wait_for, wait_for_points, white_count)

LOCKBOX_CLICK = (460, 490)       # the hall's lockbox
KEEPER_CLICK = (900, 400)        # the hall's keeper
TILE_CLICKS = [(463, 380), (683, 380), (903, 380)]   # the lockbox's tiles, in order
DIALOG_CLICK = (1000, 640)       # on the dialog's text window once it has come up
STILL_PIXEL = (220, 350)  # clear of the task panel
# The interface's buttons in a mini-game: the two skips and help.
SKIP_MAIN = (163, 720)
BTN_SKIP = (208, 720)
BTN_HELP = (1278, 720)
SKIPS = {None: None, "skip_main": SKIP_MAIN, "btn_skip": BTN_SKIP}
# The interface's hint button.
HINT_BUTTON = (118, 720)
# The dialog once up: its window (text in its left part, "Click here to go
# on" in its lower right corner) and the skip button with its label.
DIALOG_TEXT = "40,502,1046,642"
GO_ON_LABEL = "850,640,1070,662"
SKIP_LABEL = "1110,610,1340,650"
SKIP_SIGN = "1160,510,1290,585"
PAPER = (0xe8, 0xdc, 0xb0)
LABEL_INK = (0x8a, 0x6a, 0x4a)
AWAY = (700, 740)


def colour_in(d, spec, colour, tol=24):
    data = region_pixels(d, spec)
    return sum(1 for i in range(0, len(data), 4)
               if all(abs(data[i + 2 - k] - colour[k]) <= tol for k in range(3)))


def window_gone(d, timeout):
    """Whether the keeper's window has left the screen: its paper covers
    most of the text band while it shows; the hall has a few such pixels
    there. A closed dialog's scene unloads a frame or more before the
    screen shows it gone."""
    return wait_for(lambda: colour_in(d, DIALOG_TEXT, PAPER) < 5000, timeout)


def stands_still(d, timeout):
    """True once two looks frames apart show the same pixel (a fade is
    over; see game_support.settles)."""
    return settles(lambda: screen_pixel(d, *STILL_PIXEL), timeout)[0]


def play(a, d, game):
    step = find_game_window(a, d, game)
    if step:
        return step

    # The logo, then the hall.
    if not wait_for(lambda: log_has(a.log, "Change scene misc/2logo") and log_has(a.log, "First frame drawn"),
                    a.timeout):
        return fail(2, "the logo did not show")
    if not click_logo(a.log, lambda: scene_changed(a.log, "misc/2logo", "kestra/hall"), a.timeout):
        return fail(3, "the logo did not lead to the hall")
    if not wait_for(lambda: log_has(a.log, "KESTRA_HALL: SCENE_SETUP"), a.timeout) or not stands_still(d, a.timeout):
        return fail(4, "the hall did not show")
    if not close_first_visit_card(d, a.log, a.timeout):
        return fail(4, "the hall's tutorial card did not go")
    if a.new_player_in_talk:
        return new_player_in_talk(a, d)
    step = unlock_chest(a, d) if a.chest_first else 0
    return step or play_lockbox(a, d, SKIPS[a.skip]) or play_keeper(a, d, a.reminder)


def new_player_in_talk(a, d):
    """From the hall: the keeper talks; the options panel, opened above his
    window, makes a new player (Player2) with its change-player bar. The
    panel is gone with the change, the new hall's tutorial card stands
    until a click, and then the hint button's line shows."""
    import drive_options
    import drive_overlay
    if not click_until([KEEPER_CLICK], lambda: log_has(a.log, "KESTRA_KEEPER: Keeper speaks"), a.timeout):
        return fail(30, "the keeper did not speak")
    if not dialog_shows(a, d, "talk_before_change.png"):
        return fail(30, "the dialog does not read as a talk")
    if not click_until([drive_options.OPTIONS_BUTTON], lambda: log_has(a.log, "MISC_OPTIONS: SCENE_SETUP"), a.timeout):
        return fail(31, "the options button did not open the panel during the talk")
    panel = drive_options.PANEL_PIXEL
    if not wait_for(lambda: near(screen_pixel(d, *panel), drive_options.PANEL_COLOUR, 12), a.timeout):
        return fail(31, "the panel does not show over the talk")
    cards = count_in(a.log, "KESTRA_HALL: tutorial shown")
    if not click_until([drive_options.button("change_player")], lambda: log_has(a.log, "MISC_OPTIONS: player Player2"),
                       a.timeout):
        return fail(32, "the change-player bar did not change the player")
    move(AWAY)

    def card_shows():
        return near(screen_pixel(d, *drive_overlay.TUTORIAL_CARD), drive_overlay.TUTORIAL_COLOUR, 12)
    # The new hall's card, with no click since the change.
    if not wait_for(lambda: count_in(a.log, "KESTRA_HALL: tutorial shown") > cards and card_shows(), a.timeout):
        shot(os.path.join(a.out, "new_player_hall.png"))
        return fail(33, "the new player's hall shows no tutorial card")
    if not wait_for(lambda: not near(screen_pixel(d, *panel), drive_options.PANEL_COLOUR, 12), a.timeout):
        shot(os.path.join(a.out, "new_player_hall.png"))
        return fail(33, "the options panel stayed over the new player's hall")
    if not stands_still(d, a.timeout):
        return fail(33, "the new hall did not settle")
    shot(os.path.join(a.out, "new_player_hall.png"))
    if not card_shows():
        return fail(33, "the tutorial card went without a click")
    if not click_until([drive_overlay.NOWHERE], lambda: not card_shows(), a.timeout):
        return fail(34, "a click did not close the tutorial card")
    move(AWAY)
    if not stands_still(d, a.timeout):
        return fail(34, "the hall did not settle after the card")
    # The bulb's line is back: the old keeper's dialog went without its
    # unload.
    if not hint_line_shows(a, d, "new_player_hint.png"):
        return fail(35, "the hint button showed no line after the change")
    return 0


def turn_key(a, d, step):
    """From the hall: the chest's close-up opened, and once it stands with
    its key and lock, the key dragged into the lock until the drop is
    logged."""
    if not dg.open_chest(a, d, 1):
        return fail(step, "the chest did not open its close-up")
    ok, seen = wait_for_points(d, [(dg.KEY, dg.KEY_COLOUR), (dg.LOCK, dg.KEYHOLE_COLOUR)], a.timeout)
    if not ok:
        return fail(step, "the close-up did not show its key and lock: %s" % (seen,))
    if not drag_until(dg.KEY, dg.LOCK, lambda: log_has(a.log, "KESTRA_HALL_CHEST: key dropped on the lock"),
                      a.timeout):
        return fail(step + 1, "the key did not go into the lock")
    return 0


def unlock_chest(a, d):
    """From the hall: the chest's key turned in its close-up (its quest
    completes), and the close-up closed with its button."""
    step = turn_key(a, d, 20)
    if step:
        return step
    if not wait_for(lambda: log_has(a.quest_log, "Quest completed: Unlock the chest -- Quest="), a.timeout):
        return fail(21, "the chest's quest did not complete")
    if not click_until([dg.CLOSE_BUTTON], lambda: log_has(a.log, "KESTRA_HALL_CHEST: SCENE_UNLOAD"), a.timeout):
        return fail(22, "the close button did not close the close-up")
    move(AWAY)
    if not stands_still(d, a.timeout):
        return fail(22, "the hall did not settle after the close-up")
    return 0


def play_lockbox(a, d, skip=None):
    """From the hall: the lockbox's question answered with yes; its help
    button shows the rule above the panel; the mini-game won with its three
    tiles, or at once with the skip button at the point skip; and back in
    the hall."""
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
    move(AWAY)
    # The line above the interface panel (the "upper_tooltip").
    upper_line = hint_line(300)
    light = white_count(d, upper_line)
    if not click_until([BTN_HELP], lambda: log_has(a.log, "KESTRA_LOCKBOX: help"), a.timeout):
        return fail(16, "the help button did not answer")
    if not wait_for(lambda: white_count(d, upper_line) >= light + 100, a.timeout):
        shot(os.path.join(a.out, "lockbox_help.png"))
        return fail(16, "the help button showed no line")
    shot(os.path.join(a.out, "lockbox_help.png"))
    if skip:
        if not click_until([skip], lambda: log_has(a.log, "KESTRA_LOCKBOX: skipped"), a.timeout):
            return fail(17, "the skip button did not skip the lockbox")
    else:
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


def dialog_reads(d):
    """The dialog is up and reads as it works: text on its window, the way
    on ("Click here to go on") in the window's corner, and the skip button's
    sign with its label "Skip talk"."""
    return colour_in(d, DIALOG_TEXT, (0, 0, 0), 60) >= 200 and colour_in(d, GO_ON_LABEL, LABEL_INK) >= 60 and \
        colour_in(d, SKIP_LABEL, PAPER) >= 300 and colour_in(d, SKIP_SIGN, PAPER) >= 1500


def dialog_shows(a, d, picture):
    """With the pointer away and the hall still, whether the keeper's window
    reads as a talk; the screen is kept as picture either way."""
    move(AWAY)
    ok = stands_still(d, a.timeout) and wait_for(lambda: dialog_reads(d), a.timeout)
    shot(os.path.join(a.out, picture))
    return ok


def hint_presses(a):
    return count_in(a.log, "UI_INV: hint ") + count_in(a.log, "UI_INV: no hint")


def check_no_hint_over_dialog(a, d):
    """While the keeper talks, the hint button writes nothing over his
    window: its text and "Click here to go on" stay as they were. A step
    number on failure."""
    window = [DIALOG_TEXT, GO_ON_LABEL]
    move(AWAY)
    # The window as it stands once it has come to rest (its slide up over).
    stands, before = settles(lambda: [region_pixels(d, spec) for spec in window], a.timeout)
    if not stands:
        return fail(20, "the keeper's window did not come to rest")
    presses = hint_presses(a)
    if not click_until([HINT_BUTTON], lambda: hint_presses(a) > presses, a.timeout):
        return fail(20, "the hint button did not answer during the talk")
    move(AWAY)
    # A line shown fades in within a third of a second of the game's time,
    # which a frame moves on by a sixth of a second at most: watched for
    # several times that long, in the wall's time and in frames.
    state = input_state()
    first = state[0] if state else -1
    watched_until = time.time() + 2.0
    written = []

    def written_or_watched():
        if [region_pixels(d, spec) for spec in window] != before:
            written.append(True)
            return True
        now = input_state()
        return time.time() >= watched_until and now is not None and now[0] >= first + 12
    if not wait_for(written_or_watched, a.timeout):
        return fail(20, "the game drew no frames while the hint was watched for")
    shot(os.path.join(a.out, "keeper_hint.png"))
    if written:
        return fail(20, "the hint button wrote over the keeper's window")
    return 0


def hint_line_shows(a, d, picture):
    """Whether the hint button's line shows (in the hall); the screen is
    kept as picture either way."""
    upper_line = hint_line(300)
    move(AWAY)
    light = white_count(d, upper_line)
    shows = click_until([HINT_BUTTON], lambda: white_count(d, upper_line) >= light + 100, a.timeout)
    shot(os.path.join(a.out, picture))
    return shows


# A hint's line stays 6 s: looked for on the keeper's window only while it
# would still be there.
HINT_STAYS = 5.0


def play_keeper(a, d, reminder="LOCKBOX_OPEN"):
    """From the hall: the keeper's two lines, two clicks, and the dialog
    closed; talked to again, he says the reminder named by its code, and a
    click closes the dialog."""
    # A hint asked for just before the talk is not drawn over his window.
    if not hint_line_shows(a, d, "hall_hint.png"):
        return fail(21, "the hint button showed no line in the hall")
    hinted = time.time()
    # The keeper: two lines, two clicks.
    if not click_until([KEEPER_CLICK], lambda: log_has(a.log, "KESTRA_KEEPER: Keeper speaks"), a.timeout):
        return fail(12, "the keeper did not speak")
    if not dialog_shows(a, d, "keeper.png"):
        return fail(12, "the dialog does not read as a talk with a skip button")
    if time.time() - hinted > HINT_STAYS:
        print("note: the dialog came up after the hint's line was over", file=sys.stderr)
    elif white_count(d, DIALOG_TEXT) + white_count(d, GO_ON_LABEL):
        return fail(20, "the hint's line shows over the keeper's window")
    step = check_no_hint_over_dialog(a, d)
    if step:
        return step
    if not click_until([DIALOG_CLICK], lambda: log_has(a.log, "active dialog talk-quest "), a.timeout):
        return fail(13, "the first click did not lead to the next line")
    shot(os.path.join(a.out, "keeper_second.png"))
    if not click_until([DIALOG_CLICK], lambda: log_has(a.log, "dialog ready to close"), a.timeout):
        return fail(14, "the second click did not end the dialog")
    if not wait_for(lambda: log_has(a.log, "KESTRA_KEEPER: SCENE_UNLOAD"), a.timeout) or not window_gone(d, a.timeout):
        return fail(15, "the dialog did not close")
    # The talk is over: he has something to say still, and a click ends it.
    if not stands_still(d, a.timeout):
        return fail(18, "the hall did not settle after the dialog")
    if not hint_line_shows(a, d, "hall_hint_after.png"):
        return fail(21, "the hint button showed no line after the talk")
    return remind(a, d, reminder, "keeper_again.png")


def remind(a, d, reminder, picture):
    """From the hall, after the talk: the keeper clicked says the reminder
    named by its code on his window (kept as picture), and a click closes
    the dialog."""
    reminders = count_in(a.log, "KESTRA_KEEPER: Keeper reminds %s" % reminder)
    if not click_until([KEEPER_CLICK],
                       lambda: count_in(a.log, "KESTRA_KEEPER: Keeper reminds %s" % reminder) > reminders, a.timeout):
        return fail(18, "the keeper did not say %s after the talk" % reminder)
    if not dialog_shows(a, d, picture):
        return fail(18, "the keeper's reminder does not show on his window")
    unloads = count_in(a.log, "KESTRA_KEEPER: SCENE_UNLOAD")
    if not click_until([DIALOG_CLICK], lambda: count_in(a.log, "KESTRA_KEEPER: SCENE_UNLOAD") > unloads, a.timeout) \
            or not window_gone(d, a.timeout):
        return fail(19, "a click did not close the keeper's reminder")
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--log", required=True)
    ap.add_argument("--quest-log", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--timeout", type=float, default=90.0)
    # Where the yes/no box shows its yes button (x,y).
    ap.add_argument("--yes", default="543,479")
    # The interface button that wins the lockbox at once instead of its tiles.
    ap.add_argument("--skip", choices=["skip_main", "btn_skip"])
    ap.add_argument("--chest-first", action="store_true")
    # The code of what the keeper says once the talk is over.
    ap.add_argument("--reminder", default="LOCKBOX_OPEN")
    ap.add_argument("--new-player-in-talk", action="store_true")
    a = ap.parse_args()
    a.yes = tuple(int(v) for v in a.yes.split(","))
    return run_closing(play, a)


if __name__ == "__main__":
    sys.exit(main())
