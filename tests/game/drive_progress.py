#!/usr/bin/python3
"""Plays the sample game for the tests of what a player's progress keeps,
one round per start of the game, and reports what it saw.

Round "play" (a new player): the hall's quest line and the attic's search
as drive_game.py plays them; then the jars, where one jar is counted
("Find 4 more jars"), and the window is closed there, inside the search.
Round "shelf": the game goes on in the study; the jars still count four
(the counted jar stays gone); then the shelf, where the red pair is
matched, and the window is closed there.
Round "check": the game goes on in the study; in the shelf the red pair
stays gone while the other pairs show, and the jars still count four.
Round "player" (a new player): the candle lit and the oil can picked in
the hall; the options panel's "change player" makes Player2; once the panel
is closed the hall shows Player2's new game: the candle unlit, the oil can
back on the floor and the strip's first cell empty. The panel opened again,
the same bar goes back to Player, whose hall shows his game as he left it:
the candle lit, the oil can in the strip and not on the floor.
Rounds "attic" and "study" (a new player): the hall's quest line as
drive_game.py plays it, then up to the attic, or into the study; there the
bar makes Player2, whose new game begins in the hall as a first visit does:
its tutorial card, the candle unlit, the oil can on the floor, the strip
empty and the task panel naming the candle alone. The card closed and the
panel opened again, the bar goes back to Player, in the study (where a
game left in the attic's search goes on).
Round "double" (a new player, the change made slow by the test, so that
the second click of a double click is read with the first): from the hall,
a double click on the bar makes Player2, one change; in Player2's hall
another makes Player again, one change.

--save FILE is checked first (see drive_saves.py).

usage: drive_progress.py --round play|shelf|check|player|attic|study|double --log AppLog.html
                         --quest-log QuestLog.html --out DIR [--save Player.prog]
Exit code 0 when every step was seen; otherwise the failed step's number,
with a line on standard error."""
import argparse
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import drive_game as dg  # noqa: E402
import drive_options  # noqa: E402
import drive_overlay  # noqa: E402
import drive_saves  # noqa: E402
import game_support as gs  # noqa: E402

# The shelf's green and blue pairs, which stay in place.
OTHER_PAIRS = [(450, 230), (1030, 330), (650, 450), (330, 180)]
FIRST_JAR = dg.JARS[0]
# Above the hall's candle before it is lit: the wall where the flame burns.
UNLIT = (0x5a, 0x3a, 0x22)
# The hall's floor, where the oil can lies until it is picked.
FLOOR = (0x3a, 0x24, 0x14)


def jars_count_four(a, d, step):
    """Into the jars from the study: the counter says four, the first jar
    stays gone; back to the study."""
    if not dg.go(a, [dg.JARS_DOOR], "kestra/study", "kestra/jars"):
        return gs.fail(step, "the bookcase did not open the jars")
    ok, seen = gs.wait_for_pixel(d, dg.WALL_PIXEL, lambda p: gs.near(p, dg.JARS_WALL), a.timeout)
    if not ok:
        return gs.fail(step, "the jars did not show: %s" % (seen,))
    counted = gs.wait_for(lambda: gs.log_has(a.log, "KESTRA_JARS: counter Find 4 more jars"), a.timeout)
    gs.shot(os.path.join(a.out, "jars_%s.png" % a.round))
    if not counted:
        return gs.fail(step + 1, "the jars do not count four: the counted jar was lost")
    ok, seen = gs.wait_for_pixel(d, FIRST_JAR, lambda p: gs.near(p, dg.JARS_WALL), a.timeout)
    if not ok:
        return gs.fail(step + 1, "the counted jar is back: %s" % (seen,))
    if not dg.go(a, [dg.SET_BACK], "kestra/jars", "kestra/study"):
        return gs.fail(step + 2, "the jars' back widget did not lead to the study")
    return 0


def into_shelf(a, d, step):
    if not dg.go(a, [dg.SHELF_DOOR], "kestra/study", "kestra/shelf"):
        return gs.fail(step, "the bookcase did not open the shelf")
    ok, seen = gs.wait_for_pixel(d, dg.WALL_PIXEL, lambda p: gs.near(p, dg.SHELF_WALL), a.timeout)
    if not ok:
        return gs.fail(step, "the shelf did not show: %s" % (seen,))
    return 0


