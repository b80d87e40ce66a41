# The box scene UI/MSGBOX.
import boxes


class UI_MSGBOX(boxes.MessageBox):
    pass
