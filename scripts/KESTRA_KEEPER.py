# The keeper's conversation: the engine builds the dialog's frame and shows
# the lines of its talk quests; this script places the text on the window
# and slides the window and the skip button up from below the screen when
# the first line comes. Once the talk is over the keeper has no quest line
# left: he says instead where the chapter stands, from the lockbox's order
# to the chapter's end.
import orv
import scenery
import UI_INV

SLIDE_MS = 400
# The window and the skip button come up from y 768 to just above the
# interface panel.
FRAME_TOP = 472
# The text's box on the window.
TEXT_X, TEXT_Y, TEXT_W, TEXT_H = 40, 30, 1006, 140
TEXT_FONT = "serif_28_euro"
# The talk's quests, and what he says after them (REMINDERS' codes, by the
# state of the chapter).
TALK_QUESTS = ("0c000011-0000-4000-8000-000000000011", "0c000012-0000-4000-8000-000000000012")
LOCKBOX_SCENE = "0a59ded9-c837-4a5a-8f43-1ef2a07c0856"
CHEST_QUEST = "0c000016-0000-4000-8000-000000000016"
CHAPTER_QUEST = "0c000018-0000-4000-8000-000000000018"
REMINDERS = "0e0000d2-0000-4000-8000-000000000001"


def ReminderCode():
    """What the keeper reminds the player of: the chapter's end once it is
    done; else the lockbox's order while it is shut; else the chest, which
    may have been unlocked before the lockbox was solved, while other steps
    are still left."""
    if orv.IsQuestCompleted(CHAPTER_QUEST):
        return "CHAPTER_DONE"
    if not orv.IsSceneCompleted(LOCKBOX_SCENE):
        return "LOCKBOX_ORDER"
    if not orv.IsQuestCompleted(CHEST_QUEST):
        return "LOCKBOX_OPEN"
    return "CHEST_OPEN"


class KESTRA_KEEPER:
    def __init__(self, layer):
        self.layer = layer
        self.shown = False

    def SCENE_SETUP(self):
        print("KESTRA_KEEPER: SCENE_SETUP")
        UI_INV.DialogShown(True)
        if all(orv.IsQuestCompleted(quest) for quest in TALK_QUESTS):
            scene = orv.GetScene(self.layer)
            if scene is not None:
                # The dialog's frame is made after this setup.
                scene.CallLater(0, self.Remind)

    def Remind(self):
        if self.shown:
            return
        code = ReminderCode()
        self.INIT_CHARACTER_DIALOG_TEXT("Keeper")
        text = scenery.QueryWidget(self.layer, "dialog_text1")
        if text is not None:
            text.SetTextByUid(REMINDERS, code, TEXT_FONT)
        print("KESTRA_KEEPER: Keeper reminds %s" % code)

    def INIT_CHARACTER_DIALOG_TEXT(self, name):
        print("KESTRA_KEEPER: %s speaks" % name)
        text = scenery.QueryWidget(self.layer, "dialog_text1")
        if text is not None:
            text.SetPositionXY(TEXT_X, TEXT_Y)
            text.SetWidth(TEXT_W)
            text.SetHeight(TEXT_H)
        # The quest engine may show a line while the scene loads, before the
        # frame exists: the slide waits for the frame.
        window = scenery.QueryWidget(self.layer, "dialog_text_window")
        if window is not None and not self.shown:
            self.shown = True
            for widget in (window, scenery.QueryWidget(self.layer, "skip_dialog")):
                if widget is not None:
                    scenery.AddEnvelopeAnimator(widget=widget, field=scenery.ANIMATORFIELD.Y, from_=768,
                                                to=FRAME_TOP, start=0, duration=SLIDE_MS, name="slide_up")

    def SCENE_UNLOAD(self):
        print("KESTRA_KEEPER: SCENE_UNLOAD")
        UI_INV.DialogShown(False)
