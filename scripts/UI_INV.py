# The interface scene: the panel along the bottom edge, with the inventory
# strips and the normal strip's scroll buttons, and the button that opens
# the strategy guide.
import orv
import scenery

GUIDE_SCENE = "MISC/STRATEGYGUIDE"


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
