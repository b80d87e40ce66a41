# The hint of a search: the engine picks something left to find and hands
# its centre (and a second one for a pair, or for a key and its lock) to the
# scene's BUTTON_HINT (the hall hands its chest's). What lies there swells
# and shrinks a few times, so the player sees where to look; then it is
# back as it was.
import orv
import scenery

NAME = "hint_mark"
PULSE_MS = 700     # one swell and shrink
PULSES = 3
SWELL = 0.25       # the largest change of the scale, both ways


class HintMarks:
    def __init__(self, layer, owner):
        self.layer = layer
        self.owner = owner
        # id -> (rest scale x, rest scale y, rest pivot, generation): a hint asked again
        # while one still runs starts from the rest scale, and only the last
        # hint's end puts the widget back.
        self.marked = {}
        self.generation = 0

    def Show(self, points):
        ids = []
        for point in points:
            widget = self._WidgetAt(point)
            if widget is not None and widget.GetId() not in ids:
                ids.append(widget.GetId())
                self._Pulse(widget)
        print("%s: hint marks %s" % (self.owner, " ".join(ids) if ids else "nothing"))
        scene = orv.GetScene(self.layer)
        if ids and scene is not None:
            scene.CallLaterParam(PULSE_MS * PULSES + 100, self._Rest, [self.generation])

    def _WidgetAt(self, point):
        # The smallest visible widget centred on the point: the room behind
        # everything may share a centre with what is to be found.
        if point is None or (point.x == 0 and point.y == 0):
            return None
        scene = orv.GetScene(self.layer)
        if scene is None:
            return None
        best, best_area = None, None
        for widget_id in scene.GetListWidgetId():
            widget = scenery.QueryWidget(self.layer, widget_id)
            if widget is None or not widget.GetVisible():
                continue
            centre = widget.GetCenter()
            if abs(centre.x - point.x) > 1 or abs(centre.y - point.y) > 1:
                continue
            area = widget.GetWidth() * widget.GetHeight()
            if best is None or area < best_area:
                best, best_area = widget, area
        return best

    def _Pulse(self, widget):
        self.generation += 1
        widget_id = widget.GetId()
        if widget_id in self.marked:
            rest_x, rest_y, pivot, _ = self.marked[widget_id]
            widget.ClearAnimatorsById(NAME)
            widget.SetScaleXY(rest_x, rest_y)
        else:
            rest_x, rest_y, pivot = widget.GetScaleX(), widget.GetScaleY(), widget.GetPivot()
        self.marked[widget_id] = (rest_x, rest_y, pivot, self.generation)
        # It swells about its middle.
        widget.CenterPivot()
        # Half a sine wave a swell, half a shrink: it starts and ends at the
        # rest scale.
        scenery.AddEnvelopeAnimator(widget=widget, field=scenery.ANIMATORFIELD.SCALE, from_=rest_y * (1.0 - SWELL),
                                    to=rest_y * (1.0 + SWELL), envelope=1, name=NAME, speed=2.0 / PULSE_MS,
                                    duration=PULSE_MS * PULSES)

    def _Rest(self, generation):
        # A widget that was found meanwhile belongs to the search's own
        # animation; one still to be found gets its rest scale back, even
        # if the search cleared the pulse halfway (a pair's wrong pick does),
        # and its own pivot.
        for widget_id, (rest_x, rest_y, pivot, marked_in) in list(self.marked.items()):
            if marked_in > generation:
                continue
            del self.marked[widget_id]
            widget = scenery.QueryWidget(self.layer, widget_id)
            if widget is not None and widget.GetVisible() and widget.GetClickable():
                widget.ClearAnimatorsById(NAME)
                widget.SetScaleXY(rest_x, rest_y)
                widget.SetPivot(pivot)
