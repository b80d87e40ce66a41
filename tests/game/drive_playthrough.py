#!/usr/bin/python3
"""Plays the sample game's chapter in a running game window from a new
player to the end, or checks that a second start resumes it, and reports
what it saw.

Round "play" (a per-user folder without any player): the logo, the hall
and its quest line, the items, the attic's search and the bookcase's
searches as drive_game.py plays them; then the shelf's other two pairs
(in the finished shelf, with the task panel hidden, the hint button's line
sends the player to the keeper), the keeper's dialog (once the task panel
names it) and the lockbox's mini-game as drive_dialogs.py plays them (the
lockbox skipped with the interface's skip button); before each the hint
button makes the keeper, then the lockbox, swell, and after them the
hall's chest, and the chest's key is turned in its lock. Each step waits for the
quest that marks it in QuestLog.html. The chest's close-up closes and the
chapter's last quest shows its message box alone, closed with OK; the
strategy guide opens its last chapter, now unlocked; back in the hall the
hint button's line says the chapter is done, and so does the keeper; the
player walks into the study, where the window is closed (the game saves
as it quits).

Round "resume" (the same per-user folder): the save file verifies first
(drive_saves.py); the logo leads straight to the study. There the trophy,
the open music box (a flag of the study) and the strip's coins and joined
map show, the picked map half stays gone; in the hall the candle burns,
the lockbox is open, the picked items stay gone and the task panel,
with nothing to list, is hidden.

usage: drive_playthrough.py --round play|resume --log AppLog.html --quest-log QuestLog.html
                            --out DIR [--save Player.prog]
Exit code 0 when every step was seen; otherwise the failed step's number,
with a line on standard error."""
import argparse
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import drive_dialogs  # noqa: E402
import drive_game as dg  # noqa: E402
import game_support as gs  # noqa: E402
import drive_guide  # noqa: E402
import drive_overlay  # noqa: E402
import drive_saves  # noqa: E402

# The shelf's green and blue pairs (the red one is drive_game's).
OTHER_PAIRS = [[(450, 230), (1030, 330)], [(650, 450), (330, 180)]]
SHELF_BACK = dg.SET_BACK
JARS_BACK = dg.SET_BACK
# A message box's frame (UI/MSGBOX); its OK button is looked for along the
# screen's middle column (game_support.ok_button).
BOX_COLOUR = (0xf0, 0xe6, 0xc8)
MIDDLE_X = gs.MIDDLE_X
# The hall: the candle's flame, the lockbox's open lid, the floor where the
# picked items lay.
FLAME_PIXEL = drive_saves.FLAME_PIXEL
FLAME = drive_saves.FLAME
LOCKBOX_LID = (460, 452)
# The chest close-up's close button (its frame's red button).
CLOSE_COLOUR = (0xa0, 0x20, 0x20)
LID_OPEN = (0xc0, 0xa0, 0x40)
HALL_FLOOR_COLOUR = (0x3a, 0x24, 0x14)
HALL_PICKUPS = [dg.OILCAN_PICKUP] + dg.COIN_PICKUPS
STUDY_WALL = dg.STUDY_WALL
# The guide's page: where a chapter's paragraphs stand below its heading.
GUIDE_PAGE_TEXT = (100, 120, 660, 280)


def quest_done(a, name):
    return lambda: gs.log_has(a.quest_log, "Quest completed: %s -- Quest=" % name)


def wait_quest(a, name, step):
    if not gs.wait_for(quest_done(a, name), a.timeout):
        return gs.fail(step, "the quest %r did not complete" % name)
    return 0


def panel_hidden(a, d):
    """The task panel is hidden: its last change logged hid it (or none
    showed it), and its parchment is gone from the screen."""
    with open(a.log, encoding="utf-8", errors="replace") as f:
        changes = re.findall(r"Task panel (shown|hidden)", f.read())
    corners = [gs.screen_pixel(d, *xy) for xy in dg.TASK_PANEL_CORNERS]
    return (not changes or changes[-1] == "hidden") and not any(gs.near(p, dg.TASK_PANEL_COLOUR) for p in corners)


