# The first game scene: a hall with a lamp that answers clicks. Each click
# rings the lamp's bell and dims or brightens the lamp. The mirror plays a
# short clip once when the hall opens.
import orv
import scenery

LAMP_BRIGHT = 255
LAMP_DIM = 128


class KESTRA_HALL:
    def __init__(self, layer):
        self.layer = layer
        self.lamp_clicks = 0

    def SCENE_SETUP(self):
        print("KESTRA_HALL: SCENE_SETUP")
        mirror = scenery.QueryWidget(self.layer, "mirror")
        if mirror is not None:
            mirror.PlayVideoEx("hall_mirror", "hall_mirror")

    def FINISH_ANIMATION(self, name):
        print("KESTRA_HALL: %s finished" % name)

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

    def CLICK_NOT_PROCESSED(self):
        return False

    def SCENE_UNLOAD(self):
        print("KESTRA_HALL: SCENE_UNLOAD")
