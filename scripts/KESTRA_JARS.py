# The jars in the study's bookcase: five to count down. The interface's
# counter is written to the log whenever it changes. The hint button makes
# a jar still to be counted swell.
import hints
import orv
import scenery

UI_LAYER = 5


class KESTRA_JARS:
    def __init__(self, layer):
        self.layer = layer
        self.last = None
        self.hints = hints.HintMarks(layer, "KESTRA_JARS")

    def SCENE_SETUP(self):
        print("KESTRA_JARS: SCENE_SETUP")
        self.Watch()

    def BUTTON_HINT(self, first, second):
        self.hints.Show((first, second))

    def Watch(self):
        counter = scenery.QueryWidget(UI_LAYER, "pair_ho_msg")
        if counter is not None:
            text = counter.GetText() if counter.GetVisible() else "hidden"
            if text != self.last:
                self.last = text
                print("KESTRA_JARS: counter " + text)
        scene = orv.GetScene(self.layer)
        if scene is not None:
            scene.CallLater(200, self.Watch)
