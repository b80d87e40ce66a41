# The close-up of the hall's chest: a key to be put into the lock. A drop on
# the lock keeps the key there (the lock's widget takes it, and the scene's
# flag remembers it); a drop beside the lock sends the key back. The frame
# decorations and the close button are placed along the lining's left and
# bottom edges.
import orv
import scenery

KEY_IN_LOCK = "key_in_lock"
FRAME = 20         # width of the frame strips
FLOWERS = (0, 1, 2, 4, 5)


class KESTRA_HALL_CHEST:
    def __init__(self, layer):
        self.layer = layer

    def SCENE_SETUP(self):
        print("KESTRA_HALL_CHEST: SCENE_SETUP")
        scene = orv.GetScene(self.layer)
        if scene is not None and scene.GetFlag(KEY_IN_LOCK):
            key = scenery.QueryWidget(self.layer, "key")
            lock = scenery.QueryWidget(self.layer, "lock")
            if key is not None and lock is not None:
                key.SetClickable(False)
                self._put_in_lock(scene, key, lock)
                key.SetPositionXY(0, 0)

    def POCKET_FRAME_SET(self, pos, size):
        # pos, size: the lining's place and size.
        x, y, w, h = pos.x, pos.y, size.x, size.y
        self._place("pct_l", x - FRAME, y)
        self._place("pct_b", x, y + h)
        self._place("pct_lb", x - FRAME, y + h)
        self._place("pct_flower3", x - FRAME - 2, y + h / 2 - 12)
        for n, flower in enumerate(FLOWERS):
            self._place("pct_flower%d" % flower, x + 40 + n * 100, y + h - 2)
        self._place("close_btn", x + w - 30, y - 14)
        print("KESTRA_HALL_CHEST: POCKET_FRAME_SET %d,%d %dx%d" % (x, y, w, h))

    def _place(self, widget_id, x, y):
        widget = scenery.QueryWidget(self.layer, widget_id)
        if widget is not None:
            widget.SetPositionXY(x, y)

    def _put_in_lock(self, scene, key, lock):
        # The lock's widget takes the key where it lies on screen.
        scene.InsertWidget(key, lock, None)

    def KeyDropped(self):
        scene = orv.GetScene(self.layer)
        key = scenery.QueryWidget(self.layer, "key")
        lock = scenery.QueryWidget(self.layer, "lock")
        if scene is not None and key is not None and lock is not None:
            self._put_in_lock(scene, key, lock)
            scene.SetFlag(KEY_IN_LOCK, True)
        print("KESTRA_HALL_CHEST: key dropped on the lock")

    def KeyMissed(self):
        print("KESTRA_HALL_CHEST: key dropped beside the lock")

    def CLOSE_POCKET(self):
        print("KESTRA_HALL_CHEST: CLOSE_POCKET")

    def SCENE_UNLOAD(self):
        print("KESTRA_HALL_CHEST: SCENE_UNLOAD")
