#!/usr/bin/env python3
"""Writes hostile strategy guide books (guide.xml files), one per case, into
the folder given as the only argument. The book tests load each one; the
fuzz target of the loader starts from them.

    make_hostile_guides.py OUT_FOLDER
"""
import os
import sys


def book(*chapters):
    return "<strategyguide>" + "".join(chapters) + "</strategyguide>"


def chapter(cid, *pages):
    return '<chapter id="%s">' % cid + "".join("<page>%s</page>" % p for p in pages) + "</chapter>"


def utf16(text):
    return b"\xff\xfe" + text.encode("utf-16-le")


CASES = {
    # The root must be "strategyguide".
    "bad_root": '<guide><chapter id="toc"><page><p>x</p></page></chapter></guide>'.encode(),
    # A UTF-16 file with a lone surrogate in it.
    "utf16_broken": utf16(book(chapter("toc", "<p>a</p>"))).replace(b"a\x00", b"\x00\xd8", 1),
    # A UTF-16 file that is sound.
    "utf16_good": utf16(book(chapter("toc", "<p>\u20ac</p>"), chapter("one", "<p>b</p>"))),
    # Breaks off in the middle of a chapter.
    "truncated": b'<strategyguide><chapter id="toc"><page><p>abc</p></page></chapter><chapter id="one"><page><p>de',
    # Empty picture and reference names.
    "empty_src": book(chapter("toc", '<img src=""/><img/><img src="a.png"/><ref src=""/><p>x</p>')).encode(),
    # Links past the last chapter, below -1, not a number, too large for an int.
    "href_past_last": book(chapter("toc", '<p href="2">a</p><p href="1">b</p>'), chapter("one", "<p>c</p>")).encode(),
    "href_minus7": book(chapter("toc", '<p href="-7">a</p>')).encode(),
    "href_x": book(chapter("toc", '<p href="x">a</p>')).encode(),
    "href_huge": book(chapter("toc", '<p href="99999999999999999999">a</p><p href="-2147483649">b</p>')).encode(),
    # An alignment outside 0-2, and one given by an Attr child.
    "align7": book(chapter("toc", '<p align="7">a</p><p><Attr id="align">2</Attr>b</p>')).encode(),
    # Paragraphs whose first child is not their text: an <Attr> or another
    # element before it. The empty paragraph and the one with its <Attr>
    # after the text are sound.
    "attr_before_text": book(chapter("toc", "<p>a</p>"),
                             chapter("hall", "<p>b</p>",
                                     '<p/><p><Attr id="color">20;60;120;255</Attr>Lost</p>'
                                     '<p>Kept<Attr id="color">20;60;120;255</Attr></p><p><i>x</i>y</p>')).encode(),
    # A colour that reads as all zero keeps the default.
    "color_zero": book(chapter("toc", '<p color="0;0;0;0">a</p>')).encode(),
    # Elements nested far deeper than any book: inside a paragraph and
    # inside a page.
    "deep_nesting": book(chapter("toc", "<p>" + "<b>" * 50000 + "x" + "</b>" * 50000 + "</p>",
                                 "<page>" * 50000 + "</page>" * 50000)).encode(),
}


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, data in CASES.items():
        with open(os.path.join(out, name + ".xml"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
