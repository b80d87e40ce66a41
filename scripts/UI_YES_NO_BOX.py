# The box scene UI/YES_NO_BOX.
import boxes


class UI_YES_NO_BOX(boxes.YesNoBox):
    pass
