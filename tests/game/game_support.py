"""What the game drivers share: finding and closing the game window, reading
the screen and the logs, sending the pointer, and waiting with the scaled
bounds of close_window. The scenarios live in the drive_*.py scripts; this
module runs nothing on import."""
import os
import re
import subprocess
import sys
import time

from Xlib import X, display

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import close_window  # noqa: E402

LOGO_PIXEL = (683, 300)      # the logo's disc
LOGO_CLICK = (683, 300)
# A message box's OK button (UI/MSGBOX), centred; the box grows with its
# text, so the button is looked for along the screen's middle column.
OK_COLOUR = (0x30, 0xa0, 0x40)
MIDDLE_X = 683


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
    return 0


def wait_for_pixel(d, xy, test, timeout):
    """Polls the screen's pixel at xy until test(pixel) holds; whether it
    held, and the pixel last seen."""
    seen = [None]

    def holds():
        seen[0] = screen_pixel(d, *xy)
        return test(seen[0])
    return wait_for(holds, timeout), seen[0]


def act_until(act, cond, timeout, again_after=3.0):
    """Does act() until cond holds, within timeout seconds: an input that
    reaches the game while it is busy or still refuses input is lost, so
    one whose effect has not shown again_after seconds later is sent again.
    Whether cond held. Both times are scaled (see close_window)."""
    deadline = close_window.deadline_after(timeout)
    while True:
        act()
        if wait_for(cond, again_after):
            return True
        if time.time() >= deadline:
            return False


def click_until(points, cond, timeout, button="1", again_after=3.0):
    """Clicks the points in turn until cond holds (see act_until); whether
    it held."""
    def clicks():
        for xy in points:
            click(*xy, button=button)
    return act_until(clicks, cond, timeout, again_after)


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


def drag(xy, to, button="1"):
    """Picks the item up at xy (the pointer rests on it first, so that the
    game sees it under the pointer), carries it to `to` and presses there."""
    subprocess.run(["xdotool", "mousemove", str(xy[0]), str(xy[1])], check=True)
    time.sleep(0.3)
    subprocess.run(["xdotool", "click", "1"], check=True)
    time.sleep(0.3)
    subprocess.run(["xdotool", "mousemove", str(to[0]), str(to[1])], check=True)
    time.sleep(0.3)
    subprocess.run(["xdotool", "click", button], check=True)


def drag_until(xy, to, cond, timeout, again_after=3.0):
    """Drags from xy to `to` until cond holds (see act_until). A drag
    whose press was lost leaves nothing carried, and one whose drop was
    lost is ended by the next drag's press, so the drag is made whole
    again; whether cond held."""
    return act_until(lambda: drag(xy, to), cond, timeout, again_after)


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
