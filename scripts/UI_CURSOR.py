# The cursor scene: its "cursor" widget follows the mouse (moved by the
# engine's cursor scene); nothing to do here.


class UI_CURSOR:
    def __init__(self, layer):
        self.layer = layer
