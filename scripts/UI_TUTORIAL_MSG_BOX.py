# The box scene UI/TUTORIAL_MSG_BOX.
import boxes


class UI_TUTORIAL_MSG_BOX(boxes.TutorialBox):
    pass
