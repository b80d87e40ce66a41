"""What the game drivers share: finding and closing the game window, reading
the screen and the logs, sending the pointer, and waiting with the scaled
bounds of close_window. The scenarios live in the drive_*.py scripts; this
module runs nothing on import."""
import os
import re
import subprocess
import sys
import time

from Xlib import X, Xatom, display

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import close_window  # noqa: E402

LOGO_PIXEL = (683, 300)      # the logo's disc
LOGO_CLICK = (683, 300)
# A message box's OK button (UI/MSGBOX), centred; the box grows with its
# text, so the button is looked for along the screen's middle column.
OK_COLOUR = (0x30, 0xa0, 0x40)
MIDDLE_X = 683
# data/locations/UI/TUTORIAL_MSG_BOX: the hall's tutorial card, top right;
# a point of the hall where a click hits nothing.
TUTORIAL_CARD = (1335, 105)
TUTORIAL_COLOUR = (0x20, 0x40, 0xa0)
NOWHERE = (1300, 200)


def pixel(png, x, y):
    out = subprocess.run(["convert", png, "-format", "%%[fx:int(255*p{%d,%d}.r)],%%[fx:int(255*p{%d,%d}.g)],%%[fx:int(255*p{%d,%d}.b)]" % (x, y, x, y, x, y), "info:"],
                         capture_output=True, text=True, check=True).stdout
    return tuple(int(v) for v in out.strip().split(","))


def screen_pixel(d, x, y):
    # Straight from the X server: fast enough to poll a playing clip.
    raw = d.screen().root.get_image(x, y, 1, 1, X.ZPixmap, 0xffffffff).data
    return (raw[2], raw[1], raw[0])


def shot(path):
    subprocess.run(["import", "-window", "root", path], check=True, capture_output=True)
    return path


def log_has(log, text):
    try:
        with open(log, encoding="utf-8", errors="replace") as f:
            return text in f.read()
    except OSError:
        return False


def region_pixels(d, spec):
    x0, y0, x1, y1 = (int(v) for v in spec.split(","))
    return d.screen().root.get_image(x0, y0, x1 - x0, y1 - y0, X.ZPixmap, 0xffffffff).data


def column(d, x, y0, y1):
    """The pixels of the screen's column x from y0 to y1, top down."""
    raw = d.screen().root.get_image(x, y0, 1, y1 - y0, X.ZPixmap, 0xffffffff).data
    return [(raw[i + 2], raw[i + 1], raw[i]) for i in range(0, len(raw), 4)]


def ok_button(d):
    """The middle of the OK button of a message box on the screen, or None."""
    rows = [y for y, p in enumerate(column(d, MIDDLE_X, 0, 768)) if near(p, OK_COLOUR, 8)]
    if len(rows) < 10:
        return None
    return (MIDDLE_X, (rows[0] + rows[-1]) // 2)


def widget_rects(folder):
    """The rectangles (x, y, w, h) of the widgets of a scene's widgets.xml
    in the game's data folder, by id."""
    import xml.etree.ElementTree as ET
    rects = {}
    for w in ET.parse(os.path.join("data", "locations", folder, "widgets.xml")).getroot().iter("Widget"):
        x, y = (float(v) for v in w.get("xy", "0;0").split(";"))
        width, height = (float(v) for v in w.get("size", "0;0").split(";"))
        rects[w.get("id")] = (x, y, width, height)
    return rects


def hint_line(half_width):
    """The middle of the interface's hint line ("upper_tooltip", its text
    centred) as "x0,y0,x1,y1": half_width to either side of its centre, as
    high as its box."""
    x, y, w, h = widget_rects("UI/INV")["upper_tooltip"]
    return "%d,%d,%d,%d" % (x + w / 2 - half_width, y, x + w / 2 + half_width, y + h)


def near(got, want, tol=8):
    return all(abs(g - w) <= tol for g, w in zip(got, want))


def wait_for(cond, timeout):
    return close_window.wait_until(cond, timeout, 0.1)


def wait_for_found(look, timeout):
    """Waits until look() answers something other than None; that answer
    (the one the wait saw, not a later look's, which could come at a worse
    moment), or None."""
    found = [None]

    def seen():
        found[0] = look()
        return found[0] is not None
    wait_for(seen, timeout)
    return found[0]


def click(x, y, button="1"):
    subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True)
    time.sleep(0.1)
    subprocess.run(["xdotool", "click", button], check=True)


