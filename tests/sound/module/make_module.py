#!/usr/bin/env python3
"""Writes a small tracker module of one of the four kinds the audio kit
plays: no program here writes modules (the trackers that do are
interactive), so the bytes are laid out by each format's own documented
layout. The sound tests use them as real modules, bare and behind an ID3
tag, and the sound decoders' fuzz targets start from them.

    make_module.py KIND OUT

KIND is it (Impulse Tracker, "IMPM" at byte 0), xm (FastTracker 2,
"Extended Module: " at byte 0), s3m (Scream Tracker 3, "SCRM" at byte 44),
mod (ProTracker, four channels, "M.K." at byte 1080), mod8 (eight
channels, as FastTracker writes a .mod file of them: "8CHN" at byte 1080),
flt8 (eight channels as StarTrekker writes them: "FLT8" at byte 1080, each
pattern stored as two of four channels, the first four and the last four),
m15 (the old .mod file of Soundtracker: 15 samples and no signature) or
s3m-damaged (the S3M module with one byte changed, the high byte of its
sample's C2 speed: the sample is to play at 1,744,839,851 Hz, a rate a
player must take without looping for ever); or, of a kind the kit does not
play, 669 (Composer 669: "if" at byte 0, eight channels).

The module: one sample, a looped cycle of a sine wave of 32 signed 8-bit
steps, and one pattern of 64 rows whose first row plays the sample on the
first channel and whose eighth row breaks to the next order; there is none,
so the song ends there, after 8 rows at speed 6 and 125 beats a minute.
"""
import math
import struct
import sys

TITLE = b"Tone"
CYCLE = bytes((round(100 * math.sin(2 * math.pi * i / 32)) & 0xFF) for i in range(32))
ROWS, BREAK_ROW = 64, 7
SPEED, TEMPO = 6, 125


def padded(text, length):
    return text[:length].ljust(length, b"\0")


def it_module():
    # Header (192 bytes), orders, sample offsets, pattern offsets; then the
    # sample's header, the pattern and the sample's data.
    orders = bytes([0, 255])
    header_end = 192 + len(orders) + 4 + 4
    sample_at = header_end
    pattern_at = sample_at + 80
    rows = b""
    for row in range(ROWS):
        if row == 0:
            rows += bytes([0x81, 0x01 | 0x02, 60, 1])  # channel 1: note C-5, sample 1
        elif row == BREAK_ROW:
            rows += bytes([0x81, 0x08, 3, 0])  # channel 1: command C (pattern break)
        rows += b"\0"
    pattern = struct.pack("<HH4x", len(rows), ROWS) + rows
    data_at = pattern_at + len(pattern)
    header = b"IMPM" + padded(TITLE, 26) + struct.pack(
        "<BBHHHHHHHHBBBBBBHII", 4, 16, len(orders), 0, 1, 1, 0x0214, 0x0214,
        0x01 | 0x08,  # stereo, linear slides; samples, no instruments
        0, 128, 48, SPEED, TEMPO, 128, 0, 0, 0, 0)
    header += bytes([32] * 64) + bytes([64] * 64)
    assert len(header) == 192
    sample = b"IMPS" + padded(b"", 12) + struct.pack("<BBBB", 0, 64, 0x01 | 0x10, 64) + padded(TITLE, 26)
    sample += struct.pack("<BBIIIIIIIBBBB", 0x01, 0, len(CYCLE), 0, len(CYCLE), 8363, 0, 0, data_at, 0, 0, 0, 0)
    assert len(sample) == 80
    out = header + orders + struct.pack("<I", sample_at) + struct.pack("<I", pattern_at) + sample + pattern + CYCLE
    assert out[:4] == b"IMPM"
    return out


def xm_module():
    channels = 2
    header = b"Extended Module: " + padded(TITLE, 20) + b"\x1a" + padded(b"make_module", 20)
    header += struct.pack("<HIHHHHHHHH", 0x0104, 276, 1, 0, channels, 1, 1, 1, SPEED, TEMPO)
    header += padded(bytes([0]), 256)
    assert len(header) == 60 + 276
    rows = b""
    for row in range(ROWS):
        if row == 0:
            rows += bytes([0x80 | 0x01 | 0x02, 49, 1])  # note C-4, instrument 1
        elif row == BREAK_ROW:
            rows += bytes([0x80 | 0x08 | 0x10, 0x0D, 0])  # effect D (pattern break)
        else:
            rows += bytes([0x80])
        rows += bytes([0x80] * (channels - 1))
    pattern = struct.pack("<IBHH", 9, 0, ROWS, len(rows)) + rows
    # The instrument: its header (263 bytes, as FastTracker 2 writes it),
    # one sample header and the sample's data as deltas.
    instrument = struct.pack("<I", 263) + padded(TITLE, 22) + struct.pack("<BHI", 0, 1, 40)
    instrument += bytes(96 + 48 + 48)  # every note plays sample 0; no envelopes
    instrument += bytes(14) + struct.pack("<H", 0)  # envelope points and flags, vibrato; fadeout
    instrument = padded(instrument, 263)
    sample = struct.pack("<IIIBbBBbB", len(CYCLE), 0, len(CYCLE), 64, 0, 0x01, 128, 0, 0) + padded(TITLE, 22)
    assert len(sample) == 40
    deltas, last = bytearray(), 0
    for byte in CYCLE:
        deltas.append((byte - last) & 0xFF)
        last = byte
    return header + pattern + instrument + sample + bytes(deltas)


