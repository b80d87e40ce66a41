#!/usr/bin/env python3
"""Writes DDS files with the DX10 extended header, as texture tools write
them, and files of formats other than DXT1 to DXT5, into the folder given
as the only argument; the DDS tests load each. ImageMagick (Debian 12)
writes only DXT1, DXT5 and uncompressed files, and no other Debian program
here writes DDS files.

Layout (little-endian 32-bit words): the magic "DDS "; the 124-byte header
(size, flags, height, width, pitch or linear size, depth, mip-map count,
eleven reserved words, the 32-byte pixel format: size, flags, FourCC, bit
count, four masks; then caps, caps2, caps3, caps4, a reserved word); with
the FourCC "DX10" the 20-byte extended header follows (DXGI format,
resource dimension, misc flag, array size, misc flags 2), then level 0.

    make_dx10_dds.py OUT_FOLDER

Files (16 by 8 pixels, one level, a 2D texture):
    dx10_bc1.dds        DXGI_FORMAT_BC1_UNORM (71), red blocks
    dx10_bc1_srgb.dds   DXGI_FORMAT_BC1_UNORM_SRGB (72), green blocks
    dx10_argb32.dds     DXGI_FORMAT_B8G8R8A8_UNORM (87), blue pixels
    dx10_cut.dds        the first, cut inside its extended header
    dx10_short.dds      the first claiming 1024 by 1024 pixels

A font page as texture tools write one in BC7 (64 by 64 pixels, one level):
    dx10_bc7.dds        DXGI_FORMAT_BC7_UNORM (98), opaque white blocks

Complete files of 200 by 120 pixels with all their eight levels (down to
1x1), each level in its format's blocks, a block begun at an edge stored
whole:
    astc_WxH.dds        DXGI_FORMAT_ASTC_WxH_UNORM, for each of the 14
                        block sizes from 4x4 to 12x12: 16 bytes a block,
                        each a constant-colour (void-extent) block of orange
    r1.dds              DXGI_FORMAT_R1_UNORM (66): a bit a pixel, each row
                        of whole bytes, stripes
    rgba32f.dds         FourCC 116 (Direct3D 9's A32B32G32R32F): four floats
                        a pixel, green
"""
import os
import struct
import sys

WIDTH, HEIGHT = 16, 8

DDSD_CAPS, DDSD_HEIGHT, DDSD_WIDTH, DDSD_PITCH = 0x1, 0x2, 0x4, 0x8
DDSD_PIXELFORMAT, DDSD_LINEARSIZE = 0x1000, 0x80000
DDPF_FOURCC = 0x4
DDSCAPS_TEXTURE = 0x1000
DDS_DIMENSION_TEXTURE2D = 3

DDSD_MIPMAPCOUNT = 0x20000
DDSCAPS_COMPLEX, DDSCAPS_MIPMAP = 0x8, 0x400000

DXGI_FORMAT_R1_UNORM = 66
DXGI_FORMAT_BC1_UNORM = 71
DXGI_FORMAT_BC1_UNORM_SRGB = 72
DXGI_FORMAT_B8G8R8A8_UNORM = 87
DXGI_FORMAT_BC7_UNORM = 98


def plain_header(width, height, fourcc, compressed, data_size, levels=1, pitch=None):
    """The magic and the 124-byte header; fourcc a word (bytes or a number).
    data_size is level 0's bytes, the linear size of a compressed file;
    pitch is a row's bytes of an uncompressed one (four a pixel unless given)."""
    flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT
    caps = DDSCAPS_TEXTURE
    if compressed:
        flags |= DDSD_LINEARSIZE
        pitch = data_size
    else:
        flags |= DDSD_PITCH
        pitch = width * 4 if pitch is None else pitch
    if levels > 1:
        flags |= DDSD_MIPMAPCOUNT
        caps |= DDSCAPS_COMPLEX | DDSCAPS_MIPMAP
    word = fourcc if isinstance(fourcc, bytes) else struct.pack("<I", fourcc)
    pixel_format = struct.pack("<II4sIIIII", 32, DDPF_FOURCC, word, 0, 0, 0, 0, 0)
    main = struct.pack("<IIIIIII", 124, flags, height, width, pitch, 0, levels) + b"\0" * 44 + pixel_format + \
        struct.pack("<IIIII", caps, 0, 0, 0, 0)
    assert len(main) == 124
    return b"DDS " + main


def header(width, height, dxgi, compressed, data_size, levels=1, pitch=None):
    dx10 = struct.pack("<IIIII", dxgi, DDS_DIMENSION_TEXTURE2D, 0, 1, 0)
    return plain_header(width, height, b"DX10", compressed, data_size, levels, pitch) + dx10


