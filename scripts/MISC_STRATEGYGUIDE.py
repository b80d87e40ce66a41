# The strategy guide: the book widget does the work (pages, pictures,
# links, the web reference and the way back to the game). The scene logs
# how the application took each press (handled or not). The interface's task
# panel stays hidden while the book is open: the book's pages start at its
# top left.
import orv
import scenery

TASK_PANEL = ("task_panel", "tasks", "tasklist_up", "tasklist_down")


def show_task_panel(shown):
    for widget_id in TASK_PANEL:
        widget = scenery.QueryWidget(orv.SCENELAYER.UI, widget_id)
        # The scroll buttons are the task list's to show again.
        if widget is not None and (not shown or widget_id in ("task_panel", "tasks")):
            widget.SetVisible(shown)


class MISC_STRATEGYGUIDE:
    def __init__(self, layer):
        self.layer = layer

    def SCENE_SETUP(self):
        print("MISC_STRATEGYGUIDE: SCENE_SETUP")
        show_task_panel(False)

    def SCENE_UNLOAD(self):
        show_task_panel(True)

    def CLICK_PROCESSED(self):
        print("MISC_STRATEGYGUIDE: click processed")
        return False

    def CLICK_NOT_PROCESSED(self):
        print("MISC_STRATEGYGUIDE: click not processed")
        return False
