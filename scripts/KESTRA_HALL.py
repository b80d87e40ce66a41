# The first game scene: a hall with a lamp that answers clicks. Each click
# rings the lamp's bell and dims or brightens the lamp. The mirror plays a
# short clip once when the hall opens. The lamp's flame flickers up, a glow
# pulses behind it, a moth flies its path and the window ripples when clicked.
# A glow of particles rises above the lamp, the cellar door glitters, and a click on
# the hearth sends up a burst of embers. The chest opens its close-up, the
# lockbox its mini-game, the keeper a conversation.
import hints
import items
import orv
import scenery

CANDLE_QUEST = "0c000001-0000-4000-8000-000000000001"
HALL_SCENE = "5a3e0002-0000-4000-8000-000000000002"
# The texts of the tutorial shown at the first visit and of the note.
TUTORIAL_TEXT = "0e000002-0000-4000-8000-000000000001"
NOTE_TEXT = "0e000002-0000-4000-8000-000000000002"
LAMP_BRIGHT = 255
LAMP_DIM = 128
# The hall's pickups: widget id and item.
HALL_PICKUPS = {
    "oilcan": "1a000001-0000-4000-8000-000000000001",
    "coin1": "1a000003-0000-4000-8000-000000000003",
    "coin2": "1a000004-0000-4000-8000-000000000004",
    "coin3": "1a000005-0000-4000-8000-000000000005",
    "map_left": "1a000007-0000-4000-8000-000000000007",
}
# The lockbox's mini-game and its question (a DIALOG text); the keeper's dialog.
LOCKBOX_SCENE = "0a59ded9-c837-4a5a-8f43-1ef2a07c0856"
LOCKBOX_QUESTION = "0c000014-0000-4000-8000-000000000014"
KEEPER_SCENE = "KESTRA/KEEPER"
# The hall's steps that no quest or link of the hall leads the engine's
# search to, in the chapter's order: "Ask the keeper" (the keeper's talk),
# "Solve the lockbox" and "Open the chest" (open from the lockbox's end
# until the key is in the chest's lock); each with the widget that takes
# the step and the hint text (the interface scene's) that goes with it.
KEEPER_QUEST = "0c000013-0000-4000-8000-000000000013"
LOCKBOX_QUEST = "0c000015-0000-4000-8000-000000000015"
CHEST_QUEST = "0c000017-0000-4000-8000-000000000017"
HALL_STEPS = ((KEEPER_QUEST, "keeper", "hint2"), (LOCKBOX_QUEST, "lockbox", "hint3"), (CHEST_QUEST, "chest", "hint2"))
INTERFACE_SCENE = "5a3e0003-0000-4000-8000-000000000003"