def play(a, d):
    step = drive_saves.leave_logo(a, d, "kestra/hall")
    if step:
        return step
    step = dg.play_quest_line(a, d) or dg.play_attic(a, d)
    if step:
        return step
    if not gs.wait_for(lambda: gs.log_has(a.quest_log, "Quest start: Visit the shelf -- Quest="), a.timeout):
        return gs.fail(20, "the bookcase's searches did not open")
    if not dg.go(a, [dg.JARS_DOOR], "kestra/study", "kestra/jars"):
        return gs.fail(21, "the bookcase did not open the jars")
    if not gs.wait_for(lambda: gs.log_has(a.log, "KESTRA_JARS: counter Find 5 more jars"), a.timeout):
        return gs.fail(21, "the jars' counter did not show five")
    if not gs.click_until([FIRST_JAR], lambda: gs.log_has(a.log, "KESTRA_JARS: counter Find 4 more jars"),
                          a.timeout):
        return gs.fail(22, "the first jar was not counted")
    return 0


def shelf(a, d):
    step = drive_saves.leave_logo(a, d, "kestra/study") or jars_count_four(a, d, 30) or into_shelf(a, d, 33)
    if step:
        return step
    if not dg.take_red_pair(a, d):
        return gs.fail(34, "the red pair was not taken")
    gs.shot(os.path.join(a.out, "shelf_pair.png"))
    return 0


def check(a, d):
    step = drive_saves.leave_logo(a, d, "kestra/study") or into_shelf(a, d, 40)
    if step:
        return step
    gone = gs.wait_for(lambda: dg.red_pair_gone(d), a.timeout)
    gs.shot(os.path.join(a.out, "shelf_kept.png"))
    if not gone:
        return gs.fail(41, "the matched pair is back: %s" % [gs.screen_pixel(d, *xy) for xy in dg.RED_PAIR])
    if any(gs.near(gs.screen_pixel(d, *xy), dg.SHELF_WALL) for xy in OTHER_PAIRS):
        return gs.fail(42, "pairs never matched are gone: %s" % [gs.screen_pixel(d, *xy) for xy in OTHER_PAIRS])
    if not dg.go(a, [dg.SET_BACK], "kestra/shelf", "kestra/study"):
        return gs.fail(43, "the shelf's back widget did not lead to the study")
    return jars_count_four(a, d, 44)


def player(a, d):
    step = drive_saves.leave_logo(a, d, "kestra/hall")
    if step:
        return step
    if not gs.click_until([drive_saves.CANDLE_CLICK],
                          lambda: gs.log_has(a.quest_log, "Quest completed: Light the candle -- Quest="), a.timeout):
        return gs.fail(50, "the candle click did not complete its quest")
    ok, seen = gs.wait_for_pixel(d, drive_saves.FLAME_PIXEL, lambda p: gs.near(p, drive_saves.FLAME), a.timeout)
    if not ok:
        return gs.fail(50, "the flame did not light: %s" % (seen,))
    if not gs.click_until([dg.OILCAN_PICKUP], lambda: gs.log_has(a.log, "picked oilcan"), a.timeout):
        return gs.fail(51, "the oil can was not picked")
    ok, seen = gs.wait_for_pixel(d, dg.cell(0), lambda p: gs.near(p, dg.OILCAN_COLOUR, 12), a.timeout)
    if not ok:
        return gs.fail(51, "the oil can is not in the strip: %s" % (seen,))
    gs.shot(os.path.join(a.out, "player_played.png"))

    if not gs.click_until([drive_options.OPTIONS_BUTTON], lambda: gs.log_has(a.log, "MISC_OPTIONS: SCENE_SETUP"),
                          a.timeout):
        return gs.fail(52, "the options button did not open the panel")
    step = change_player(a, d, "Player2", 53)
    if step:
        return step
    points = [(drive_saves.FLAME_PIXEL, UNLIT), (dg.OILCAN_PICKUP, dg.OILCAN_COLOUR), (dg.cell(0), dg.PANEL_COLOUR)]
    ok, seen = gs.wait_for_points(d, points, a.timeout)
    gs.shot(os.path.join(a.out, "player_new.png"))
    if not ok:
        return gs.fail(55, "the hall still shows the previous player's game: %s" % (seen,))

    # Back to the first player, once Player2's tutorial card is closed.
    if not gs.close_first_visit_card(d, a.log, a.timeout):
        return gs.fail(56, "Player2's tutorial card did not go")
    if not gs.click_until([drive_options.OPTIONS_BUTTON],
                          lambda: gs.count_in(a.log, "MISC_OPTIONS: SCENE_SETUP") >= 2, a.timeout):
        return gs.fail(56, "the options button did not open the panel in Player2's hall")
    step = change_player(a, d, "Player", 57)
    if step:
        return step
    points = [(drive_saves.FLAME_PIXEL, drive_saves.FLAME), (dg.OILCAN_PICKUP, FLOOR),
              (dg.cell(0), dg.OILCAN_COLOUR)]
    ok, seen = gs.wait_for_points(d, points, a.timeout)
    gs.shot(os.path.join(a.out, "player_back.png"))
    if not ok:
        return gs.fail(59, "the hall does not show the first player's game as he left it: %s" % (seen,))
    return 0


