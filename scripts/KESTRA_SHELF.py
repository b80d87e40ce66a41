# The shelf in the study's bookcase: three pairs to find two by two. The
# hint button makes both halves of a pair still on the shelf swell.
import hints


class KESTRA_SHELF:
    def __init__(self, layer):
        self.layer = layer
        self.hints = hints.HintMarks(layer, "KESTRA_SHELF")

    def SCENE_SETUP(self):
        print("KESTRA_SHELF: SCENE_SETUP")

    def BUTTON_HINT(self, first, second):
        self.hints.Show((first, second))
