#!/usr/bin/python3
"""Player changes and close requests, round after round, on a copy of the
sample game, with every save checked after every round.

The copy's hall, study, attic and logo get hooks (scripts/stress_hooks.py,
written here); the attic's objects get search hooks (its first two become
click objects, accessible from the start, so that their activation hooks
run one after another at its load), and the navigation's click
expressions (ChangeSceneByGuid, DestroyScene of the start-up module) pass
through the hooks too. Each round follows one of four plans, in turn:

- "play": a left click changes the player at random (a change made by a
  click, and later clicks of the same pump follow it); a scene's set-up
  changes it at random, at once (a change during a scene load: the hall's
  first load comes at the end of the logo's fade-out, inside the draw, and
  its reload at the frame's safe point), from a delayed call, or from
  several delayed calls due together in the same frame (the first changes
  the player, each of the others changes it again or writes the name of the
  player its scene was built for into its scene's flags);
- "attic": the hall asks for the attic, a hidden-object scene, from a
  delayed call, and the attic's set-up, during its load, changes the player
  (else a delayed call of it does);
- "keeper": nothing changes the player by itself; the keeper is clicked, and
  while he talks the interface's options button opens the options panel,
  whose "Change player" bar changes the player;
- "search": the hall asks for the attic from a delayed call; there the
  search's hooks (activation, taking, after taking) and the navigation's
  click expressions change the player at random, and otherwise write the
  name of the player their scene was built for into the current game (a
  hook of a scene that a change left, run after it, would put a foreign
  name into the new player's save); the round clicks the attic's objects
  and its way back.

Every scene remembers the player it was built for and writes that name into
its game at its unload. A round starts the game, plays its plan, and asks
the window to close at a random moment (some at once, some right after a
change was asked for). Then:

- the game ended by itself with exit code 0;
- every save file's first 20 bytes are the SHA-1 of the rest (each result
  word least significant byte first);
- every save holds only its own player's name in what the scenes wrote (a
  scene built from another player's game wrote nothing into it);
- the settings' last player has a save file;
- the application log holds no script error.

usage: drive_stress.py --game BINARY --source REPO [--rounds N] [--seed S]
                       [--work DIR]
The rounds default to ORV_STRESS_ROUNDS, else 6. Run it under an X display
(xvfb-run). Exit code 0 when every round held; otherwise 1, with a line on
standard error for each failed round (and its application log kept in the
work folder). Bounds scale with ORV_TEST_TIME_SCALE."""
import argparse
import glob
import hashlib
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

from Xlib import display

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import close_window  # noqa: E402
import game_support as gs  # noqa: E402

PLAYERS = ["Player", "Player2", "Player3"]
HOOKED = ["KESTRA_HALL", "KESTRA_STUDY", "KESTRA_ATTIC", "MISC_2LOGO"]
PLANS = ["play", "attic", "keeper", "search"]
MARK = re.compile(rb"builtfor-([A-Za-z0-9]*)-end")
# Where a player clicks (the sample's hall at 1366x768): the keeper, the
# interface's options button, and the options panel's "Change player" bar.
KEEPER_CLICK = (900, 400)
OPTIONS_BUTTON = (850, 720)
NEW_PLAYER_BAR = (683, 380)
# How many of the attic's first objects become accessible click objects.
ATTIC_CLICK_OBJECTS = 2
# The scenes' left edge at 1366x768 (a 1024-wide scene in the middle).
SCENE_LEFT = (1366 - 1024) // 2