def task_pixels(d):
    """How many dark (text) pixels the task panel shows."""
    return drive_overlay.dark_count(gs.region_pixels(d, drive_overlay.TASK_TEXT))


def finish_shelf(a, d):
    """From the jars: back to the study, into the shelf, the two pairs
    left, and back to the study."""
    if not dg.go(a, [JARS_BACK], "kestra/jars", "kestra/study"):
        return gs.fail(70, "the jars' back widget did not lead to the study")
    if not gs.wait_for(quest_done(a, "Count the jars"), a.timeout):
        return gs.fail(70, "the jars' quest did not complete")
    if not dg.go(a, [dg.SHELF_DOOR], "kestra/study", "kestra/shelf"):
        return gs.fail(71, "the bookcase did not open the shelf again")
    ok, seen = gs.wait_for_pixel(d, dg.WALL_PIXEL, lambda p: gs.near(p, dg.SHELF_WALL), a.timeout)
    if not ok:
        return gs.fail(71, "the shelf did not show: %s" % (seen,))
    for pair in OTHER_PAIRS:
        def taken():
            return all(gs.near(gs.screen_pixel(d, *xy), dg.SHELF_WALL) for xy in pair)
        if not gs.click_until(pair, taken, a.timeout):
            return gs.fail(72, "a pair was not taken: %s" % [gs.screen_pixel(d, *xy) for xy in pair])
    step = wait_quest(a, "Match the pairs", 73) or next_place_hint(a, d)
    if step:
        return step
    if not dg.go(a, [SHELF_BACK], "kestra/shelf", "kestra/study"):
        return gs.fail(74, "the shelf's back widget did not lead to the study")
    if not dg.go(a, [dg.BACK_CLICK], "kestra/study", "kestra/hall"):
        return gs.fail(74, "the study's back widget did not lead to the hall")
    return 0


def line_goes(a, d, light):
    """Whether the hint's line, over the white of light, goes again."""
    return gs.wait_for(lambda: gs.white_count(d, gs.hint_line(300)) <= light + 20, a.timeout)


def next_place_hint(a, d):
    """In the bookcase's search finished last: every task of the panel is
    done and the keeper's task starts only in the study, so the panel is
    hidden; the hint button's line says where to go on (the keeper in the
    hall), not that the panel names the next step; the line goes again."""
    if not gs.wait_for(lambda: panel_hidden(a, d), a.timeout):
        return gs.fail(73, "the task panel shows in the finished search")
    if not drive_dialogs.stands_still(d, a.timeout):
        return gs.fail(73, "the finished search did not settle")
    gs.move(dg.AWAY)
    light = gs.white_count(d, gs.hint_line(300))
    hints = gs.count_in(a.log, "UI_INV: hint next_keeper")
    if not gs.click_until([dg.HINT_BUTTON], lambda: gs.count_in(a.log, "UI_INV: hint next_keeper") > hints,
                          a.timeout):
        return gs.fail(73, "the hint button did not send the player to the keeper: %s" %
                       last_hint_lines(a.log))
    gs.move(dg.AWAY)
    shown = gs.wait_for(lambda: gs.white_count(d, gs.hint_line(300)) >= light + 100, a.timeout)
    gs.shot(os.path.join(a.out, "hint_next_keeper.png"))
    if not shown:
        return gs.fail(73, "the hint's line did not show in the finished search")
    if not line_goes(a, d, light):
        return gs.fail(73, "the hint's line did not go")
    return 0


def last_hint_lines(log):
    with open(log, encoding="utf-8", errors="replace") as f:
        return re.findall(r"UI_INV: hint [^<\n]*", f.read())[-3:]


