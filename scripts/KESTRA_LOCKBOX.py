# The hall's lockbox: a mini-game. Its three tiles (red, green, blue) must
# be pressed in that order; a wrong tile puts them all out again. The win
# goes to the engine (OnVictory), which completes the game after a short
# wait, and the quest engine then returns to the hall. The interface's skip
# buttons win it at once; its help button shows the rule.
import orv
import scenery

TILES = ("tile1", "tile2", "tile3")
TILE_OUT = 110
TILE_LIT = 255
# How long the open box stays before the game completes, in ms (the
# shorter one when the player used the skip button).
AUTO_COMPLETE_MS = 1200
AUTO_COMPLETE_WITH_SKIP_MS = 300
# The rule, a line above the interface panel.
HELP_TEXT = "0e000014-0000-4000-8000-000000000001"


class KESTRA_LOCKBOX:
    def __init__(self, layer):
        self.layer = layer
        self.next_tile = 0
        self.active = False

    def SCENE_SETUP(self):
        print("KESTRA_LOCKBOX: SCENE_SETUP")
        scene = orv.GetScene(self.layer)
        scene.SetTimeAutoComplete(AUTO_COMPLETE_MS)
        scene.SetTimeAutoCompleteWithSkip(AUTO_COMPLETE_WITH_SKIP_MS)

    def MINIGAME_ACTIVATED(self):
        print("KESTRA_LOCKBOX: MINIGAME_ACTIVATED")
        self.active = True
        self.next_tile = 0

    def MINIGAME_FINISHED(self):
        print("KESTRA_LOCKBOX: MINIGAME_FINISHED")
        self.active = False
        for tile in TILES:
            self._light(tile, TILE_LIT)

    def BUTTON_SKIP(self):
        # The engine wins the game next (OnVictory).
        print("KESTRA_LOCKBOX: skipped")
        self.active = False

    def BUTTON_HELP(self):
        print("KESTRA_LOCKBOX: help")
        orv.ShowUpperTooltip(HELP_TEXT, "HELP")

    def TileClicked(self, number):
        if not self.active:
            return True
        if number == self.next_tile + 1:
            self._light(TILES[self.next_tile], TILE_LIT)
            self.next_tile += 1
            print("KESTRA_LOCKBOX: tile %d" % number)
            if self.next_tile == len(TILES):
                print("KESTRA_LOCKBOX: opened")
                orv.GetScene(self.layer).OnVictory()
        else:
            print("KESTRA_LOCKBOX: wrong tile %d" % number)
            self.next_tile = 0
            for tile in TILES:
                self._light(tile, TILE_OUT)
        return True

    def _light(self, tile, alpha):
        widget = scenery.QueryWidget(self.layer, tile)
        if widget is not None:
            widget.SetAlpha(alpha)

    def SCENE_UNLOAD(self):
        print("KESTRA_LOCKBOX: SCENE_UNLOAD")
