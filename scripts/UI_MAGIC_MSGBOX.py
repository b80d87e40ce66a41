# The box scene UI/MAGIC_MSGBOX.
import boxes


class UI_MAGIC_MSGBOX(boxes.MessageBox):
    pass
