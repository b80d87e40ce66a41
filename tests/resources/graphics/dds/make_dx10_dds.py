#!/usr/bin/env python3
"""Writes DDS files with the DX10 extended header, as texture tools write
them, into the folder given as the only argument; the DDS tests load each.
ImageMagick (Debian 12) writes only DXT1, DXT5 and uncompressed files.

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

DXGI_FORMAT_BC1_UNORM = 71
DXGI_FORMAT_BC1_UNORM_SRGB = 72
DXGI_FORMAT_B8G8R8A8_UNORM = 87


def header(width, height, dxgi, compressed, data_size):
    flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT
    if compressed:
        flags |= DDSD_LINEARSIZE
        pitch = data_size
    else:
        flags |= DDSD_PITCH
        pitch = width * 4
    pixel_format = struct.pack("<II4sIIIII", 32, DDPF_FOURCC, b"DX10", 0, 0, 0, 0, 0)
    main = struct.pack("<IIIIIII", 124, flags, height, width, pitch, 0, 1) + b"\0" * 44 + pixel_format + \
        struct.pack("<IIIII", DDSCAPS_TEXTURE, 0, 0, 0, 0)
    assert len(main) == 124
    dx10 = struct.pack("<IIIII", dxgi, DDS_DIMENSION_TEXTURE2D, 0, 1, 0)
    return b"DDS " + main + dx10


def bc1_blocks(width, height, rgb565):
    # color0 > color1 (four-colour mode), every index 0: each pixel color0.
    block = struct.pack("<HHI", rgb565, 0, 0)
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
    }


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, data in files().items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
