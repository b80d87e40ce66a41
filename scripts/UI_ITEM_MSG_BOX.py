# The box scene UI/ITEM_MSG_BOX.
import boxes


class UI_ITEM_MSG_BOX(boxes.MessageBox):
    pass