def fail(step, text):
    print("step %d: %s" % (step, text), file=sys.stderr)
    return step


def find_game_window(a, d, game):
    """Waits for the game's window and keeps it, with the atoms that close
    it, in game["window"]; 0, or the failed step."""
    delete_atom = d.intern_atom("WM_DELETE_WINDOW")
    protocols_atom = d.intern_atom("WM_PROTOCOLS")
    # The window the wait found is the one kept: a second look could come
    # while the game has its window unmapped for a moment (as it makes it
    # fixed in size) and find none, and the game would never be closed.
    win = wait_for_found(lambda: close_window.find_window(d, "Quillmoor", delete_atom, protocols_atom), a.timeout)
    if win is None:
        return fail(1, "no game window")
    game["window"] = (win, delete_atom, protocols_atom)
    use_game_window(d, win)
    return 0


def wait_for_pixel(d, xy, test, timeout):
    """Polls the screen's pixel at xy until test(pixel) holds; whether it
    held, and the pixel last seen."""
    seen = [None]

    def holds():
        seen[0] = screen_pixel(d, *xy)
        return test(seen[0])
    return wait_for(holds, timeout), seen[0]


# The game's readiness for input, which it publishes on its window after
# every frame it presents: the property holds two numbers, the serial of
# the frame just presented and 1 when a press read after that present that
# begins a new click series is taken (0 while the game drops presses:
# during a fade, before its input block time, while its window is not
# active, right after a new screen's first present). A press of a series
# begun before the screen showed (at the point of the press before, within
# half a second of it) is not taken whatever the property says: the
# actions keep the presses of one screen out of the last one's series
# (click_when_ready). An action is sent once, when the game takes it; it is
# never sent again on a timer: on a busy machine a click only late is
# followed by no second one that would land on the next screen.
INPUT_PROPERTY = "_ORV_INPUT"

# The window whose property the actions wait for (find_game_window sets
# it), and the display it is on.
_game_window = {"display": None, "window": None, "atom": None}
# The last click sent: its point and button.
_last_click = {"xy": None, "button": None}
# The game's series of presses (a double click): a press counts with the
# one before it when it comes within half a second and 3 pixels of it.
SERIES_SECONDS = 0.5
SERIES_PIXELS = 3


def use_game_window(d, win):
    """Makes win, on the display d, the game window the actions wait for."""
    _game_window.update(display=d, window=win, atom=d.intern_atom(INPUT_PROPERTY))


def input_state():
    """The game window's input property: (frame serial, whether a press is
    taken), or None while it has none (or no window is known)."""
    win, atom = _game_window["window"], _game_window["atom"]
    if win is None:
        return None
    try:
        prop = win.get_full_property(atom, Xatom.CARDINAL)
    except Exception:  # the window is gone
        return None
    if prop is None or prop.format != 32 or len(prop.value) < 2:
        return None
    return int(prop.value[0]), prop.value[1] == 1


def frames_after(count, timeout):
    """Waits until the game has presented count frames more than when this
    was called; whether it did. The second frame after the call is the
    first whose event pump, update and present surely all came after it."""
    state = input_state()
    first = state[0] if state else -1

    def presented():
        now = input_state()
        return now is not None and now[0] >= first + count
    return wait_for(presented, timeout)


def frames_and_time(count, seconds, timeout):
    """Waits until the game has presented count frames more and at least
    seconds have passed since the call; whether it did."""
    apart = time.time() + seconds
    if not frames_after(count, timeout):
        return False
    time.sleep(max(0.0, apart - time.time()))
    return True


