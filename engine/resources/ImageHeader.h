#pragma once
// The pixel size a picture file declares in its header, read without
// decoding the picture: the PNG's IHDR chunk, the JPEG's start-of-frame
// segment, the DDS header. Every offset is checked against the bytes given.
#include <cstddef>
#include <cstdint>

namespace Orv {

// Bytes from the start of a picture file that hold its size in every file
// our tools write (a JPEG's start-of-frame segment may come later, behind
// large metadata segments; such a file is not answered).
constexpr uint32_t kImageHeaderBytes = 4096;

// The width and height the header of the file starting with data (length
// bytes of it) declares; false when the bytes are not one of those formats,
// end before the size, or declare a side of 0 or one larger than any
// texture the engine makes.
bool ReadImageHeaderSize(const unsigned char* data, size_t length, uint32_t& width, uint32_t& height);

} // namespace Orv