class KESTRA_HALL:
    def __init__(self, layer):
        self.layer = layer
        self.lamp_clicks = 0
        self.hints = hints.HintMarks(layer, "KESTRA_HALL")

    def SCENE_SETUP(self):
        print("KESTRA_HALL: SCENE_SETUP")
        # The completeness report of the hall, at each load.
        print("KESTRA_HALL: fully completed %s" % orv.IsSceneFullyCompleted(HALL_SCENE))
        items.HideFoundPickups(self.layer, HALL_PICKUPS)
        if orv.IsQuestCompleted(CANDLE_QUEST):
            flame = scenery.QueryWidget(self.layer, "flame")
            if flame is not None:
                flame.SetAlpha(255)
        if orv.GetPlayerLoadErrorFlag():
            # The player's save could not be read: say so once.
            self.SetNotice(255)
            orv.ResetPlayerLoadErrorFlag()
            print("KESTRA_HALL: load error notice")
        if orv.IsSceneCompleted(LOCKBOX_SCENE):
            self.ShowLockboxOpen()
        mirror = scenery.QueryWidget(self.layer, "mirror")
        if mirror is not None:
            mirror.PlayVideoEx("hall_mirror", "hall_mirror")
        self.StartAnimators()
        self.StartParticles()
        self.ShowTutorialOnce()

    def ShowTutorialOnce(self):
        scene = orv.GetScene(self.layer)
        if scene is None or scene.GetFlag("tutorial_shown"):
            return
        # The card loads a frame after this; a game closed before then has
        # not shown it, so the flag waits for the card.
        orv.UI_SetTutorialParams({"text": TUTORIAL_TEXT, "shown": self.TutorialShown})
        orv.ShowTutMsgByGuid(TUTORIAL_TEXT)
        print("KESTRA_HALL: tutorial asked")

    def TutorialShown(self):
        # Called by the card as it loads: the hall may have gone meanwhile.
        scene = orv.GetScene(self.layer)
        if scene is None or scene.GetScriptObject() is not self:
            return
        scene.SetFlag("tutorial_shown", True)
        print("KESTRA_HALL: tutorial shown")

    def NoteClicked(self):
        print("KESTRA_HALL: note read")
        orv.MessageByUid("", NOTE_TEXT, "MESSAGE")
        return True

    def StartAnimators(self):
        scene = orv.GetScene(self.layer)
        # The lamp's flame burns up once and stays at its last picture.
        scene.AddAnimation(path="data/locations/KESTRA/HALL/tex/lampflame", delays=0, loop=False, forward=True,
                           pingpong=False, start=0, smooth=False, smooth_part=0.9, leave_last=True,
                           name="lamp_flame", framerate=4, starttime=0, duration=0, widget="lamp_flame")
        moth = scenery.QueryWidget(self.layer, "moth")
        if moth is not None:
            scenery.FollowPath(moth, "moth_flight", 500, 5000, True)
            # A path animator has no name of its own: a still envelope over
            # the same course reports the flight's end.
            scenery.AddEnvelopeAnimator(widget=moth, field=0, from_=0, to=1, start=500, duration=5000,
                                        name="moth_flight")
        glow = scenery.QueryWidget(self.layer, "glow")
        if glow is not None:
            glow.AddAnimatorById("glow_pulse")

    def StartParticles(self):
        scene = orv.GetScene(self.layer)
        lamp = scenery.QueryWidget(self.layer, "lamp")
        if scene is not None and lamp is not None:
            # Above the flame, prewarmed so the glow stands when the hall
            # fades in.
            scenery.AddParticles(scene, lamp, "LampGlow", 60.0, -90.0, 0, 0, False, 10)
        door = scenery.QueryWidget(self.layer, "cellar_door")
        if door is not None:
            scenery.AddParticleAnimator(widget=door, path="UI/GRAPHICS/particles/area_ho_particle.ptc",
                                        emitter="area_ho_particle", loop=True)

    def OpenChest(self):
        print("KESTRA_HALL: chest opened")
        orv.ChangeScene(int(orv.SCENELAYER.POCKET), "kestra/hall_chest")
        return True

    def HearthClicked(self):
        print("KESTRA_HALL: hearth clicked")
        scene = orv.GetScene(self.layer)
        hearth = scenery.QueryWidget(self.layer, "hearth")
        if scene is not None and hearth is not None:
            # One second of embers; the effect ends once they have died.
            scenery.AddParticles(scene, hearth, "Embers", 80.0, 10.0, 0, 1000, False, 0)
        return True

    def FINISH_ANIMATION(self, name):
        print("KESTRA_HALL: %s finished" % name)
        if name == "glow_pulse":
            glow = scenery.QueryWidget(self.layer, "glow")
            if glow is not None:
                glow.AddAnimatorById("glow_pulse")

    def WindowClicked(self):
        window = scenery.QueryWidget(self.layer, "window")
        if window is not None and window.GetRenderAnimatorCount() == 0:
            ripple = scenery.AddDistortAnimator(window, 12, 16)
            if ripple is not None:
                ripple.AddEmitter(120, 90, 6.28, 5, 1, 0, 0.08)
        print("KESTRA_HALL: window rippled")
        return True

    def LampClicked(self):
        self.lamp_clicks += 1
        print("KESTRA_HALL: lamp clicked %d" % self.lamp_clicks)
        orv.SoundEvent("lamp_click")
        lamp = scenery.QueryWidget(self.layer, "lamp")
        if lamp is not None:
            lamp.SetAlpha(LAMP_DIM if lamp.GetAlpha() == LAMP_BRIGHT else LAMP_BRIGHT)
        return True

    # The quests mark the door while it leads somewhere new.
    def SET_SYSTEM_PARTICLE(self, widget_id):
        self._mark(widget_id, 255)

    def CLEAR_SYSTEM_PARTICLE(self, widget_id):
        self._mark(widget_id, 0)

    def _mark(self, widget_id, alpha):
        if widget_id != "door":
            return
        marker = scenery.QueryWidget(self.layer, "door_marker")
        if marker is not None:
            marker.SetAlpha(alpha)
        print("KESTRA_HALL: door marker %s" % ("on" if alpha else "off"))

    def SetNotice(self, alpha):
        notice = scenery.QueryWidget(self.layer, "load_error_notice")
        if notice is not None:
            notice.SetAlpha(alpha)

    def NoticeClicked(self):
        self.SetNotice(0)
        return True

    def ShowLockboxOpen(self):
        lid = scenery.QueryWidget(self.layer, "lockbox_open")
        if lid is not None:
            lid.SetAlpha(255)
        lockbox = scenery.QueryWidget(self.layer, "lockbox")
        if lockbox is not None:
            lockbox.SetClickable(False)

    def LockboxClicked(self):
        print("KESTRA_HALL: lockbox clicked")
        orv.YesNoBoxByGuidEx(LOCKBOX_QUESTION, self.OpenLockbox, None)
        print("KESTRA_HALL: lockbox question shown")
        return True

    def OpenLockbox(self):
        print("KESTRA_HALL: lockbox opened")
        orv.ChangeSceneByGuid(orv.SCENELAYER.SCENE, LOCKBOX_SCENE)

    def KeeperClicked(self):
        print("KESTRA_HALL: keeper clicked")
        orv.ChangeScene(orv.SCENELAYER.CHARACTER_DIALOG, KEEPER_SCENE)
        return True

    def BUTTON_HINT(self, first, second):
        # The keeper talks in his dialog, the lockbox is a mini-game opened
        # after a question, the chest's key turns in its close-up: each is
        # reached by its own click, which no quest or link of the hall
        # leads the engine's search to. While one of them is the next step,
        # the hint points at it.
        if first.x or first.y:
            return
        for quest, widget_id, text in HALL_STEPS:
            if not orv.IsQuestInProgress(quest):
                continue
            widget = scenery.QueryWidget(self.layer, widget_id)
            if widget is None or not widget.GetVisible() or not widget.GetClickable():
                return
            orv.ShowUpperTooltip(INTERFACE_SCENE, text)
            self.hints.Show((widget.GetCenter(),))
            return

    def CLICK_NOT_PROCESSED(self):
        return False

    def SCENE_UNLOAD(self):
        print("KESTRA_HALL: SCENE_UNLOAD")

    def PickUp(self, widget_id, item):
        return items.PickUp(self.layer, widget_id, item)