def wait_input(timeout):
    """Waits until the game takes input: a whole frame after the call (its
    pump, its update and its present all later than the call, so that what
    was sent before is read and what was seen before is drawn), the window's
    property says that a press read next is taken. Whether it did; a line
    on standard error when not."""
    state = input_state()
    first = state[0] if state else -1
    seen = [state]

    def taken():
        seen[0] = input_state()
        return seen[0] is not None and seen[0][0] >= first + 2 and seen[0][1]
    if wait_for(taken, timeout):
        return True
    print("the game took no input (its input property: %s)" % (seen[0],), file=sys.stderr)
    return False


def click_when_ready(xy, timeout, button="1"):
    """One click at xy, sent once the game takes input and has read the
    pointer there; whether it was sent. A click at the point of the click
    before (within the game's series) waits until it cannot count as the
    second press of a double click: half a second after the game surely
    read the first."""
    if not wait_input(timeout):
        return False
    last = _last_click["xy"]
    if last is not None and _last_click["button"] == button and \
            abs(last[0] - xy[0]) <= SERIES_PIXELS and abs(last[1] - xy[1]) <= SERIES_PIXELS:
        # wait_input has seen a frame whose pump came after that click: the
        # game has read it by now. The series is counted in the game's real
        # time, so what parts the two presses is time itself.
        time.sleep(SERIES_SECONDS + 0.1)
    # The pointer goes to the point from a pixel beside it: a move the game
    # dropped while it refused input (during a fade) is made anew, so that
    # what lies under the pointer knows it.
    move((xy[0] + 1, xy[1]))
    move(xy)
    if not wait_input(timeout):
        return False
    subprocess.run(["xdotool", "click", button], check=True)
    _last_click.update(xy=tuple(xy), button=button)
    return True


def act_until(act, cond, timeout):
    """Does act() once (it sends its actions when the game takes them and
    answers whether it could) and waits for cond, within timeout seconds
    (scaled, see close_window); whether cond held. Nothing is sent again: a
    late action is not a lost one."""
    return act() and wait_for(cond, timeout)


def click_until(points, cond, timeout, button="1"):
    """Clicks the points in turn, each once, when the game takes input
    (see click_when_ready), then waits for cond; whether it held."""
    return act_until(lambda: all(click_when_ready(xy, timeout, button) for xy in points), cond, timeout)


def hover(xy, timeout):
    """Puts the pointer on xy once the game takes input (from a pixel
    beside it: see click_when_ready) and waits until the game has read it
    there; whether it did."""
    if not wait_input(timeout):
        return False
    move((xy[0] + 1, xy[1]))
    move(xy)
    return wait_input(timeout)


def settles(look, timeout, seconds=0.3):
    """Waits until two looks at look() agree with at least `seconds` and
    two frames the game presented between them (a fade changes the screen
    from one frame to the next, and a busy machine may present none for a
    while); whether they did, and the last look."""
    seen = [None]

    def same():
        first = look()
        if not frames_and_time(2, seconds, timeout):
            return False
        seen[0] = look()
        return seen[0] == first
    return wait_for(same, timeout), seen[0]


def click_logo(log, cond, timeout, xy=LOGO_CLICK):
    """The logo's click (at xy on the screen): once the logo's scene is set
    up (a click before reaches no logo), one click on it when the game takes
    input, and then cond; whether it held."""
    if not wait_for(lambda: log_has(log, "MISC_2LOGO: SCENE_SETUP"), timeout):
        print("the logo's scene was not set up", file=sys.stderr)
        return False
    return click_until([xy], cond, timeout)


def card_shows(d, offset=(0, 0)):
    """Whether the hall's tutorial card shows (offset: where the game's
    picture starts on the screen)."""
    return near(screen_pixel(d, TUTORIAL_CARD[0] + offset[0], TUTORIAL_CARD[1] + offset[1]), TUTORIAL_COLOUR, 12)


