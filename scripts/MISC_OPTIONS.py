# The options panel on layer DIALOG: music volume, the custom cursor, the
# hall lamp's picture, a new player, the web site, full screen or a window,
# and close.
import orv
import scenery

MUSIC_LOW = 0.3
LAMP_PICTURE = "quillmoor_lamp"
# The save button's own uid carries the text that tells where the picture went.
SAVED_TEXT = "3d000070-0000-4000-8000-000000000004"
NOT_SAVED_TEXT = "3d000070-0000-4000-8000-000000000005"
NEW_PLAYER = "Player2"
WEBSITE_FILE = "data/quillmoor.url"


class MISC_OPTIONS:
    def __init__(self, layer):
        self.layer = layer

    def SCENE_SETUP(self):
        print("MISC_OPTIONS: SCENE_SETUP music %.2f cursor %s" % (orv.OPT_GetMusicVolume(),
                                                                   orv.OPT_GetCustomCursor()))

    def Button(self, name):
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
        elif name == "new_player":
            orv.ChangePlayer(NEW_PLAYER, orv.DIFFICULTY.NORMAL)
            print("MISC_OPTIONS: player %s" % orv.GetConfigPlayer())
            # The new player starts in a game of his own: the panel goes
            # with the old one, so that his first click meets his game (the
            # hall's tutorial card ends with it).
            orv.DestroyScene(self.layer)
            print("MISC_OPTIONS: closed with the change")
        elif name == "fullscreen_toggle":
            # The switch saves the game and starts the game again in the
            # other mode, at the scene the player is in; this copy ends.
            on = not orv.OPT_GetFullScreen()
            print("MISC_OPTIONS: full screen %s" % on)
            orv.OPT_SetFullScreen(on)
        elif name == "website":
            orv.OS_OpenUrlFromFile(WEBSITE_FILE)
        elif name == "close":
            orv.DestroyScene(self.layer)
        return True
