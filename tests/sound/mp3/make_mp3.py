#!/usr/bin/env python3
"""Writes an MP3 file with libsndfile's own MPEG layer III encoder (LAME),
through ctypes: no program here writes MP3 (sox has no MP3 handler, and
neither lame nor ffmpeg is installed). The sound tests use it as a file of
a kind the audio kit does not play.

    make_mp3.py [--id3] OUT.mp3

The file: a fifth of a second of a 440 Hz sine tone, one channel, 44100 Hz,
as libsndfile writes it (its first MPEG frame at byte 0). With --id3 an
ID3v2.3 tag holding a title goes before the frames, as tagging tools put
one.
"""
import ctypes
import ctypes.util
import math
import struct
import sys

RATE, SECONDS, FREQUENCY = 44100, 0.2, 440
SFM_WRITE = 0x20
SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III = 0x230000, 0x0082


class SfInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


def id3_tag(title):
    """An ID3v2.3 tag with one TIT2 frame (ISO-8859-1 text); the tag's size
    in four 7-bit bytes."""
    text = b"\0" + title
    frame = b"TIT2" + struct.pack(">IH", len(text), 0) + text
    size = len(frame)
    synchsafe = bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F])
    return b"ID3\x03\x00\x00" + synchsafe + frame


def main():
    out = sys.argv[-1]
    sndfile = ctypes.CDLL(ctypes.util.find_library("sndfile") or "libsndfile.so.1")
    sndfile.sf_open.restype = ctypes.c_void_p
    sndfile.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SfInfo)]
    sndfile.sf_write_short.restype = ctypes.c_int64
    sndfile.sf_write_short.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int64]
    sndfile.sf_close.argtypes = [ctypes.c_void_p]
    sndfile.sf_strerror.restype = ctypes.c_char_p
    sndfile.sf_strerror.argtypes = [ctypes.c_void_p]
    info = SfInfo(0, RATE, 1, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 0, 0)
    f = sndfile.sf_open(out.encode(), SFM_WRITE, ctypes.byref(info))
    if not f:
        sys.exit("make_mp3: " + sndfile.sf_strerror(None).decode())
    frames = int(RATE * SECONDS)
    samples = (ctypes.c_short * frames)(
        *[int(16000 * math.sin(2 * math.pi * FREQUENCY * i / RATE)) for i in range(frames)])
    written = sndfile.sf_write_short(f, samples, frames)
    if sndfile.sf_close(f) != 0 or written != frames:
        sys.exit("make_mp3: encoding failed")
    if "--id3" in sys.argv[1:-1]:
        with open(out, "rb") as f:
            frames_data = f.read()
        with open(out, "wb") as f:
            f.write(id3_tag(b"Tone") + frames_data)


if __name__ == "__main__":
    main()
