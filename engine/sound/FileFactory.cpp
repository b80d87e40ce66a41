/*
 * Turns a file request from the audio library into a reader over bytes taken from the resource
 * pack. createFileReader normalises the name and checks the pack, then CReadFile loads the whole
 * resource in its constructor, so later reads and seeks work on memory alone.
 */
#include "sound/FileFactory.h"

#include <algorithm>
#include <cstring>

#include "platform/IApplication.h"
#include "resources/ResourcePack.h"
#include "sound/SoundEvents.h"

namespace Orv {
namespace {


} // namespace

std::string NormaliseSoundFileName(const std::string& name) {
    std::string text = name;
    std::replace(text.begin(), text.end(), '\\', '/');
    Internal::ReplaceAll(text, "/./", "/");
    return text;
}

Audio::IFileReader* CResourcePackFileFactory::createFileReader(const char* fileName) {
    if (!fileName)
        return nullptr;
    std::string name = NormaliseSoundFileName(fileName);
    IResourcePack* pack = GetApplicationPack();
    // Checked here because the CReadFile constructor cannot report failure: a resource it fails to
    // load leaves a reader of size 0.
    if (!pack || !pack->FileExists(TPathTemplate(name)))
        return nullptr;
    return new Internal::CReadFile(name, pack);
}

namespace Internal {

CReadFile::CReadFile(const std::string& name, IResourcePack* pack) : m_name(name) {
    if (!pack)
        pack = GetApplicationPack();
    if (!pack)
        return;
    // Sound data is binary: the bytes as stored, no text rules.
    TResourceBuffer buffer;
    int32_t size = 0;
    pack->GetResource(TPathTemplate(name), buffer, size);
    if (buffer && size > 0)
        m_data.assign(buffer.get(), static_cast<size_t>(size));
}

CReadFile::~CReadFile() = default;

int32_t CReadFile::read(void* buffer, uint32_t sizeToRead) {
    int64_t left = static_cast<int64_t>(m_data.size()) - m_position;
    if (left <= 0 || !buffer)
        return 0;
    // A request past the end is cut to what is left: with 10 bytes and position 8, asking for 4
    // returns 2, and the next call returns 0.
    int32_t n = static_cast<int32_t>(std::min<int64_t>(left, sizeToRead));
    std::memcpy(buffer, m_data.data() + m_position, static_cast<size_t>(n));
    m_position += n;
    return n;
}

bool CReadFile::seek(int32_t finalPos, bool relativeMovement) {
    // Summed in 64 bits so that a large relative offset cannot overflow before the range checks.
    int64_t target = relativeMovement ? static_cast<int64_t>(m_position) + finalPos : finalPos;
    const int64_t size = static_cast<int64_t>(m_data.size());
    if (target < 0) {
        m_position = 0;
        return false;
    }
    if (target <= size) {
        m_position = static_cast<int32_t>(target);
        return true;
    }
    // With 10 bytes, target 10 is accepted above, while 11 lands on the last byte, 9, and answers
    // false.
    m_position = size > 0 ? static_cast<int32_t>(size - 1) : 0;
    return false;
}

int32_t CReadFile::getSize() { return static_cast<int32_t>(m_data.size()); }

int32_t CReadFile::getPos() { return m_position; }

const char* CReadFile::getFileName() {
    std::unique_ptr<char[]> copy(new char[m_name.size() + 1]);
    std::memcpy(copy.get(), m_name.c_str(), m_name.size() + 1);
    m_nameCopy = std::move(copy);
    return m_nameCopy.get();
}

} // namespace Internal
} // namespace Orv
