#!/usr/bin/env python3
"""Writes a small tracker module of one of the four kinds the audio kit
plays through DUMB: no program here writes modules (the trackers that do are
interactive), so the bytes are laid out by each format's own documented
layout. The sound tests use them as real modules, bare and behind an ID3 tag.

    make_module.py KIND OUT

KIND is it (Impulse Tracker, "IMPM" at byte 0), xm (FastTracker 2,
"Extended Module: " at byte 0), s3m (Scream Tracker 3, "SCRM" at byte 44),
mod (ProTracker, four channels, "M.K." at byte 1080) or mod8 (eight
channels, as FastTracker writes a .mod file of them: "8CHN" at byte 1080).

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


def s3m_module():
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
                             len(CYCLE), 64, 0, 0, 0x01, 8363)
    instrument += padded(TITLE, 28) + b"SCRS"
    assert len(instrument) == 80
    out = bytearray(header + orders + struct.pack("<HH", instrument_at >> 4, pattern_at >> 4))
    for at, part in ((instrument_at, instrument), (pattern_at, pattern),
                     (data_at, bytes((b + 128) & 0xFF for b in CYCLE))):  # unsigned samples
        out += bytes(at - len(out)) + part
    return bytes(out)


def mod_module(channels=4):
    header = padded(TITLE, 20)
    # 31 sample headers: name, length, finetune, volume, loop start and
    # loop length, lengths in words; a loop of one word is none.
    header += padded(TITLE, 22) + struct.pack(">HBBHH", len(CYCLE) // 2, 0, 64, 0, len(CYCLE) // 2)
    for _ in range(30):
        header += bytes(22) + struct.pack(">HBBHH", 0, 0, 0, 0, 1)
    header += bytes([1, 127]) + bytes(128) + (b"M.K." if channels == 4 else b"%dCHN" % channels)
    assert len(header) == 1084
    pattern = bytearray(ROWS * channels * 4)
    pattern[0:4] = bytes([0x00 | (428 >> 8), 428 & 0xFF, 0x10, 0])  # sample 1, period 428 (C-2)
    at = BREAK_ROW * channels * 4
    pattern[at:at + 4] = bytes([0, 0, 0x0D, 0])  # effect D (pattern break)
    return header + bytes(pattern) + CYCLE


def main():
    kinds = {"it": it_module, "xm": xm_module, "s3m": s3m_module, "mod": mod_module, "mod8": lambda: mod_module(8)}
    if len(sys.argv) != 3 or sys.argv[1] not in kinds:
        sys.exit("usage: make_module.py it|xm|s3m|mod|mod8 OUT")
    module = kinds[sys.argv[1]]()
    with open(sys.argv[2], "wb") as f:
        f.write(module)


if __name__ == "__main__":
    main()
