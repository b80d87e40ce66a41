#!/usr/bin/python3
"""Closes the game window the way a window manager does: waits for a
top-level window named like the game (or offering WM_DELETE_WINDOW) and, with
--log, until the log file holds every --line text, then sends the window a
WM_DELETE_WINDOW client message.

Every bounded wait of the game drivers goes through this module:
ORV_TEST_TIME_SCALE (a number, default 1) lengthens each bound by that factor
for a slower build of the game (the sanitized one, for example).

usage: close_window.py [--title Quillmoor] [--wait 20] [--log FILE --line TEXT...]
Exit code 0 when the message was sent, 3 when no window appeared, 4 when a
line did not appear in time (the window is closed all the same)."""
import argparse
import os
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


def _time_scale():
    text = os.environ.get("ORV_TEST_TIME_SCALE", "")
    try:
        scale = float(text) if text else 1.0
    except ValueError:
        scale = 0.0
    if not scale > 0.0 or scale == float("inf"):
        sys.exit("ORV_TEST_TIME_SCALE must be a positive number, not %r" % text)
    return scale


TIME_SCALE = _time_scale()


def deadline_after(timeout):
    """The moment timeout seconds (times the time scale) from now."""
    return time.time() + timeout * TIME_SCALE


def wait_until(cond, timeout, interval=0.05):
    """Polls cond until it holds or timeout seconds (times the time scale)
    have passed; its result."""
    return wait_until_deadline(cond, deadline_after(timeout), interval)


def wait_until_deadline(cond, deadline, interval=0.05):
    """Polls cond until it holds or the deadline (see deadline_after) has
    passed; its result."""
    while True:
        if cond():
            return True
        if time.time() >= deadline:
            return False
        time.sleep(interval)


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
    ap.add_argument("--log", help="log file to watch")
    ap.add_argument("--line", action="append", default=[], help="text the log must hold first")
    a = ap.parse_args()
    d = display.Display()
    delete_atom = d.intern_atom("WM_DELETE_WINDOW")
    protocols_atom = d.intern_atom("WM_PROTOCOLS")
    deadline = deadline_after(a.wait)
    found = []

    def window_found():
        found[:] = [find_window(d, a.title, delete_atom, protocols_atom)]
        return found[0] is not None
    wait_until_deadline(window_found, deadline)
    win = found[0]
    if win is None:
        print("no game window", file=sys.stderr)
        return 3
    missing = list(a.line)

    def all_logged():
        try:
            with open(a.log, encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError:
            text = ""
        missing[:] = [line for line in missing if line not in text]
        return not missing
    if missing:
        wait_until_deadline(all_logged, deadline)
    send_delete(d, win, delete_atom, protocols_atom)
    if missing:
        print("not in the log: %s" % missing, file=sys.stderr)
        return 4
    return 0


if __name__ == "__main__":
    sys.exit(main())