def close_first_visit_card(d, log, timeout, offset=(0, 0)):
    """In the hall once it is set up: when its set-up asked for the
    tutorial card (a player's first visit; the card stands until a click),
    waits for the card and closes it with one click where nothing else
    lies, so that the next click meets the hall. Whether no card stands
    then."""
    if not wait_for(lambda: log_has(log, "KESTRA_HALL: SCENE_SETUP"), timeout) or not wait_input(timeout):
        return False

    def since_setup():
        try:
            with open(log, encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError:
            return ""
        return text[text.rfind("KESTRA_HALL: SCENE_SETUP"):]
    if "KESTRA_HALL: tutorial asked" not in since_setup():
        return True
    if not wait_for(lambda: "KESTRA_HALL: tutorial shown" in since_setup() and card_shows(d, offset), timeout):
        print("the hall's tutorial card did not show", file=sys.stderr)
        return False
    return click_until([(NOWHERE[0] + offset[0], NOWHERE[1] + offset[1])], lambda: not card_shows(d, offset),
                       timeout)


def scene_changed(log, old, new):
    # The done line, not the "... requested" one. The application log escapes
    # its HTML and ends a line only when the next one starts, so the last line
    # of the file has no line end yet.
    pattern = re.compile("Change scene %s -(?:>|&gt;) %s(?! requested)" % (re.escape(old), re.escape(new)))
    try:
        with open(log, encoding="utf-8", errors="replace") as f:
            return pattern.search(f.read()) is not None
    except OSError:
        return False


# The line that stands for the repeats of the line before it.
REPEAT_COUNT = re.compile(r"Previous line repeated (\d+) more times?")


def count_in_text(content, text):
    """How often text was written to a log, counting the repeats the log
    folded into a "Previous line repeated N more times" line as the line
    before them."""
    n = 0
    last = 0  # occurrences in the last line of text
    for line in content.split("\n"):
        folded = REPEAT_COUNT.search(line)
        if folded:
            n += last * int(folded.group(1))
            continue
        if line in ("", "</div>"):
            continue  # an empty line or an error entry's end: no line of text
        last = line.count(text)
        n += last
    return n


def count_in(log, text):
    try:
        with open(log, encoding="utf-8", errors="replace") as f:
            return count_in_text(f.read(), text)
    except OSError:
        return 0


def drag(xy, to, timeout, button="1"):
    """Picks the item up at xy and drops it at `to` with button: each press
    sent once, when the game takes input, with the pointer where the game
    has read it (see click_when_ready); whether both were sent."""
    return click_when_ready(xy, timeout) and click_when_ready(to, timeout, button)


def drag_until(xy, to, cond, timeout, button="1"):
    """Drags from xy to `to` once (see drag) and waits for cond; whether it
    held."""
    return act_until(lambda: drag(xy, to, timeout, button), cond, timeout)


def move(xy):
    subprocess.run(["xdotool", "mousemove", str(xy[0]), str(xy[1])], check=True)


def white_count(d, spec):
    data = region_pixels(d, spec)
    return sum(1 for i in range(0, len(data), 4) if min(data[i], data[i + 1], data[i + 2]) >= 200)


def wait_for_points(d, points, timeout, tol=12):
    """Polls until every (xy, colour) point shows its colour; whether they
    did, and what was seen last."""
    seen = {}

    def all_show():
        for xy, colour in points:
            seen[xy] = screen_pixel(d, *xy)
        return all(near(seen[xy], colour, tol) for xy, colour in points)
    return wait_for(all_show, timeout), seen


def run_closing(play, a):
    """Plays a run on the display and, whatever step ended it, asks the game
    to close, so that nothing waits on a game left running."""
    d = display.Display()
    game = {}
    try:
        return play(a, d, game)
    finally:
        if game.get("window"):
            win, delete_atom, protocols_atom = game["window"]
            if win is not None:
                close_window.send_delete(d, win, delete_atom, protocols_atom)
            else:
                print("no game window to close", file=sys.stderr)
