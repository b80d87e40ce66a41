# Start-up module of the sample game: imported once when the script host
# starts; scene-load scripts and data expressions run in its namespace.
# The environment comes from posix, which the interpreter has loaded
# already: importing os for it would cost the start-up about 2 ms.
from posix import environ

import orv
import scenery
# Click expressions of the data (navigation links, the guide's reference)
# use these names bare.
from orv import SCENELAYER, ChangeSceneByGuid, DestroyScene, OS_OpenUrlFromFile


def _logo_time_ms(default=3000):
    # QUILLMOOR_LOGO_TIME_MS (whole milliseconds, above 0) lengthens or
    # shortens the logo, for example for slow test machines.
    try:
        value = int(environ.get(b"QUILLMOOR_LOGO_TIME_MS", b""))
    except ValueError:
        return default
    return value if value > 0 else default


# The scene the logo leads to, and how long the logo stays without a click.
GAME_SCENE = "KESTRA/HALL"
LOGO_TIME_MS = _logo_time_ms()
# The logo is a scene of the game kind, so it can be the last one visited.
LOGO_SCENE = "misc/2logo"


def FirstSceneOfPlay():
    """Where the current game begins, if it has to begin: the first scene of
    play for a game its player never left in a scene of play (a new game,
    one saved before its first scene or on the logo); None for a game that
    goes on in the scene its player left."""
    return GAME_SCENE if orv.GetLastVisitedScene() in ("", LOGO_SCENE) else None


# The scenes of play, over which the task panel shows; the logo and the
# guide are scenes of no type.
PLAY_SCENE_TYPES = (scenery.SCENETYPE.GAME, scenery.SCENETYPE.CUTSCENE, scenery.SCENETYPE.MINIGAME,
                    scenery.SCENETYPE.HIDDENOBJECT, scenery.SCENETYPE.PAIR_HIDDENOBJECT,
                    scenery.SCENETYPE.CARDINAL_HIDDENOBJECT)


def TasksChanged():
    """Rebuilds the task panel's list, so that it names the current steps as
    soon as a quest it shows starts (the interface's ON_QUEST_STARTED) or
    completes (the quests' s_end), not only at the next scene load; the
    panel shows only while it lists a task over a scene of play."""
    orv.RefreshTaskList()
    scene = orv.GetScene(SCENELAYER.SCENE)
    shown = bool(orv.GetTaskList()) and scene is not None and scene.SceneType in PLAY_SCENE_TYPES
    tasks = scenery.QueryWidget(SCENELAYER.UI, "tasks")
    if tasks is not None and tasks.GetVisible() != shown:
        print("Task panel %s" % ("shown" if shown else "hidden"))
        if not shown:
            tasks.ResetScrollPos()  # hides the scroll buttons too
    for widget in (scenery.QueryWidget(SCENELAYER.UI, "task_panel"), tasks):
        if widget is not None:
            widget.SetVisible(shown)
    ui = orv.GetScene(SCENELAYER.UI)
    if ui is not None and hasattr(ui, "GetTaskTexts"):
        print("Task panel: %s" % " | ".join(ui.GetTaskTexts()))