# Where the player is left before the change, and the wall that shows it.
LEFT_IN = {"attic": ("kestra/attic", dg.ATTIC_WALL_PIXEL, dg.ATTIC_WALL),
           "study": ("kestra/study", dg.STUDY_PIXEL, dg.STUDY_WALL)}


def card_shows(d):
    return gs.near(gs.screen_pixel(d, *drive_overlay.TUTORIAL_CARD), drive_overlay.TUTORIAL_COLOUR, 12)


def open_panel(a, d, step):
    """The options button, and the panel set up once more and shown."""
    setups = gs.count_in(a.log, "MISC_OPTIONS: SCENE_SETUP")
    if not gs.click_until([drive_options.OPTIONS_BUTTON],
                          lambda: gs.count_in(a.log, "MISC_OPTIONS: SCENE_SETUP") > setups, a.timeout):
        return gs.fail(step, "the options button did not open the panel")
    panel = drive_options.PANEL_PIXEL
    if not gs.wait_for(lambda: gs.near(gs.screen_pixel(d, *panel), drive_options.PANEL_COLOUR, 12), a.timeout):
        return gs.fail(step, "the panel does not show: %s" % (gs.screen_pixel(d, *panel),))
    return 0


def new_game_in_hall(a, d, old, before, picture, step):
    """After the change from the scene old (before: the changes from old to
    the hall the log had until then): Player2's new game in the hall as a
    first visit, its tutorial card standing; the card closed with a
    click."""
    if not gs.wait_for(lambda: dg.change_count(a.log, old, "kestra/hall") > before, a.timeout):
        gs.shot(os.path.join(a.out, picture))
        return gs.fail(step, "the new game did not begin in the hall (%s)" % last_change(a.log))
    points = [(drive_saves.FLAME_PIXEL, UNLIT), (dg.OILCAN_PICKUP, dg.OILCAN_COLOUR), (dg.cell(0), dg.PANEL_COLOUR),
              (drive_overlay.TUTORIAL_CARD, drive_overlay.TUTORIAL_COLOUR)]
    ok, seen = gs.wait_for_points(d, points, a.timeout)
    gs.shot(os.path.join(a.out, picture))
    if not ok:
        return gs.fail(step + 1, "the hall is not a first visit's (candle, oil can, strip, card): %s" % (seen,))
    if not gs.wait_for(lambda: dg.last_task_panel(a.log) == "Light the candle", a.timeout):
        return gs.fail(step + 2, "the task panel does not name the candle alone: %s" % dg.last_task_panel(a.log))
    if not gs.click_until([drive_overlay.NOWHERE], lambda: not card_shows(d), a.timeout):
        return gs.fail(step + 3, "a click did not close the tutorial card")
    return 0


def away_from_hall(a, d):
    """The bar pressed in the attic or the study: Player2's new game begins
    in the hall; pressed again, Player's goes on where he left it: in the
    study, which opened the attic's search (a game left in a search goes on
    in the scene that opened it)."""
    scene, pixel, wall = LEFT_IN[a.round]
    step = drive_saves.leave_logo(a, d, "kestra/hall") or dg.play_quest_line(a, d)
    if step:
        return step
    if not dg.go(a, [dg.DOOR_CLICK], "kestra/hall", "kestra/study"):
        return gs.fail(60, "the door did not open the study again")
    if scene == "kestra/attic":
        if not gs.wait_for(lambda: gs.log_has(a.quest_log, "Quest start: Visit the attic -- Quest="), a.timeout):
            return gs.fail(60, "the attic quest did not start")
        if not dg.go(a, [dg.STAIRS_CLICK], "kestra/study", "kestra/attic"):
            return gs.fail(60, "the stairs did not lead to the attic")
    ok, seen = gs.wait_for_pixel(d, pixel, lambda p: gs.near(p, wall), a.timeout)
    if not ok:
        return gs.fail(61, "%s did not show: %s" % (scene, seen))
    before = dg.change_count(a.log, scene, "kestra/hall")
    step = open_panel(a, d, 62) or change_player(a, d, "Player2", 63) or \
        new_game_in_hall(a, d, scene, before, "player2_from_%s.png" % a.round, 65)
    if step:
        return step
    back = dg.change_count(a.log, "kestra/hall", "kestra/study")
    step = open_panel(a, d, 69) or change_player(a, d, "Player", 70)
    if step:
        return step
    if not gs.wait_for(lambda: dg.change_count(a.log, "kestra/hall", "kestra/study") > back, a.timeout):
        return gs.fail(72, "Player's game did not go on in the study (%s)" % last_change(a.log))
    ok, seen = drive_saves.study_shows(a, d, "player_back_from_%s.png" % a.round)
    if not ok:
        return gs.fail(73, "the study did not show again: %s" % (seen,))
    return 0


