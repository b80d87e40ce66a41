# The shelf in the study's bookcase: three pairs to find two by two.
class KESTRA_SHELF:
    def __init__(self, layer):
        self.layer = layer

    def SCENE_SETUP(self):
        print("KESTRA_SHELF: SCENE_SETUP")
