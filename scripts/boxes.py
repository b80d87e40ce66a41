# The message boxes' scripts: each closes its own layer.
import orv
import scenery


class MessageBox:
    def __init__(self, layer):
        self.layer = layer

    def SCENE_SETUP(self):
        print("%s: shown" % type(self).__name__)

    def Close(self):
        print("%s: closed" % type(self).__name__)
        orv.DestroyScene(orv.SCENELAYER.POPUPS)
        return True


class YesNoBox(MessageBox):
    def Answer(self, answer):
        # The box reads the answer when it unloads.
        orv.GetScene(self.layer).SetString("dialog_result", answer)
        orv.UI_SetDialogResult(orv.DIALOGRESULT.YES if answer == "yes" else orv.DIALOGRESULT.NO)
        print("%s: %s" % (type(self).__name__, answer))
        orv.DestroyScene(orv.SCENELAYER.POPUPS)
        return True


class TutorialBox(MessageBox):
    def SCENE_SETUP(self):
        # The text's uid comes with the tutorial parameters, and what asked
        # for the card may want to hear that it shows (once).
        params = orv.UI_GetTutorialParams()
        uid = params.get("text")
        place = scenery.QueryWidget(self.layer, "text_place")
        if uid and place is not None:
            place.SetTextByUid(uid, "TUTORIAL", "arial20_en")
        shown = params.pop("shown", None)
        if shown is not None:
            shown()
        print("%s: shown" % type(self).__name__)