def double_click_bar(a, d, name, step):
    """A double click (two clicks 150 ms apart) on the open panel's
    change-player bar: one change, to name, and the panel goes with it."""
    changes = gs.count_in(a.log, "MISC_OPTIONS: player ")
    rebuilds = dg.change_count(a.log, "kestra/hall", "kestra/hall")

    def double_click():
        # Sent once, with the pointer on the bar, when the game takes input.
        if not gs.hover(drive_options.button("change_player"), a.timeout):
            return False
        subprocess.run(["xdotool", "click", "--repeat", "2", "--delay", "150", "1"], check=True)
        return True
    if not gs.act_until(double_click, lambda: gs.count_in(a.log, "MISC_OPTIONS: player ") > changes, a.timeout):
        return gs.fail(step, "the double click did not change the player")
    # The hall built again from the game changed to: both clicks were read
    # by then (the second with the first, or after the panel went).
    if not gs.wait_for(lambda: dg.change_count(a.log, "kestra/hall", "kestra/hall") > rebuilds, a.timeout):
        return gs.fail(step, "the hall was not built again after the change")
    panel = drive_options.PANEL_PIXEL
    if not gs.wait_for(lambda: not gs.near(gs.screen_pixel(d, *panel), drive_options.PANEL_COLOUR, 12), a.timeout):
        return gs.fail(step + 1, "the panel stayed after the change")
    made = [l for l in read_log(a.log).splitlines() if "MISC_OPTIONS: player " in l][changes:]
    if len(made) != 1 or not re.search(r"MISC_OPTIONS: player %s\b" % re.escape(name), made[0]):
        return gs.fail(step + 2, "the double click did not make one change, to %s: %s" % (name, made))
    gs.move(dg.STRIP_AWAY)
    return 0


def double(a, d):
    """A double click on the bar, from Player's hall and back from Player2's:
    one change each."""
    step = drive_saves.leave_logo(a, d, "kestra/hall") or open_panel(a, d, 80) or \
        double_click_bar(a, d, "Player2", 81)
    if step:
        return step
    # Player2's new hall with its card, closed with a click.
    if not gs.wait_for(lambda: card_shows(d), a.timeout):
        return gs.fail(84, "Player2's hall shows no tutorial card")
    if not gs.click_until([drive_overlay.NOWHERE], lambda: not card_shows(d), a.timeout):
        return gs.fail(84, "a click did not close the tutorial card")
    step = open_panel(a, d, 85) or double_click_bar(a, d, "Player", 86)
    gs.shot(os.path.join(a.out, "double_back.png"))
    return step


def last_change(log):
    """The last change of the main scene made, as the log says it."""
    found = re.findall(r"Change scene kestra/\S* -> \S*(?! requested)$", read_log(log).replace("&gt;", ">"),
                       re.MULTILINE)
    return found[-1] if found else None


def change_player(a, d, name, step):
    """The open panel's change-player bar: the settings name `name` after
    it, and the panel goes with the change."""
    changes = gs.count_in(a.log, "MISC_OPTIONS: closed with the change")
    if not gs.click_until([drive_options.button("change_player")],
                          lambda: gs.count_in(a.log, "MISC_OPTIONS: closed with the change") > changes, a.timeout):
        return gs.fail(step, "the change-player bar did not change the player")
    last = [l for l in read_log(a.log).splitlines() if "MISC_OPTIONS: player " in l][-1]
    if not re.search(r"MISC_OPTIONS: player %s\b" % re.escape(name), last):
        return gs.fail(step, "the change-player bar did not change to %s: %s" % (name, last))
    panel = drive_options.PANEL_PIXEL
    if not gs.wait_for(lambda: not gs.near(gs.screen_pixel(d, *panel), drive_options.PANEL_COLOUR, 12), a.timeout):
        return gs.fail(step + 1, "the panel stayed after the change")
    gs.move(dg.STRIP_AWAY)
    return 0


def read_log(log):
    try:
        with open(log, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


ROUNDS = {"play": play, "shelf": shelf, "check": check, "player": player, "attic": away_from_hall,
          "study": away_from_hall, "double": double}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--round", choices=sorted(ROUNDS), required=True)
    ap.add_argument("--log", required=True)
    ap.add_argument("--quest-log", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--save")
    ap.add_argument("--timeout", type=float, default=90.0)
    a = ap.parse_args()
    if a.save and not drive_saves.save_file_verifies(a.save):
        return gs.fail(1, "the save file does not verify: %s" % a.save)
    return gs.run_closing(lambda a, d, game: gs.find_game_window(a, d, game) or ROUNDS[a.round](a, d), a)


if __name__ == "__main__":
    sys.exit(main())
