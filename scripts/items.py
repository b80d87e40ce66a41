# The scenes' item pickups: a click puts the item into its inventory and
# hides the pickup; a scene hides the pickups of items already found.
import orv
import scenery


def PickUp(layer, widget_id, item):
    orv.AddItem(item)
    widget = scenery.QueryWidget(layer, widget_id)
    if widget is not None:
        widget.SetVisible(False)
    print("picked %s" % widget_id)
    return True


def HideFoundPickups(layer, pickups):
    for widget_id, item in pickups.items():
        widget = scenery.QueryWidget(layer, widget_id)
        if widget is not None and orv.IsItemFound(item):
            widget.SetVisible(False)
