# The strategy guide: the book widget does the work (pages, pictures,
# links, the web reference and the way back to the game).


class MISC_STRATEGYGUIDE:
    def __init__(self, layer):
        self.layer = layer

    def SCENE_SETUP(self):
        print("MISC_STRATEGYGUIDE: SCENE_SETUP")
