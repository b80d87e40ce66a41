# The study behind the hall's door; its back widget leads to the hall. It
# holds the right half of the map and a music box that the oil can opens.
import items
import orv
import scenery

MUSIC_BOX_OPEN = "music_box_open"
ATTIC_SEARCH = "0c000006-0000-4000-8000-000000000006"
STUDY_PICKUPS = {"map_right": "1a000008-0000-4000-8000-000000000008"}


class KESTRA_STUDY:
    def __init__(self, layer):
        self.layer = layer

    def SCENE_SETUP(self):
        print("KESTRA_STUDY: SCENE_SETUP")
        items.HideFoundPickups(self.layer, STUDY_PICKUPS)
        scene = orv.GetScene(self.layer)
        if scene is not None and scene.GetFlag(MUSIC_BOX_OPEN):
            self.OpenMusicBox()
        # The attic's search done: its trophy stands in the study.
        if orv.IsQuestCompleted(ATTIC_SEARCH):
            trophy = scenery.QueryWidget(self.layer, "attic_trophy")
            if trophy is not None:
                trophy.SetAlpha(255)
            print("KESTRA_STUDY: attic trophy shown")

    def PickUp(self, widget_id, item):
        return items.PickUp(self.layer, widget_id, item)

    def OpenMusicBox(self):
        # The saved game keeps the open box in the study's flags.
        scene = orv.GetScene(self.layer)
        if scene is not None:
            scene.SetFlag(MUSIC_BOX_OPEN, True)
        lid = scenery.QueryWidget(self.layer, "music_box_open")
        if lid is not None:
            lid.SetAlpha(255)
        print("KESTRA_STUDY: music box open")