def s3m_module(c2spd=8363):
    # Header (96 bytes), orders, the instrument's and the pattern's
    # parapointers (offsets in 16-byte paragraphs), each part after on a
    # paragraph of its own.
    orders = bytes([0, 255])

    def paragraph(offset):
        return (offset + 15) // 16 * 16

    instrument_at = paragraph(96 + len(orders) + 2 + 2)
    pattern_at = paragraph(instrument_at + 80)
    rows = b""
    for row in range(ROWS):
        if row == 0:
            rows += bytes([0x20, 0x40, 1])  # channel 1: note C-4, instrument 1
        elif row == BREAK_ROW:
            rows += bytes([0x80, 3, 0])  # channel 1: command C (pattern break)
        rows += b"\0"
    pattern = struct.pack("<H", len(rows) + 2) + rows
    data_at = paragraph(pattern_at + len(pattern))
    header = padded(TITLE, 28) + struct.pack("<BBHHHHHHH", 0x1A, 16, 0, len(orders), 1, 1, 0, 0x1320, 2)
    header += b"SCRM" + struct.pack("<BBBBBB8xH", 64, SPEED, TEMPO, 0x80 | 48, 0, 0, 0)
    header += bytes([0, 8] + [255] * 30)  # channel 1 on the left, 2 on the right
    assert len(header) == 96 and header[44:48] == b"SCRM"
    instrument = struct.pack("<B12sBHIIIBBBBI12x", 1, b"", data_at >> 20, (data_at >> 4) & 0xFFFF, len(CYCLE), 0,
                             len(CYCLE), 64, 0, 0, 0x01, c2spd)
    instrument += padded(TITLE, 28) + b"SCRS"
    assert len(instrument) == 80
    out = bytearray(header + orders + struct.pack("<HH", instrument_at >> 4, pattern_at >> 4))
    for at, part in ((instrument_at, instrument), (pattern_at, pattern),
                     (data_at, bytes((b + 128) & 0xFF for b in CYCLE))):  # unsigned samples
        out += bytes(at - len(out)) + part
    return bytes(out)


def mod_module(channels=4, signature=None, samples=31):
    header = padded(TITLE, 20)
    # The sample headers (31, or 15 in the old modules): name, length,
    # finetune, volume, loop start and loop length, lengths in words; a
    # loop of one word is none.
    header += padded(TITLE, 22) + struct.pack(">HBBHH", len(CYCLE) // 2, 0, 64, 0, len(CYCLE) // 2)
    for _ in range(samples - 1):
        header += bytes(22) + struct.pack(">HBBHH", 0, 0, 0, 0, 1)
    header += bytes([1, 127 if samples == 31 else 120]) + bytes(128)
    if samples == 31:
        header += signature or (b"M.K." if channels == 4 else b"%dCHN" % channels)
    assert len(header) == (1084 if samples == 31 else 600)
    # A StarTrekker module of eight channels stores each pattern as two of
    # four channels, one after the other.
    stored = 4 if signature == b"FLT8" else channels
    pattern = bytearray(ROWS * stored * 4 * (channels // stored))
    pattern[0:4] = bytes([0x00 | (428 >> 8), 428 & 0xFF, 0x10, 0])  # sample 1, period 428 (C-2)
    at = BREAK_ROW * stored * 4
    pattern[at:at + 4] = bytes([0, 0, 0x0D, 0])  # effect D (pattern break)
    return header + bytes(pattern) + CYCLE


def composer_669_module():
    # Header: magic, message, the counts of samples and patterns, the loop
    # order, then the order, tempo and break lists (128 entries each); one
    # sample header (name, length, loop start and end), the pattern (64 rows
    # of 8 channels of 3 bytes), the sample's data, unsigned.
    orders = bytes([0]) + bytes([255] * 127)
    header = b"if" + padded(TITLE, 108) + bytes([1, 1, 0]) + orders + bytes([SPEED] * 128) + bytes([BREAK_ROW] * 128)
    header += padded(b"tone.wav", 13) + struct.pack("<III", len(CYCLE), 0, len(CYCLE))
    pattern = bytearray(b"\xff\x00\xff" * (64 * 8))
    pattern[0:3] = bytes([36 << 2, 15, 255])  # note 36, sample 0, full volume
    return header + bytes(pattern) + bytes((b + 128) & 0xFF for b in CYCLE)


def main():
    kinds = {
        "it": it_module,
        "xm": xm_module,
        "s3m": s3m_module,
        "mod": mod_module,
        "mod8": lambda: mod_module(8),
        "flt8": lambda: mod_module(8, b"FLT8"),
        "m15": lambda: mod_module(samples=15),
        "s3m-damaged": lambda: s3m_module(c2spd=0x680020AB),
        "669": composer_669_module,
    }
    if len(sys.argv) != 3 or sys.argv[1] not in kinds:
        sys.exit("usage: make_module.py %s OUT" % "|".join(kinds))
    module = kinds[sys.argv[1]]()
    with open(sys.argv[2], "wb") as f:
        f.write(module)


if __name__ == "__main__":
    main()
