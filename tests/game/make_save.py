#!/usr/bin/python3
"""Writes a save file for the whole-game tests from the golden example games
of tests/quest/golden: the example game of one inventory slot (example2.prog,
saved in kestra/hall) made the player's, with its location and its
inventory replaced as asked, and its digest made anew.

usage: make_save.py OUT [--player Player] [--location kestra/hall]
                        [--slots N --item GUID [--item GUID ...]]
With --slots, the inventory holds N slots: slot k holds the k-th of the
items, over and over (identifiers of the game's item tree, or any other)."""
import argparse
import hashlib
import os
import sys

GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "quest", "golden", "example2.prog")

# The example's inventory (one slot of the item 20 21 22 23, its class
# introduced with it), its location and its player.
INVENTORY = b" 1 0 12 1 0\n1 20 21 22 23 "
LOCATION = b" 11 kestra/hall "
PLAYER = b" 4 Pl01 "


def guid_words(text):
    """The four words the archive stores for an identifier in its text form."""
    groups = [int(g, 16) for g in text.split("-")]
    return (groups[0], (groups[1] << 16) | groups[2], (groups[3] << 16) | (groups[4] >> 32),
            groups[4] & 0xFFFFFFFF)


def replace_once(archive, old, new):
    if archive.count(old) != 1:
        sys.exit("the golden example changed: %r" % old)
    return archive.replace(old, new)


def text(value):
    data = value.encode("utf-8")
    return b" %d %s " % (len(data), data)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--player", default="Player")
    ap.add_argument("--location", default="kestra/hall")
    ap.add_argument("--slots", type=int)
    ap.add_argument("--item", action="append")
    a = ap.parse_args()
    archive = open(GOLDEN, "rb").read()[20:]
    archive = replace_once(archive, LOCATION, text(a.location))
    archive = replace_once(archive, PLAYER, text(a.player))
    if a.slots is not None:
        words = [b" ".join(b"%d" % w for w in guid_words(item)) for item in a.item]
        # Slot k is object k of the archive (the game is object 0); the
        # slot class is introduced by the first.
        slots = [b" %d 0 12 1 0\n1 %s" % (a.slots, words[0])] if a.slots else [b" 0 0"]
        slots += [b" 12\n%d %s" % (k, words[(k - 1) % len(words)]) for k in range(2, a.slots + 1)]
        archive = replace_once(archive, INVENTORY, b"".join(slots) + b" ")
    digest = hashlib.sha1(archive).digest()
    # Each of the five words least significant byte first.
    stored = b"".join(digest[i:i + 4][::-1] for i in range(0, 20, 4))
    with open(a.out, "wb") as f:
        f.write(stored + archive)
    return 0


if __name__ == "__main__":
    sys.exit(main())
