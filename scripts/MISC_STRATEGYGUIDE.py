# The strategy guide: the book widget does the work (pages, pictures,
# links, the web reference and the way back to the game). The scene logs
# how the application took each press (handled or not). The interface's task
# panel shows over scenes of play only (pystartup.TasksChanged), so it is
# hidden while the book is open: the book's pages start at its top left.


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
