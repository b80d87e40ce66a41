# The logo: shown for a few seconds, or until the player clicks, then the
# game scene follows (the engine fades the logo out and the hall in).
import orv
from scripts import pystartup


class MISC_2LOGO:
    def __init__(self, layer):
        self.layer = layer
        self.leaving = False

    def SCENE_SETUP(self):
        print("MISC_2LOGO: SCENE_SETUP")
        scene = orv.GetScene(self.layer)
        if scene is not None:
            scene.CallLater(pystartup.LOGO_TIME_MS, self.Leave)

    def LMOUSE_DOWN(self, pos):
        self.Leave()
        return True

    def Leave(self):
        if self.leaving:
            return
        self.leaving = True
        print("MISC_2LOGO: leaving for %s" % pystartup.GAME_SCENE)
        orv.ChangeScene(orv.SCENELAYER.SCENE, pystartup.GAME_SCENE)

    def SCENE_UNLOAD(self):
        print("MISC_2LOGO: SCENE_UNLOAD")
