#!/usr/bin/env python3
"""Writes an Ogg FLAC file (FLAC frames in Ogg pages, as `flac --ogg` does)
with libFLAC's own encoder, through ctypes: libFLAC comes with sox, but no
program here writes FLAC into Ogg (sox and libsndfile write native FLAC
only). The sound tests use it as an Ogg file of another codec than Vorbis.

    make_ogg_flac.py OUT.ogg

The file: half a second of a 440 Hz sine tone, one channel, 16 bits, 44100 Hz.
"""
import ctypes
import ctypes.util
import math
import sys

RATE, SECONDS, FREQUENCY = 44100, 0.5, 440


def main():
    out = sys.argv[1].encode()
    flac = ctypes.CDLL(ctypes.util.find_library("FLAC") or "libFLAC.so.12")
    flac.FLAC__stream_encoder_new.restype = ctypes.c_void_p
    encoder = ctypes.c_void_p(flac.FLAC__stream_encoder_new())
    if not encoder:
        sys.exit("make_ogg_flac: no encoder")
    flac.FLAC__stream_encoder_set_channels(encoder, 1)
    flac.FLAC__stream_encoder_set_bits_per_sample(encoder, 16)
    flac.FLAC__stream_encoder_set_sample_rate(encoder, RATE)
    flac.FLAC__stream_encoder_set_ogg_serial_number(encoder, 1)
    status = flac.FLAC__stream_encoder_init_ogg_file(encoder, ctypes.c_char_p(out), None, None)
    if status != 0:
        sys.exit("make_ogg_flac: the encoder did not start (%d)" % status)
    frames = int(RATE * SECONDS)
    samples = (ctypes.c_int32 * frames)(
        *[int(16000 * math.sin(2 * math.pi * FREQUENCY * i / RATE)) for i in range(frames)])
    ok = flac.FLAC__stream_encoder_process_interleaved(encoder, samples, frames)
    ok = flac.FLAC__stream_encoder_finish(encoder) and ok
    flac.FLAC__stream_encoder_delete(encoder)
    if not ok:
        sys.exit("make_ogg_flac: encoding failed")


if __name__ == "__main__":
    main()
