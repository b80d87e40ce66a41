#!/usr/bin/python3
"""Closes the game window the way a window manager does: waits for a
top-level window named like the game (or offering WM_DELETE_WINDOW), then
sends it a WM_DELETE_WINDOW client message.

usage: close_window.py [--title Quillmoor] [--wait 20] [--after 1]
Exit code 0 when the message was sent, 3 when no window appeared."""
import argparse
import sys
import time

from Xlib import X, display, protocol


def find_window(d, title, delete_atom, protocols_atom):
    stack = [d.screen().root]
    fallback = None
    while stack:
        w = stack.pop()
        try:
            children = w.query_tree().children
        except Exception:
            continue
        for c in children:
            stack.append(c)
            try:
                if c.get_attributes().map_state != X.IsViewable:
                    continue
                name = c.get_wm_name()
                protos = c.get_full_property(protocols_atom, X.AnyPropertyType)
            except Exception:
                continue
            if isinstance(name, bytes):
                name = name.decode("utf-8", "replace")
            if name == title:
                return c
            if protos is not None and delete_atom in list(protos.value):
                fallback = fallback or c
    return fallback


def send_delete(d, win, delete_atom, protocols_atom):
    ev = protocol.event.ClientMessage(window=win, client_type=protocols_atom,
                                      data=(32, [delete_atom, X.CurrentTime, 0, 0, 0]))
    win.send_event(ev, event_mask=X.NoEventMask)
    d.flush()
    d.sync()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--title", default="Quillmoor")
    ap.add_argument("--wait", type=float, default=20.0)
    ap.add_argument("--after", type=float, default=1.0)
    a = ap.parse_args()
    d = display.Display()
    delete_atom = d.intern_atom("WM_DELETE_WINDOW")
    protocols_atom = d.intern_atom("WM_PROTOCOLS")
    deadline = time.time() + a.wait
    win = None
    while win is None and time.time() < deadline:
        win = find_window(d, a.title, delete_atom, protocols_atom)
        if win is None:
            time.sleep(0.05)
    if win is None:
        print("no game window", file=sys.stderr)
        return 3
    time.sleep(a.after)  # let the game run its frames
    send_delete(d, win, delete_atom, protocols_atom)
    return 0


if __name__ == "__main__":
    sys.exit(main())
