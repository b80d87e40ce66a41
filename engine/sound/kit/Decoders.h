#pragma once
// Decoders of the audio kit: Ogg Vorbis (vorbisfile) and tracker modules
// (libopenmpt: .it, .xm, .s3m, .mod), both taking their bytes from a file
// reader.
#include <cstdint>
#include <memory>
#include <string>

#include "sound/kit/AudioKit.h"

namespace Orv {
namespace Audio {

class IDecoder {
public:
    virtual ~IDecoder() = default;
    int Channels() const { return m_channels; }  // 1 or 2
    int Rate() const { return m_rate; }
    // Decodes up to frames frames of interleaved signed 16-bit samples
    // (Channels() per frame); 0 at the end.
    virtual long Read(int16_t* out, long frames) = 0;
    // Back to the first frame; false when that is impossible.
    virtual bool Rewind() = 0;
    // Total frames; 0 when unknown.
    virtual uint64_t LengthFrames() const = 0;

protected:
    int m_channels = 2;
    int m_rate = 44100;
};

// Opens a decoder over the reader (grabbed by the decoder while it lives).
// The format is told by the content (Ogg, at the file's start or behind the
// ID3v2 tags a tagger put in front of it) or by the name's extension
// (tracker modules: an IT, XM, S3M or MOD module, whichever of the four the
// name says, read from the file's start or from behind its ID3v2 tags).
// Null when the file cannot be decoded; a log line then names the file and
// what it holds.
std::unique_ptr<IDecoder> OpenDecoder(IFileReader* reader, const std::string& name);

// A reader over a file on disk; null when it cannot be opened.
IFileReader* CreateDiskFileReader(const char* fileName);

} // namespace Audio
} // namespace Orv
