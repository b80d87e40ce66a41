# The interface scene: the panel along the bottom edge with the inventory
# strips, the normal strip's scroll buttons, the interface buttons (the
# "strategy" one opens the strategy guide, the hint button asks the engine
# for a hint, the skip buttons skip a mini-game, help asks the game scene's
# script for its rules; the "inventory" one only marks the strips) and the options
# button; the task panel top left; the tooltips. It logs the events the
# engine sends it.
import orv
import scenery

GUIDE_SCENE = "MISC/STRATEGYGUIDE"
OPTIONS_SCENE = "MISC/OPTIONS"
# This scene's uid, under which its string table holds the hint texts; the
# chapter's last quest.
INTERFACE_SCENE = "5a3e0003-0000-4000-8000-000000000003"
CHAPTER_QUEST = "0c000018-0000-4000-8000-000000000018"
# "Ask the keeper": it starts only as the study loads, so between the
# bookcase's last search and the study the task panel has nothing to list.
KEEPER_QUEST = "0c000013-0000-4000-8000-000000000013"
# The hint line stands above the search list, clear of every other text of
# the interface. A character's dialog window covers that band, and the
# interface is drawn over the dialog: while a dialog is up the line stays
# away (see DialogShown).
HINT_LINE = "upper_tooltip"


def DialogUp():
    return orv.GetScene(orv.SCENELAYER.CHARACTER_DIALOG) is not None


def TaskPanelShows():
    tasks = scenery.QueryWidget(orv.SCENELAYER.UI, "tasks")
    return tasks is not None and tasks.GetVisible()


def NextPlace():
    """The hint texts' code for where the chapter goes on, for a scene where
    the engine finds nothing to do and the task panel is hidden."""
    if orv.IsQuestCompleted(CHAPTER_QUEST):
        return "chapter_done"
    if not orv.IsQuestCompleted(KEEPER_QUEST):
        return "next_keeper"
    return "hint6"


def DialogShown(shown):
    """A character dialog's script calls this as the dialog comes and goes:
    while it is up, nothing the engine writes into the hint line (a hint, a
    drop's hint) is drawn over its window; afterwards the line starts empty,
    so that nothing asked for meanwhile turns up late."""
    line = scenery.QueryWidget(orv.SCENELAYER.UI, HINT_LINE)
    if line is None:
        return
    if not shown:
        line.ClearAnimators()
        line.SetAlpha(0)
    line.SetVisible(not shown)
    print("UI_INV: hint line %s" % ("away" if shown else "back"))


