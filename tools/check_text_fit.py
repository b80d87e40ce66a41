#!/usr/bin/env python3
"""Checks that every text widget of the game's data is high enough for the
font its text is drawn in.

A text widget's record names no font: the code that fills the widget picks
it (the engine for the search list, the counter, the tooltips and the
message boxes, the scripts for the rest). FONTS below says, for every text
widget of the sample game, which font that is, as the code chooses it. The
line height of a font is the size on the info line of its descriptor
(data/fonts/<font>.fnt), which is what the text printers step lines by. A
widget fits when its box, less the margins its code gives it, is at least
one line high, or when it takes its height from its wrapped text each time
it is shown (the tooltips). So a font made taller, or a box made lower,
cannot push text out of its box unseen; and a text widget missing from the
table is reported, so that a new one is looked at too.

    tools/check-text-fit [DATA] [--fonts FOLDER]

DATA is the game's data folder (default data); its fonts are read from
DATA/fonts unless --fonts names another folder. Prints every widget that
does not fit and exits with 1; 0 when all fit.
"""
import argparse
import os
import re
import sys
import xml.etree.ElementTree as ET

TEXT_SUBCLASSES = ("text", "tooltip")

# (scene folder, widget id pattern) -> (font, top + bottom margin, sized by
# its text), with where the font is chosen.
FONTS = [
    # The search list's rows (engine/gameplay/HiddenObjectList.cpp).
    ("UI/INV", r"hidden_([1-9]|1[0-2])", ("script", 0, False)),
    # The counter of the pair and counted searches (engine/gameplay/BaseHiddenScene.cpp).
    ("UI/INV", r"pair_ho_msg", ("campanile32_en", 0, False)),
    # The tooltips take the height of their text (engine/Scenery/scene/UiScene.cpp).
    ("UI/INV", r"tooltip|upper_tooltip", ("serif_28_euro", 0, True)),
    # The message boxes (engine/Scenery/scene/MessageBoxScene.cpp).
    ("UI/MSGBOX", r"text_place", ("campanile36_en", 0, False)),
    ("UI/MAGIC_MSGBOX", r"text_place", ("campanile36_en", 0, False)),
    ("UI/ITEM_MSG_BOX", r"text_place2?", ("campanile36_en", 0, False)),
    # The yes/no box's font (no sample script names another) and its margins.
    ("UI/YES_NO_BOX", r"text_place", ("campanile50_en", 40, False)),
    # The tutorial card (scripts/boxes.py).
    ("UI/TUTORIAL_MSG_BOX", r"text_place", ("arial20_en", 0, False)),
]


def font_for(folder, widget_id):
    for table_folder, pattern, font in FONTS:
        if table_folder.lower() == folder.lower() and re.fullmatch(pattern, widget_id):
            return font
    return None


def line_height(fonts, name, cache):
    """The font's line height, or a text saying why there is none."""
    if name in cache:
        return cache[name]
    path = os.path.join(fonts, name + ".fnt")
    result = "no font file %s" % path
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                if line.startswith("info "):
                    size = re.search(r"\bsize=(-?\d+)", line)
                    # A negative size is read as its magnitude, as the font reader does.
                    result = abs(int(size.group(1))) if size else "no size on the info line of %s" % path
                    break
            else:
                result = "no info line in %s" % path
    except OSError:
        pass
    cache[name] = result
    return result


def text_widgets(path):
    """(id, height) of every text widget of a widgets file."""
    for widget in ET.parse(path).getroot().iter("Widget"):
        if widget.get("subclass") in TEXT_SUBCLASSES:
            size = widget.get("size", "0;0").split(";")
            yield widget.get("id", ""), float(size[1]) if len(size) == 2 else 0.0


def check(data, fonts):
    problems, checked, cache = [], 0, {}
    locations = os.path.join(data, "locations")
    for here, _, files in sorted(os.walk(locations)):
        for name in sorted(files):
            if name.lower() != "widgets.xml":
                continue
            path = os.path.join(here, name)
            folder = os.path.relpath(here, locations).replace(os.sep, "/")
            try:
                widgets = list(text_widgets(path))
            except (ET.ParseError, ValueError) as e:
                problems.append("%s: cannot be read: %s" % (path, e))
                continue
            for widget_id, height in widgets:
                checked += 1
                font = font_for(folder, widget_id)
                if font is None:
                    problems.append("%s: text widget \"%s\": no font known for it (add it to FONTS in %s)"
                                    % (path, widget_id, os.path.basename(__file__)))
                    continue
                font_name, margins, sized_by_text = font
                if sized_by_text:
                    continue
                need = line_height(fonts, font_name, cache)
                if isinstance(need, str):
                    problems.append("%s: text widget \"%s\": %s" % (path, widget_id, need))
                elif height - margins < need:
                    problems.append("%s: text widget \"%s\" is %g high%s, its font \"%s\" %d"
                                    % (path, widget_id, height,
                                       " (%g less its margins)" % (height - margins) if margins else "",
                                       font_name, need))
    if not checked:
        problems.append("%s: no text widgets found" % locations)
    return problems, checked


def main():
    ap = argparse.ArgumentParser(description="Checks that text widgets are high enough for their fonts.")
    ap.add_argument("data", nargs="?", default="data")
    ap.add_argument("--fonts")
    a = ap.parse_args()
    problems, checked = check(a.data, a.fonts or os.path.join(a.data, "fonts"))
    for line in problems:
        print(line)
    if problems:
        print("check-text-fit: %d of %d text widgets do not fit" % (len(problems), checked))
        return 1
    print("check-text-fit: %d text widgets fit their fonts" % checked)
    return 0


if __name__ == "__main__":
    sys.exit(main())
