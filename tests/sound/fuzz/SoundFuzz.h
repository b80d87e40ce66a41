#pragma once
// Any bytes as a sound file of one name: the kit's decoder opens them from
// memory as the device opens a file, and whatever it opens is played for a
// bounded number of frames, rewound and played again, as the device does
// with a looped sound. The target's timeout makes a decoder that loops for
// ever a find like a crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/Log.h"
#include "sound/kit/Decoders.h"

namespace OrvFuzz {

// The bytes as a file, read as the device reads one.
class CMemoryFile : public Orv::Audio::IFileReader {
public:
    CMemoryFile(const uint8_t* data, size_t size, const char* name)
        : m_data(data), m_size(static_cast<int32_t>(std::min<size_t>(size, 0x7fffffff))), m_name(name) {}
    int32_t read(void* buffer, uint32_t sizeToRead) override {
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(sizeToRead, m_size - m_pos));
        if (n <= 0)
            return 0;
        std::memcpy(buffer, m_data + m_pos, static_cast<size_t>(n));
        m_pos += n;
        return n;
    }
    bool seek(int32_t finalPos, bool relativeMovement) override {
        const int64_t target = relativeMovement ? int64_t(m_pos) + finalPos : finalPos;
        if (target < 0 || target > m_size)
            return false;
        m_pos = static_cast<int32_t>(target);
        return true;
    }
    int32_t getSize() override { return m_size; }
    int32_t getPos() override { return m_pos; }
    const char* getFileName() override { return m_name; }

private:
    const uint8_t* m_data;
    int32_t m_size;
    int32_t m_pos = 0;
    const char* m_name;
};

// Reads up to frames frames in the device's buffers of 4096; answers how
// many came.
inline long Play(Orv::Audio::IDecoder& decoder, long frames) {
    std::vector<int16_t> buffer(4096 * static_cast<size_t>(decoder.Channels()));
    long done = 0;
    while (done < frames) {
        const long got = decoder.Read(buffer.data(), std::min<long>(4096, frames - done));
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

// Two seconds of sound at most (a song's first rows), then a rewind and
// one second more.
inline int TestOneInput(const uint8_t* data, size_t size, const char* name) {
    auto* file = new CMemoryFile(data, size, name);
    std::unique_ptr<Orv::Audio::IDecoder> decoder = Orv::Audio::OpenDecoder(file, name);
    file->drop();
    if (!decoder)
        return 0;
    const long rate = decoder->Rate();
    Play(*decoder, 2 * rate);
    (void)decoder->LengthFrames();
    if (decoder->Rewind())
        Play(*decoder, rate);
    return 0;
}

} // namespace OrvFuzz

// The engine's log is not part of the report.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Orv::CreateLogFiles("/dev", "null", "null");
    return 0;
}
