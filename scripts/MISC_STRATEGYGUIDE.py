# The strategy guide: the book widget does the work (pages, pictures,
# links, the web reference and the way back to the game). The scene logs
# how the application took each press (handled or not).


class MISC_STRATEGYGUIDE:
    def __init__(self, layer):
        self.layer = layer

    def SCENE_SETUP(self):
        print("MISC_STRATEGYGUIDE: SCENE_SETUP")

    def CLICK_PROCESSED(self):
        print("MISC_STRATEGYGUIDE: click processed")
        return False

    def CLICK_NOT_PROCESSED(self):
        print("MISC_STRATEGYGUIDE: click not processed")
        return False
