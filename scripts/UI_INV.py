# The interface scene: the panel along the bottom edge, with the inventory
# strips and the normal strip's scroll buttons.
import scenery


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