def hall_hint(a, d, widget, step):
    """In the hall standing still: the hint button makes the hall's script
    mark widget, the next step, as it marks the chest; the line goes
    again."""
    # The moth flies once at each set-up of the hall, past the keeper: the
    # look before the hint is taken once it has landed.
    def moth_landed():
        with open(a.log, encoding="utf-8", errors="replace") as f:
            data = f.read()
        return data.find("KESTRA_HALL: moth_flight finished", data.rfind("KESTRA_HALL: SCENE_SETUP")) >= 0
    if not gs.wait_for(moth_landed, a.timeout):
        return gs.fail(step, "the hall's moth did not land")
    gs.move(dg.AWAY)
    light = gs.white_count(d, gs.hint_line(300))
    result = dg.check_hint(a, d, "KESTRA_HALL", "KESTRA/HALL", step)
    if result:
        return result
    if dg.marked_ids(a.log, "KESTRA_HALL") != [widget]:
        return gs.fail(step, "the hint marked %s, not the %s" % (dg.marked_ids(a.log, "KESTRA_HALL"), widget))
    if not line_goes(a, d, light):
        return gs.fail(step, "the hint's line did not go")
    return 0


def turn_the_key(a, d):
    """In the hall: the chest opened, its key dragged into the lock; the
    chapter's last quest shows its box, OK closes it, the close button
    closes the chest."""
    boxes = gs.count_in(a.log, "UI_MSGBOX: shown")
    unloads = gs.count_in(a.log, "KESTRA_HALL_CHEST: SCENE_UNLOAD")
    step = drive_dialogs.turn_key(a, d, 80)
    if step:
        return step
    for step, name in ((82, "Unlock the chest"), (83, "Open the chest"), (84, "Finish the chapter")):
        result = wait_quest(a, name, step)
        if result:
            return result
    if not gs.wait_for(lambda: gs.log_has(a.log, "KESTRA: the chapter is complete"), a.timeout):
        return gs.fail(84, "the chapter's end was not logged")
    if not gs.wait_for(lambda: gs.count_in(a.log, "UI_MSGBOX: shown") > boxes, a.timeout):
        return gs.fail(85, "the chapter's end showed no message box")
    found = []

    def box_stands():
        found[:] = [gs.ok_button(d)]
        return found[0] is not None and gs.near(gs.screen_pixel(d, MIDDLE_X, found[0][1] - 60), BOX_COLOUR, 8)
    ok = gs.wait_for(box_stands, a.timeout)
    gs.shot(os.path.join(a.out, "chapter_end.png"))
    if not ok:
        return gs.fail(85, "the chapter's box is not on the screen")
    # The close-up went before the box came: nothing of it stands beside
    # the box (its close button above the box's corner, its lining).
    if gs.count_in(a.log, "KESTRA_HALL_CHEST: SCENE_UNLOAD") <= unloads or \
            log_index(a.log, "KESTRA_HALL_CHEST: SCENE_UNLOAD", unloads) > \
            log_index(a.log, "UI_MSGBOX: shown", boxes):
        return gs.fail(85, "the chest's close-up did not close before the chapter's box showed")
    x0, y0, x1, y1 = dg.LINING
    for xy in (dg.CLOSE_BUTTON, (x0 + 3, y0 + 20), (x1 - 3, y1 - 3)):
        if gs.near(gs.screen_pixel(d, *xy), CLOSE_COLOUR, 24) or gs.near(gs.screen_pixel(d, *xy), dg.LINING_COLOUR):
            return gs.fail(85, "the chest's close-up shows beside the chapter's box at %s: %s" %
                           (xy, gs.screen_pixel(d, *xy)))
    closed = gs.count_in(a.log, "UI_MSGBOX: closed")
    if not gs.click_until([found[0]], lambda: gs.count_in(a.log, "UI_MSGBOX: closed") > closed, a.timeout):
        return gs.fail(86, "OK did not close the chapter's box")
    subprocess.run(["xdotool", "mousemove", str(dg.AWAY[0]), str(dg.AWAY[1])], check=True)
    # Every task done, the task panel lists nothing: it is hidden.
    if not gs.wait_for(lambda: panel_hidden(a, d), a.timeout):
        gs.shot(os.path.join(a.out, "chapter_done.png"))
        return gs.fail(87, "the task panel still shows after the chapter")
    gs.shot(os.path.join(a.out, "chapter_done.png"))
    return 0