def bc1_blocks(width, height, rgb565):
    # color0 > color1 (four-colour mode), every index 0: each pixel color0.
    block = struct.pack("<HHI", rgb565, 0, 0)
    return block * (((width + 3) // 4) * ((height + 3) // 4))


def bc7_blocks(width, height):
    """Mode 6 blocks of one colour: the mode bit (bit 6), both endpoints
    127 in each of R, G, B, A with both p-bits set (255 each), every index 0."""
    bits = 1 << 6
    position = 7
    for _ in range(8):  # R0 R1 G0 G1 B0 B1 A0 A1, 7 bits each
        bits |= 127 << position
        position += 7
    bits |= 0b11 << position  # the p-bits; the 63 bits of indices stay 0
    block = bits.to_bytes(16, "little")
    return block * (((width + 3) // 4) * ((height + 3) // 4))


def files():
    red = bc1_blocks(WIDTH, HEIGHT, 0xF800)
    green = bc1_blocks(WIDTH, HEIGHT, 0x07E0)
    blue = struct.pack("<BBBB", 0xFF, 0, 0, 0xFF) * (WIDTH * HEIGHT)  # B, G, R, A
    bc1 = header(WIDTH, HEIGHT, DXGI_FORMAT_BC1_UNORM, True, len(red)) + red
    return {
        "dx10_bc1.dds": bc1,
        "dx10_bc1_srgb.dds": header(WIDTH, HEIGHT, DXGI_FORMAT_BC1_UNORM_SRGB, True, len(green)) + green,
        "dx10_argb32.dds": header(WIDTH, HEIGHT, DXGI_FORMAT_B8G8R8A8_UNORM, False, len(blue)) + blue,
        "dx10_cut.dds": bc1[:128 + 12],
        "dx10_short.dds": header(1024, 1024, DXGI_FORMAT_BC1_UNORM, True, len(red)) + red,
        "dx10_bc7.dds": header(64, 64, DXGI_FORMAT_BC7_UNORM, True, len(bc7_blocks(64, 64))) + bc7_blocks(64, 64),
    }


# The 14 ASTC block sizes in the order of their DXGI numbers: the UNORM one
# of size i is 134 + 4 * i.
ASTC_BLOCKS = [(4, 4), (5, 4), (5, 5), (6, 5), (6, 6), (8, 5), (8, 6), (8, 8), (10, 5), (10, 6), (10, 8),
               (10, 10), (12, 10), (12, 12)]
BIG_WIDTH, BIG_HEIGHT = 200, 120
D3DFMT_A32B32G32R32F = 116


def level_sides(width, height):
    """The sides of every level, from level 0 down to 1x1."""
    sides = [(width, height)]
    while sides[-1] != (1, 1):
        w, h = sides[-1]
        sides.append((max(1, w // 2), max(1, h // 2)))
    return sides


def blocks_of(width, height, block_width, block_height):
    return ((width + block_width - 1) // block_width) * ((height + block_height - 1) // block_height)


def astc_file(index):
    bw, bh = ASTC_BLOCKS[index]
    # A void-extent block: block mode 0x1FC, LDR, the two reserved bits set,
    # every extent coordinate all ones (none), then R, G, B, A as 16-bit
    # fractions.
    block = struct.pack("<Q", 0xFFFFFFFFFFFFFDFC) + struct.pack("<HHHH", 0xFFFF, 0x8000, 0, 0xFFFF)
    sides = level_sides(BIG_WIDTH, BIG_HEIGHT)
    data = b"".join(block * blocks_of(w, h, bw, bh) for w, h in sides)
    size0 = blocks_of(BIG_WIDTH, BIG_HEIGHT, bw, bh) * 16
    return header(BIG_WIDTH, BIG_HEIGHT, 134 + 4 * index, True, size0, len(sides)) + data


def r1_file():
    sides = level_sides(BIG_WIDTH, BIG_HEIGHT)
    data = b"".join(b"\xAA" * (((w + 7) // 8) * h) for w, h in sides)
    return header(BIG_WIDTH, BIG_HEIGHT, DXGI_FORMAT_R1_UNORM, False, 0, len(sides),
                  pitch=(BIG_WIDTH + 7) // 8) + data


def rgba32f_file():
    sides = level_sides(BIG_WIDTH, BIG_HEIGHT)
    pixel = struct.pack("<ffff", 0.0, 1.0, 0.0, 1.0)
    data = b"".join(pixel * (w * h) for w, h in sides)
    return plain_header(BIG_WIDTH, BIG_HEIGHT, D3DFMT_A32B32G32R32F, False, 0, len(sides),
                        pitch=BIG_WIDTH * 16) + data


def big_files():
    out = {"astc_%dx%d.dds" % ASTC_BLOCKS[i]: astc_file(i) for i in range(len(ASTC_BLOCKS))}
    out["r1.dds"] = r1_file()
    out["rgba32f.dds"] = rgba32f_file()
    return out


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, data in {**files(), **big_files()}.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
