#!/usr/bin/env python3
"""Writes a Musepack file with mpcenc (musepack-tools) from a tone that sox
makes. The sound tests use it as a file of a kind the audio kit does not
play.

    make_mpc.py OUT

The file: a fifth of a second of a 440 Hz sine tone, one channel, 16 bits,
44100 Hz, as mpcenc writes it (stream version 8: "MPCK" at byte 0).
"""
import os
import shutil
import subprocess
import sys
import tempfile


def main():
    out = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="make-mpc-") as folder:
        wave = os.path.join(folder, "tone.wav")
        # mpcenc reads plain 16-bit PCM WAVE only, and writes only to a name
        # ending in .mpc.
        encoded = os.path.join(folder, "tone.mpc")
        subprocess.run(["sox", "-q", "-n", "-r", "44100", "-c", "1", "-b", "16", "-e", "signed-integer", wave,
                        "synth", "0.2", "sine", "440"], check=True)
        subprocess.run(["mpcenc", "--silent", wave, encoded], check=True, stdout=subprocess.DEVNULL)
        shutil.copyfile(encoded, out)


if __name__ == "__main__":
    main()