def chapter_done_hint(a, d):
    """In the hall at the chapter's end: the hint button writes its line
    above the panel, the one that says the chapter is done; the line goes
    again."""
    if not drive_dialogs.stands_still(d, a.timeout):
        return gs.fail(95, "the hall did not settle")
    light = gs.white_count(d, gs.hint_line(300))
    hints = gs.count_in(a.log, "UI_INV: hint chapter_done")
    if not gs.click_until([dg.HINT_BUTTON], lambda: gs.count_in(a.log, "UI_INV: hint chapter_done") > hints,
                          a.timeout):
        return gs.fail(95, "the hint button did not say the chapter is done")
    gs.move(dg.AWAY)
    shown = gs.wait_for(lambda: gs.white_count(d, gs.hint_line(300)) >= light + 100, a.timeout)
    gs.shot(os.path.join(a.out, "hint_chapter_done.png"))
    if not shown:
        return gs.fail(95, "the hint's line did not show")
    if not gs.wait_for(lambda: gs.white_count(d, gs.hint_line(300)) <= light + 20, a.timeout):
        return gs.fail(95, "the hint's line did not go")
    return 0


def log_index(log, text, n):
    """Where the (n+1)-th occurrence of text stands in the log, or -1."""
    with open(log, encoding="utf-8", errors="replace") as f:
        data = f.read()
    at = -1
    for _ in range(n + 1):
        at = data.find(text, at + 1)
        if at < 0:
            return -1
    return at


def read_guide(a, d):
    """In the hall at the chapter's end: the strategy button opens the guide
    at its contents; the lockbox's chapter, shut until the lockbox was
    visited, opens without a box; btg_roll returns to the hall."""
    guide = drive_guide
    if not gs.wait_for(lambda: gs.near(gs.screen_pixel(d, *guide.STRATEGY_BUTTON), guide.STRATEGY_COLOUR, 12),
                       a.timeout):
        return gs.fail(100, "the hall shows no strategy button")
    if not gs.click_until([guide.STRATEGY_BUTTON], lambda: guide.changes(a.log, "kestra/hall", "misc/strategyguide") >= 1,
                          a.timeout):
        return gs.fail(100, "the strategy button did not open the guide")

    def title_shows():
        return gs.near(gs.screen_pixel(d, *guide.TITLE_PIXEL), guide.TITLE_COLOUR, 12)
    if not gs.wait_for(title_shows, a.timeout):
        return gs.fail(101, "the guide did not open at its contents")
    gs.shot(os.path.join(a.out, "guide.png"))
    boxes = gs.count_in(a.log, "UI_MSGBOX: shown")
    lockbox = guide.link_point(8)
    subprocess.run(["xdotool", "mousemove", str(lockbox[0]), str(lockbox[1])], check=True)
    if not gs.click_until([lockbox], lambda: not title_shows(), a.timeout):
        return gs.fail(102, "the lockbox's chapter did not open")
    # Its page: the chapter's text below the heading.
    if not gs.wait_for(lambda: guide.dark_count(guide.region(d, GUIDE_PAGE_TEXT)) >= 300, a.timeout):
        gs.shot(os.path.join(a.out, "guide_lockbox.png"))
        return gs.fail(102, "the lockbox's chapter shows no text")
    gs.shot(os.path.join(a.out, "guide_lockbox.png"))
    if gs.count_in(a.log, "UI_MSGBOX: shown") != boxes:
        return gs.fail(102, "the lockbox's chapter asked for its gate")
    if not gs.click_until([guide.BTG_ROLL], lambda: guide.changes(a.log, "misc/strategyguide", "kestra/hall") >= 1,
                          a.timeout):
        return gs.fail(103, "btg_roll did not return to the hall")
    subprocess.run(["xdotool", "mousemove", str(dg.AWAY[0]), str(dg.AWAY[1])], check=True)
    return 0