HOOKS = '''# Written by tests/game/drive_stress.py: random player changes.
import os
import random

import orv

PLAYERS = %r
PLAN = os.environ.get("STRESS_PLAN", "play")
ATTIC = "KESTRA/ATTIC"
_rng = random.Random(int(os.environ.get("STRESS_SEED", "1")))
_attic_asked = []


def change(why):
    name = _rng.choice(PLAYERS)
    print("STRESS: change to %%s (%%s)" %% (name, why))
    orv.ChangePlayer(name, orv.DIFFICULTY.NORMAL)


def mark(self):
    return "builtfor-%%s-end" %% getattr(self, "stress_player", "")


def due_together(self, scene):
    # Several calls due in the same frame: the first changes the player;
    # each of the others changes it again or writes what its scene was
    # built for into the scene's flags.
    delay = _rng.randint(0, 500)
    for k in range(_rng.randint(2, 4)):
        if k == 0 or _rng.random() < 0.5:
            scene.CallLater(delay, lambda: change("due together"))
        else:
            scene.CallLater(delay, lambda k=k: scene.SetString("stress_due_%%d" %% k, mark(self)))


def wrap(cls):
    setup = cls.__dict__.get("SCENE_SETUP")
    unload = cls.__dict__.get("SCENE_UNLOAD")
    click = cls.__dict__.get("LMOUSE_DOWN")
    name = cls.__name__

    def SCENE_SETUP(self):
        self.stress_player = orv.GetConfigPlayer()
        print("STRESS: %%s built for %%s" %% (name, self.stress_player))
        if setup:
            setup(self)
        scene = orv.GetScene(self.layer)
        if PLAN == "keeper" or scene is None:
            return
        if PLAN == "search":
            if name == "KESTRA_HALL" and not _attic_asked:
                _attic_asked.append(True)
                scene.CallLater(_rng.randint(0, 400),
                                lambda: orv.ChangeScene(orv.SCENELAYER.SCENE, ATTIC))
            return
        if PLAN == "attic":
            if name == "KESTRA_ATTIC":
                if _rng.random() < 0.7:
                    change("hidden-object load")
                else:
                    scene.CallLater(_rng.randint(0, 300), lambda: change("delayed call"))
            elif name == "KESTRA_HALL" and not _attic_asked:
                _attic_asked.append(True)
                scene.CallLater(_rng.randint(0, 400),
                                lambda: orv.ChangeScene(orv.SCENELAYER.SCENE, ATTIC))
            return
        r = _rng.random()
        if r < 0.2:
            change("scene load")
        elif r < 0.35:
            scene.CallLater(_rng.randint(0, 500), lambda: change("delayed call"))
        elif r < 0.5:
            due_together(self, scene)

    def SCENE_UNLOAD(self):
        scene = orv.GetScene(self.layer)
        if scene is not None:
            scene.SetString("stress_built_for", mark(self))
        if unload:
            unload(self)

    def LMOUSE_DOWN(self, pos):
        if PLAN == "play" and _rng.random() < 0.4:
            change("click")
            return True
        return click(self, pos) if click else False

    cls.SCENE_SETUP = SCENE_SETUP
    cls.SCENE_UNLOAD = SCENE_UNLOAD
    cls.LMOUSE_DOWN = LMOUSE_DOWN


def search_hook(self, kind):
    # A search hook of the attic ("search" plan): a change of player, or
    # the name of the player the scene was built for, written into the
    # current game.
    if PLAN != "search":
        return
    print("STRESS: search hook (%%s)" %% kind)
    if _rng.random() < 0.35:
        change(kind + " hook")
        return
    scene = orv.GetScene(orv.SCENELAYER.SCENE)
    if scene is not None:
        scene.SetString("stress_hook_" + kind.replace(" ", "_"), mark(self))


def wrap_expression(call, what):
    # A navigation click expression ("search" plan): a change of player at
    # random before the call, which is then the script's own.
    def expression(*args):
        if PLAN == "search" and _rng.random() < 0.35:
            change("click expression")
        return call(*args)
    expression.__name__ = what
    return expression
''' % (PLAYERS,)


