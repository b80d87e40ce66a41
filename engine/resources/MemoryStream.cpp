/*
 * Serves bytes held in memory through Irrlicht's file reading interface. The two factories fill
 * the buffer and its size; read and seek then share one position, which stays between 0 and the
 * size. A read may leave it at the size, where the next read gives 0, while seek stops at the last
 * byte. A stream without data has size 0 and reads nothing.
 */
#include "resources/MemoryStream.h"

#include <cstring>
#include <limits>

#include "platform/IApplication.h"

namespace Orv {
namespace Internal {

CIrrcompatibleMemoryStream::CIrrcompatibleMemoryStream(const std::string& name)
    : m_name(name.c_str()) {}

CIrrcompatibleMemoryStream::~CIrrcompatibleMemoryStream() = default;

irr::s32 CIrrcompatibleMemoryStream::read(void* buffer, irr::u32 sizeToRead) {
    if (!m_data || m_position < 0 || m_position >= m_size || sizeToRead == 0 || !buffer)
        return 0;
    const int64_t left = static_cast<int64_t>(m_size) - m_position;
    // With size 10 and position 8, a request for 5 bytes copies 2 and leaves the position at 10.
    const int64_t n = static_cast<int64_t>(sizeToRead) < left ? static_cast<int64_t>(sizeToRead) : left;
    std::memcpy(buffer, m_data.get() + m_position, static_cast<size_t>(n));
    m_position += static_cast<int32_t>(n);
    return static_cast<irr::s32>(n);
}

bool CIrrcompatibleMemoryStream::seek(long finalPos, bool relativeMovement) {
    // 64-bit arithmetic so that no target wraps around into the data.
    // A relative step that would pass the largest long is past the end too.
    const bool beyond = relativeMovement && finalPos > std::numeric_limits<long>::max() - m_position;
    const int64_t target = beyond             ? std::numeric_limits<int64_t>::max()
                           : relativeMovement ? static_cast<int64_t>(m_position) + finalPos
                                              : static_cast<int64_t>(finalPos);
    if (target < 0) {
        m_position = 0;
        return false;
    }
    if (target < m_size) {
        m_position = static_cast<int32_t>(target);
        return true;
    }
    // A target equal to the size lands here too: with size 10, seek(10) leaves the position on 9
    // and answers false.
    m_position = m_size > 0 ? m_size - 1 : 0;
    return false;
}

long CIrrcompatibleMemoryStream::getSize() const { return m_size; }

long CIrrcompatibleMemoryStream::getPos() const { return m_position; }

const irr::io::path& CIrrcompatibleMemoryStream::getFileName() const { return m_name; }

CIrrcompatibleMemoryStream* CIrrcompatibleMemoryStream::CreateFromResource(const TPathTemplate& path) {
    IResourcePack* pack = GetApplicationPack();
    TResourceBuffer data;
    int32_t size = 0;
    if (!pack || !pack->GetExistingResource(path, data, size))
        return nullptr;
    // The name is the path as requested, even if the pack took the bytes from a localised variant.
    auto* stream = new CIrrcompatibleMemoryStream(path.GetString());
    stream->m_data = std::move(data);
    stream->m_size = size;
    if (stream->m_size < 0)
        stream->m_size = 0;
    return stream;
}

CIrrcompatibleMemoryStream* CIrrcompatibleMemoryStream::CreateFromData(const void* bytes, int32_t length) {
    auto* stream = new CIrrcompatibleMemoryStream("\\from_data");
    if (bytes && length > 0) {
        // The extra byte holds a terminating 0 and is not counted in the size.
        stream->m_data.reset(new char[static_cast<size_t>(length) + 1]);
        std::memcpy(stream->m_data.get(), bytes, static_cast<size_t>(length));
        stream->m_data[length] = 0;
        stream->m_size = length;
    }
    return stream;
}

} // namespace Internal
} // namespace Orv
