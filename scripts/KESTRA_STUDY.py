# The study behind the hall's door; its back widget leads to the hall.
class KESTRA_STUDY:
    def __init__(self, layer):
        self.layer = layer

    def SCENE_SETUP(self):
        print("KESTRA_STUDY: SCENE_SETUP")