def make_copy(source, run):
    """The sample's data and scripts in run, the hooks on the hooked scenes."""
    shutil.copytree(os.path.join(source, "data"), os.path.join(run, "data"))
    shutil.copytree(os.path.join(source, "scripts"), os.path.join(run, "scripts"))
    with open(os.path.join(run, "scripts", "stress_hooks.py"), "w") as f:
        f.write(HOOKS)
    for name in HOOKED:
        path = os.path.join(run, "scripts", name + ".py")
        with open(path, "a") as f:
            f.write("\n\nfrom scripts import stress_hooks as _stress_hooks\n_stress_hooks.wrap(%s)\n" % name)
    # The navigation's click expressions are read in the start-up module.
    with open(os.path.join(run, "scripts", "pystartup.py"), "a") as f:
        f.write("\n\nfrom scripts import stress_hooks as _stress_hooks\n"
                "ChangeSceneByGuid = _stress_hooks.wrap_expression(ChangeSceneByGuid, 'ChangeSceneByGuid')\n"
                "DestroyScene = _stress_hooks.wrap_expression(DestroyScene, 'DestroyScene')\n")
    # The attic's objects get the search hooks; the first become click
    # objects, accessible from the start.
    path = os.path.join(run, "data", "locations", "KESTRA", "ATTIC", "hiddens.xml")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    count = [0]

    def hooked(m):
        count[0] += 1
        element = m.group(0)
        if count[0] <= ATTIC_CLICK_OBJECTS:
            element = element.replace('type="norm"', 'type="click"')
        hooks = "".join(' %s="_stress_hooks.search_hook(self, &quot;%s&quot;)"' % (attr, kind)
                        for attr, kind in (("s_after", "activation"), ("s_taking", "taking"),
                                           ("s_taking_after", "after taking")))
        return element[:-2].rstrip() + hooks + "/>"
    text = re.sub(r"<Object [^>]*/>", hooked, text)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def attic_clicks(run):
    """Points on the attic's widgets (the scene's own places, moved to the
    middle of a 1366-wide window)."""
    path = os.path.join(run, "data", "locations", "KESTRA", "ATTIC", "widgets.xml")
    points = []
    try:
        with open(path, encoding="utf-8") as f:
            for m in re.finditer(r'xy="(\d+);(\d+)" size="(\d+);(\d+)"', f.read()):
                x, y, w, h = (int(v) for v in m.groups())
                points.append((SCENE_LEFT + x + w // 2, y + h // 2))
    except OSError:
        pass
    return points


def save_verifies(data):
    if len(data) < 20:
        return False
    digest = hashlib.sha1(data[20:]).digest()
    return data[:20] == b"".join(digest[i:i + 4][::-1] for i in range(0, 20, 4))


def check_saves(folder):
    """What is wrong with the saves of the per-user folder (empty: nothing)."""
    faults = []
    for path in sorted(glob.glob(os.path.join(folder, "*.prog"))):
        player = os.path.basename(path)[:-len(".prog")]
        with open(path, "rb") as f:
            data = f.read()
        if not save_verifies(data):
            faults.append("%s does not verify" % os.path.basename(path))
            continue
        foreign = sorted({m.decode() for m in MARK.findall(data)} - {player})
        if foreign:
            faults.append("%s holds what scenes built for %s wrote" % (os.path.basename(path), ", ".join(foreign)))
    try:
        with open(os.path.join(folder, "QuillmoorGame.ini"), encoding="utf-8", errors="replace") as f:
            m = re.search(r'last_player="([^"]*)"', f.read())
    except OSError:
        m = None
    if m and m.group(1) and not os.path.exists(os.path.join(folder, m.group(1) + ".prog")):
        faults.append("the last player %s has no save" % m.group(1))
    return faults


def changes_in(log):
    try:
        with open(log, encoding="utf-8", errors="replace") as f:
            return re.findall(r"STRESS: change to \w+ \(([a-z -]+)\)", f.read())
    except OSError:
        return []


def scene_loaded(log, name):
    """Whether the log tells of the scene's load (not only its request)."""
    try:
        with open(log, encoding="utf-8", errors="replace") as f:
            return re.search("Change scene %s(?! requested)" % re.escape(name), f.read()) is not None
    except OSError:
        return False


def play_keeper(a, d, log, rng):
    """The keeper's talk, the options panel over it and its "Change player"
    bar; a fault text, or None. Each click is sent once, when the game
    takes input."""
    def hall_built():
        return gs.count_in(log, "STRESS: KESTRA_HALL built for")
    if not close_window.wait_until(lambda: hall_built() > 0, a.timeout, 0.05):
        return "the hall was not built"
    # A new game's hall: its tutorial card stands over it until a click.
    if not gs.close_first_visit_card(d, log, a.timeout):
        return "the hall's tutorial card did not go"
    if not gs.click_until([KEEPER_CLICK], lambda: scene_loaded(log, "kestra/keeper"), a.timeout):
        return "the keeper did not talk"
    time.sleep(rng.uniform(0.0, 0.5))
    if not gs.click_until([OPTIONS_BUTTON], lambda: scene_loaded(log, "misc/options"), a.timeout):
        return "the options panel did not open over the keeper"
    builds = hall_built()
    if not gs.click_until([NEW_PLAYER_BAR], lambda: hall_built() > builds, a.timeout):
        return "the new-player bar did not change the player"
    return None


def play_round(a, d, n, rng, env, counts):
    """One start, play and close; a fault text, or None."""
    log = os.path.join(a.user, "AppLog.html")
    plan = PLANS[(n - 1) % len(PLANS)]
    env = dict(env, STRESS_SEED=str(rng.randrange(1 << 30)), STRESS_PLAN=plan)
    # Each round reads only its own log.
    if os.path.exists(log):
        os.remove(log)
    if plan in ("keeper", "attic", "search") and os.path.isdir(a.user):
        # These plans begin in the hall of a new game: an earlier round may
        # have left its player in another scene, or "Player2" with a game of
        # his own. Every save was checked when its round ended.
        for name in os.listdir(a.user):
            if name.endswith(".prog") or name == "QuillmoorGame.ini":
                os.remove(os.path.join(a.user, name))
    game = subprocess.Popen([a.game], cwd=a.run, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        found = {}
        if gs.find_game_window(a, d, found) != 0:
            return "no game window"
        win, delete_atom, protocols_atom = found["window"]
        how = rng.choice(["at once", "after play", "after play", "at a change"])
        if plan == "keeper":
            # The close comes after the change, at once or after a few clicks.
            how = rng.choice(["after the change", "after play"])
            fault = play_keeper(a, d, log, rng)
            if fault:
                return fault
            counts["options panel"] = counts.get("options panel", 0) + 1
        elif plan == "attic":
            if not close_window.wait_until(lambda: gs.count_in(log, "STRESS: KESTRA_ATTIC built for") > 0,
                                           a.timeout, 0.02):
                return "the hall did not lead to the attic"
        elif plan == "search":
            if not close_window.wait_until(lambda: gs.count_in(log, "STRESS: KESTRA_ATTIC built for") > 0,
                                           a.timeout, 0.02):
                return "the hall did not lead to the attic"
            if how != "at once":
                points = attic_clicks(a.run)
                for _ in range(rng.randint(2, 8)):
                    if points and rng.random() < 0.8:
                        gs.click(*rng.choice(points))
                    else:
                        gs.click(rng.randint(40, 1320), rng.randint(40, 660))
                    time.sleep(rng.uniform(0.0, 0.4))
        if how not in ("at once", "after the change"):
            for _ in range(rng.randint(1, 6)):
                gs.click(rng.randint(40, 1320), rng.randint(40, 660))
                time.sleep(rng.uniform(0.0, 0.6))
        if how == "at a change":
            before = len(changes_in(log))
            close_window.wait_until(lambda: len(changes_in(log)) > before, 3.0, 0.02)
        counts[plan + " " + how] = counts.get(plan + " " + how, 0) + 1
        close_window.send_delete(d, win, delete_atom, protocols_atom)
        try:
            code = game.wait(timeout=120 * close_window.TIME_SCALE)
        except subprocess.TimeoutExpired:
            return "the game did not end after the close request (%s, %s)" % (plan, how)
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
        for why in changes_in(log):
            counts[why] = counts.get(why, 0) + 1
        counts["attic loads"] = counts.get("attic loads", 0) + gs.count_in(log, "STRESS: KESTRA_ATTIC built for")
        counts["search hooks"] = counts.get("search hooks", 0) + gs.count_in(log, "STRESS: search hook")
    if code != 0:
        return "the game ended with %d (%s, %s)" % (code, plan, how)
    faults = check_saves(a.user)
    if gs.log_has(log, "Script error"):
        faults.append("a script error in the application log")
    if faults:
        return "; ".join(faults) + " (%s, %s)" % (plan, how)
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--rounds", type=int, default=int(os.environ.get("ORV_STRESS_ROUNDS", "6")))
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--work")
    ap.add_argument("--timeout", type=float, default=120)
    a = ap.parse_args()
    a.game = os.path.abspath(a.game)
    a.work = os.path.abspath(a.work or tempfile.mkdtemp(prefix="orv_stress_"))
    a.run = os.path.join(a.work, "run")
    home = os.path.join(a.work, "home")
    a.user = os.path.join(home, "share", "Brackwater", "QuillmoorGame")
    if not os.path.isdir(a.run):
        make_copy(a.source, a.run)
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "share"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"),
               QUILLMOOR_LOGO_TIME_MS="700", ALSOFT_DRIVERS="null", ALSOFT_LOGLEVEL="0")
    rng = random.Random(a.seed)
    d = display.Display()
    counts = {}
    failed = 0
    for n in range(1, a.rounds + 1):
        fault = play_round(a, d, n, rng, env, counts)
        if fault:
            failed += 1
            print("round %d: %s" % (n, fault), file=sys.stderr)
            log = os.path.join(a.user, "AppLog.html")
            if os.path.exists(log):
                shutil.copy(log, os.path.join(a.work, "AppLog-round%d.html" % n))
    print("%d rounds, %d failed; %s" % (a.rounds, failed,
                                         ", ".join("%s %d" % kv for kv in sorted(counts.items()))))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
