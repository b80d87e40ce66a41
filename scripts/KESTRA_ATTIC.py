# The attic above the study: a hidden-object search. The engine's game runs
# the list; the object scripts of hiddens.xml show the ring and the bulb.
# The list rows are written to the log after each find, so that a player (or
# a test) can follow the list. The hint button makes what it found swell.
import hints
import orv
import scenery

UI_LAYER = 5


class KESTRA_ATTIC:
    def __init__(self, layer):
        self.layer = layer
        self.hints = hints.HintMarks(layer, "KESTRA_ATTIC")

    def SCENE_SETUP(self):
        print("KESTRA_ATTIC: SCENE_SETUP")
        self.LogRowsLater()

    def HIDDEN_FOUND(self, name):
        print("KESTRA_ATTIC: found " + name)
        self.LogRowsLater()

    def BUTTON_HINT(self, first, second):
        self.hints.Show((first, second))

    def LogRowsLater(self):
        scene = orv.GetScene(self.layer)
        if scene is not None:
            # After the list's own refresh (1200 ms after a load, 500 ms after a find).
            scene.CallLater(1500, self.LogRows)

    def LogRows(self):
        rows = []
        for i in range(1, 13):
            row = scenery.QueryWidget(UI_LAYER, "hidden_%d" % i)
            if row is not None and row.GetText():
                rows.append(row.GetText())
        print("KESTRA_ATTIC: rows " + "|".join(rows))
