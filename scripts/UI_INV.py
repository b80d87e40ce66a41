# The interface scene: the panel along the bottom edge.


class UI_INV:
    def __init__(self, layer):
        self.layer = layer

    def SCENE_SETUP(self):
        print("UI_INV: SCENE_SETUP")