def play_chapter(a, d, game):
    # The first stage as drive_game.py plays it: logo, hall, lamp, quest
    # line and items (picked, put down, cancelled, joined and used); then its
    # attic, the shelf's first pair and the jars.
    first = argparse.Namespace(log=a.log, out=a.out, timeout=a.timeout, band=[], last=None,
                               video_end="stop anim with name hall_mirror", moth=None, flame=None,
                               ripple_click=None, ripple=None, still=None, glow=None, door=None,
                               embers_click=None, embers=None, quest_log=a.quest_log, inventory=True,
                               chest=False, attic=False, sets=False, yes=a.yes)
    step = dg.play(first, d, game)
    if step:
        return step
    # The items leave the player in the study; the attic's search starts
    # from the hall.
    if not dg.go(a, [dg.BACK_CLICK], "kestra/study", "kestra/hall"):
        return gs.fail(60, "the study's back widget did not lead to the hall")
    step = dg.play_attic(first, d) or dg.play_sets(first, d)
    if step:
        return step
    if not gs.log_has(a.log, "New game recreated for player Player"):
        return gs.fail(60, "no new player was made on the first start")
    for name in ("Light the candle", "Visit the study", "Join the map", "Oil the music box", "Search the attic"):
        step = wait_quest(a, name, 61)
        if step:
            return step
    step = finish_shelf(a, d)
    if step:
        return step
    # The keeper's dialog, then the lockbox's mini-game.
    if not gs.wait_for(lambda: gs.log_has(a.quest_log, "Quest start: Ask the keeper -- Quest="), a.timeout):
        return gs.fail(75, "the keeper's task did not start")
    if not drive_dialogs.stands_still(d, a.timeout):
        return gs.fail(75, "the hall did not settle")
    if not gs.wait_for(lambda: task_pixels(d) >= 40, a.timeout):
        gs.shot(os.path.join(a.out, "keeper_task.png"))
        return gs.fail(75, "the task panel does not name the keeper's task")
    # The keeper is the next step: the hint makes him swell.
    step = hall_hint(a, d, "keeper", 75) or drive_dialogs.play_keeper(a, d, "LOCKBOX_ORDER") or \
        wait_quest(a, "Ask the keeper", 76)
    if step:
        return step
    if not drive_dialogs.stands_still(d, a.timeout):
        return gs.fail(77, "the hall did not settle after the dialog")
    # Then the lockbox, while "Solve the lockbox" is the task.
    if not gs.wait_for(lambda: gs.log_has(a.quest_log, "Quest start: Solve the lockbox -- Quest="), a.timeout):
        return gs.fail(77, "the lockbox's task did not start")
    step = hall_hint(a, d, "lockbox", 77)
    if step:
        return step
    # Skipped with the interface's red double arrow (drive_dialogs.py wins
    # it with its tiles).
    step = drive_dialogs.play_lockbox(a, d, drive_dialogs.SKIP_MAIN) or wait_quest(a, "Solve the lockbox", 78)
    if step:
        return step
    ok, seen = gs.wait_for_pixel(d, LOCKBOX_LID, lambda p: gs.near(p, LID_OPEN, 12), a.timeout)
    if not ok:
        return gs.fail(79, "the lockbox does not show open: %s" % (seen,))
    # The chest is the next step: the hint makes it swell.
    if not gs.wait_for(lambda: gs.log_has(a.quest_log, "Quest start: Open the chest -- Quest="), a.timeout):
        return gs.fail(79, "the chest's task did not start")
    step = dg.check_hint(a, d, "KESTRA_HALL", "KESTRA/HALL", 79)
    if step:
        return step
    if dg.marked_ids(a.log, "KESTRA_HALL") != ["chest"]:
        return gs.fail(79, "the hint marked %s, not the chest" % dg.marked_ids(a.log, "KESTRA_HALL"))
    step = turn_the_key(a, d) or read_guide(a, d) or chapter_done_hint(a, d) or \
        drive_dialogs.remind(a, d, "CHAPTER_DONE", "keeper_done.png")
    if step:
        return step
    # Into the study, where the game is left.
    if not dg.go(a, [dg.DOOR_CLICK], "kestra/hall", "kestra/study"):
        return gs.fail(88, "the door did not open the study")
    ok, seen = gs.wait_for_pixel(d, dg.STUDY_PIXEL, lambda p: gs.near(p, STUDY_WALL), a.timeout)
    gs.shot(os.path.join(a.out, "study_left.png"))
    if not ok:
        return gs.fail(88, "the study did not show: %s" % (seen,))
    return 0