class UI_INV:
    def __init__(self, layer):
        self.layer = layer

    def SCENE_SETUP(self):
        print("UI_INV: SCENE_SETUP")

    def Scroll(self, right):
        strip = scenery.QueryWidget(self.layer, "Inventory")
        if strip is not None:
            if right:
                strip.ScrollRight(True)
            else:
                strip.ScrollLeft(True)
        return True

    def OpenGuide(self):
        # The guide takes the game scene's place; its "back to the game"
        # button returns to where the saved game says the player is.
        print("UI_INV: open the strategy guide")
        orv.ChangeScene(orv.SCENELAYER.SCENE, GUIDE_SCENE)
        return True

    def OpenOptions(self):
        # The options panel opens over the game, on DIALOG.
        print("UI_INV: open the options")
        orv.ChangeScene(orv.SCENELAYER.DIALOG, OPTIONS_SCENE)
        return True

    def Hint(self):
        # The engine searches the scene under the interface for the next
        # useful thing and shows its text above the panel. When it finds
        # nothing it says the task panel names the next step; where the
        # panel is hidden, having nothing to list (once the bookcase's last
        # search is done, before the study starts the keeper's task; once
        # the chapter is done), the line says where to go on instead.
        # While a character talks, his lines are what there is to read.
        if DialogUp():
            print("UI_INV: no hint while a dialog is up")
            return True
        found = orv.PlayerClickHint()
        print("UI_INV: hint %s" % found)
        if not found and (orv.IsQuestCompleted(CHAPTER_QUEST) or not TaskPanelShows()):
            from scripts import pystartup
            scene = orv.GetScene(orv.SCENELAYER.SCENE)
            if scene is not None and scene.SceneType in pystartup.PLAY_SCENE_TYPES:
                code = NextPlace()
                orv.ShowUpperTooltip(INTERFACE_SCENE, code)
                print("UI_INV: hint %s" % code)
        return True

    def Tasks(self, down):
        tasks = scenery.QueryWidget(self.layer, "tasks")
        if tasks is not None:
            if down:
                tasks.TaskDown()
            else:
                tasks.TaskUp()
        return True

    def Button(self, widget_id):
        print("UI_INV: button %s" % widget_id)
        return True

    def Skip(self, widget_id):
        # Both skip buttons skip what the game scene holds (a mini-game is
        # won at once), once the scene has let the skip start.
        if not orv.GetScene(self.layer).GetFlag("set_start_skip_flag"):
            print("UI_INV: skip %s not ready" % widget_id)
            return True
        print("UI_INV: skip %s" % widget_id)
        scene = orv.GetScene(orv.SCENELAYER.SCENE)
        if scene is not None:
            scene.OnSkipDown()
            scene.PlayerClickSkip()
        return True

    def Help(self):
        # The game scene's script says how its game is played.
        scene = orv.GetScene(orv.SCENELAYER.SCENE)
        script = scene.GetScriptObject() if scene is not None else None
        helper = getattr(script, "BUTTON_HELP", None)
        print("UI_INV: help %s" % ("shown" if helper is not None else "none here"))
        if helper is not None:
            helper()
        return True

    # The engine's events.
    def VIEW_BORDER(self):
        print("UI_INV: VIEW_BORDER")

    def GAME_SCENE_LOAD(self):
        print("UI_INV: GAME_SCENE_LOAD")
        # A dialog of a game replaced meanwhile (by a checkpoint) went
        # without its unload: with no dialog up, the line is back.
        line = scenery.QueryWidget(self.layer, HINT_LINE)
        if line is not None and not line.GetVisible() and not DialogUp():
            DialogShown(False)
        # The panel lists the tasks of the quests the new scene started.
        from scripts import pystartup
        pystartup.TasksChanged()
        tasks = scenery.QueryWidget(self.layer, "tasks")
        if tasks is not None:
            tasks.ResetScrollPos()

    def ON_QUEST_STARTED(self):
        # A quest of the panel started: the panel shows it now.
        from scripts import pystartup
        pystartup.TasksChanged()

    def CHANGE_PLAYER(self):
        print("UI_INV: CHANGE_PLAYER")
        # The old game's scenes go without their unloads, a character's
        # dialog among them: the hint line it put away comes back here.
        DialogShown(False)

    def SKIP_STARTED(self):
        print("UI_INV: SKIP_STARTED")
        orv.GetScene(self.layer).SetFlag("set_start_skip_flag", True)

    def HIDE_SKIP(self):
        print("UI_INV: HIDE_SKIP")
        orv.GetScene(self.layer).SetFlag("set_start_skip_flag", False)
        # Nothing is left to skip: the skip buttons go until the next game
        # scene sets the panel's buttons again.
        for widget_id in ("skip_main", "btn_skip"):
            button = scenery.QueryWidget(self.layer, widget_id)
            if button is not None:
                button.SetVisible(False)

    def ANIM_COMPODROP_ITEM(self, widget_id):
        print("UI_INV: ANIM_COMPODROP_ITEM %s" % widget_id)

    def CLEAR_COMPODROP_ITEM(self, widget_id):
        print("UI_INV: CLEAR_COMPODROP_ITEM %s" % widget_id)

    def COMBINE_COMPODROP_ITEM(self, widget_id):
        print("UI_INV: COMBINE_COMPODROP_ITEM %s" % widget_id)

    def ON_ITEM_PICKED(self):
        print("UI_INV: ON_ITEM_PICKED")

    def ON_MAGIC_ITEM_PICKED(self):
        print("UI_INV: ON_MAGIC_ITEM_PICKED")
