# The options panel on layer DIALOG: music volume, the custom cursor, the
# hall lamp's picture, the change between the two players, the web site,
# full screen or a window, and close.
import orv
import scenery
from scripts import pystartup

MUSIC_LOW = 0.3
LAMP_PICTURE = "quillmoor_lamp"
# The save button's own uid carries the text that tells where the picture went.
SAVED_TEXT = "3d000070-0000-4000-8000-000000000004"
NOT_SAVED_TEXT = "3d000070-0000-4000-8000-000000000005"
# The bar changes between these two: the first is the one the logo makes;
# the second begins with a new game the first time he comes, in the hall as
# a first visit, and either finds his game as he left it after that.
PLAYERS = ("Player", "Player2")
WEBSITE_FILE = "data/quillmoor.url"


class MISC_OPTIONS:
    def __init__(self, layer):
        self.layer = layer
        # Set once the panel has asked to go: it stays on its layer until
        # the next frame, and the second click of a double click, read with
        # the first, would still press a bar (change the player back).
        self.closing = False

    def SCENE_SETUP(self):
        print("MISC_OPTIONS: SCENE_SETUP music %.2f cursor %s" % (orv.OPT_GetMusicVolume(),
                                                                   orv.OPT_GetCustomCursor()))

    def Button(self, name):
        if self.closing:
            print("MISC_OPTIONS: %s pressed as the panel closes: nothing done" % name)
            return True
        print("MISC_OPTIONS: %s" % name)
        if name == "music_low":
            orv.OPT_SetMusicVolume(MUSIC_LOW)
        elif name == "cursor_toggle":
            orv.OPT_SetCustomCursor(not orv.OPT_GetCustomCursor())
            print("MISC_OPTIONS: custom cursor %s" % orv.OPT_GetCustomCursor())
        elif name == "save_picture":
            lamp = scenery.QueryWidget(orv.SCENELAYER.SCENE, "lamp")
            saved = orv.SaveImageByName(lamp, LAMP_PICTURE)
            print("MISC_OPTIONS: picture %s" % ("saved" if saved else "not saved"))
            orv.MessageByUid("", SAVED_TEXT if saved else NOT_SAVED_TEXT, "MESSAGE")
        elif name == "change_player":
            other = PLAYERS[0] if orv.GetConfigPlayer() == PLAYERS[1] else PLAYERS[1]
            orv.ChangePlayer(other, orv.DIFFICULTY.NORMAL)
            print("MISC_OPTIONS: player %s" % orv.GetConfigPlayer())
            # A new game begins where the logo begins one, wherever the bar
            # was pressed; a stored one goes on in the scene its player
            # left, where the engine builds the game again after a change.
            first = pystartup.FirstSceneOfPlay()
            if first is not None:
                orv.ChangeScene(orv.SCENELAYER.SCENE, first)
            # The other player goes on in a game of his own: the panel goes
            # with the old one, so that his first click meets his game (a
            # new game's hall tutorial card ends with it).
            self.Close()
            print("MISC_OPTIONS: closed with the change")
        elif name == "fullscreen_toggle":
            # The switch saves the game and starts the game again in the
            # other mode, at the scene the player is in; this copy ends.
            # Where the screen is too small for the window, the game stays
            # in full screen and a message box says why. The panel goes
            # first either way: the box, as high as its text, would leave
            # the panel's lower bars showing below it.
            on = not orv.OPT_GetFullScreen()
            self.Close()
            print("MISC_OPTIONS: full screen %s" % on)
            orv.OPT_SetFullScreen(on)
        elif name == "website":
            orv.OS_OpenUrlFromFile(WEBSITE_FILE)
        elif name == "close":
            self.Close()
        return True

    def Close(self):
        self.closing = True
        orv.DestroyScene(self.layer)