def check_points(d, points, timeout, name, step, out):
    ok, seen = gs.wait_for_points(d, points, timeout)
    gs.shot(os.path.join(out, name))
    if not ok:
        return gs.fail(step, "%s: %s" % (name, seen))
    return 0


def resume_chapter(a, d, game):
    step = gs.find_game_window(a, d, game) or drive_saves.leave_logo(a, d, "kestra/study")
    if step:
        return step
    subprocess.run(["xdotool", "mousemove", str(dg.AWAY[0]), str(dg.AWAY[1])], check=True)
    # The study as it was left: the trophy, the open music box, the strip
    # with the coins and the joined map, the right map half gone.
    step = check_points(d, [(dg.STUDY_PIXEL, STUDY_WALL), (dg.TROPHY_PIXEL, dg.TROPHY_COLOUR),
                            (dg.MUSIC_BOX_LID, dg.LID_COLOUR), (dg.cell(0), dg.COIN_COLOUR),
                            (dg.cell(1), dg.MAP_COLOUR), (dg.MAP_RIGHT_PICKUP, STUDY_WALL)],
                        a.timeout, "resumed_study.png", 90, a.out)
    if step:
        return step
    if not dg.go(a, [dg.BACK_CLICK], "kestra/study", "kestra/hall"):
        return gs.fail(91, "the study's back widget did not lead to the hall")
    subprocess.run(["xdotool", "mousemove", str(dg.AWAY[0]), str(dg.AWAY[1])], check=True)
    # The hall: the candle burns, the lockbox is open, the picked items stay
    # gone, and the task panel is hidden: every task is done.
    points = [(FLAME_PIXEL, FLAME), (LOCKBOX_LID, LID_OPEN), (dg.MAP_LEFT_PICKUP, dg.WALL_COLOUR)] + \
        [(xy, HALL_FLOOR_COLOUR) for xy in HALL_PICKUPS]
    step = check_points(d, points, a.timeout, "resumed_hall.png", 92, a.out)
    if step:
        return step
    if not panel_hidden(a, d):
        return gs.fail(93, "the task panel shows, with nothing to list")
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--round", choices=["play", "resume"], required=True)
    ap.add_argument("--log", required=True)
    ap.add_argument("--quest-log", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--save")
    ap.add_argument("--timeout", type=float, default=120.0)
    # Where the yes/no box shows its yes button (x,y).
    ap.add_argument("--yes", default="543,479")
    a = ap.parse_args()
    a.yes = tuple(int(v) for v in a.yes.split(","))
    if a.save and not drive_saves.save_file_verifies(a.save):
        return gs.fail(1, "the save file does not verify: %s" % a.save)
    return gs.run_closing(play_chapter if a.round == "play" else resume_chapter, a)


if __name__ == "__main__":
    sys.exit(main())
