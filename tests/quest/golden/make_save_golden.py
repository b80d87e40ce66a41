#!/usr/bin/env python3
"""Writes the save-file golden files beside this script, token by token.

example1.prog: a new game of the player Pl01.
example2.prog: the same player with one active quest (1 2 3 4), one visited
scene (10 11 12 13), one found item (20 21 22 23) that is also the one
inventory slot, location kestra/hall, the flag door_open in that scene,
difficulty CHALLENGE, tutorial on.

Each file is the SHA-1 of the archive, stored as the five result words each
least significant byte first, followed by the archive. Run it again after
changing the token lists; the test compares the writer with these bytes.
"""
import hashlib
import os
import sys

HEADER = "22 serialization::archive 6"
# Format version, pointer to the saved game (class 0, tracking 1, version 0),
# a line feed and the object number 0.
POINTER = " 10 0 1 0\n0"


def tokens(*groups):
    return "".join(" " + g for g in groups)


def example1():
    return HEADER + POINTER + tokens(
        "0 0",              # quest engine class information
        "0 0 0 0",          # pending: set class information, count, item version
        "0 0",              # active
        "0 0",              # completed
        "0 0 0 0",          # completed scenes
        "0 0",              # visited
        "0 0 0 0",          # found items
        "0 0",              # used items
        "0 0 0 0",          # objectives
        "0 0 0 0",          # multi-use pairs
        "0 0 0 0 0 0",      # inventory, slot vector, count, item version
        "0 ",               # location: empty text
        "4 Pl01",           # player
        "0 0 0 0",          # flags map
        "0 0 0 0",          # hidden-objects map
        "0 0 0 0",          # strings map
        "0",                # difficulty NORMAL
        "0",                # tutorial off
    )


def example2():
    return HEADER + POINTER + tokens(
        "0 0",
        "0 0 0 0",
        "1 0 0 0 1 2 3 4",          # active: count, item version, quest id class information, id
        "0 0",
        "0 0 0 0",
        "1 0 0 0 10 11 12 13",      # visited
        "0 0 1 0 0 0 20 21 22 23",  # found items
        "0 0",
        "0 0 0 0",
        "0 0 0 0",
        "0 0 0 0 1 0",              # inventory, slot vector, count 1, item version
        "12 1 0\n1",                # pointer to the slot: class 12, tracking, version, object 1
        "20 21 22 23",              # the slot's item
        "11 kestra/hall",
        "4 Pl01",
        "0 0 1 0",                  # flags map: count 1
        "0 0 10 11 12 13",          # pair class information, scene id
        "1 0 9 door_open",          # set of texts
        "0 0 0 0",
        "0 0 0 0",
        "1",                        # CHALLENGE
        "1",                        # tutorial on
    )


def stored_digest(data):
    digest = hashlib.sha1(data).digest()
    return b"".join(digest[i:i + 4][::-1] for i in range(0, 20, 4))


def save_file(archive):
    data = archive.encode("ascii")
    return stored_digest(data) + data


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    for name, archive in (("example1.prog", example1()), ("example2.prog", example2())):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(save_file(archive))
    return 0


if __name__ == "__main__":
    sys.exit(main())
