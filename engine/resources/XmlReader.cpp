#include "resources/XmlReader.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include <utf8.h>

#include "platform/IApplication.h"
#include "platform/Log.h"

namespace Orv {

namespace {

bool IsUtf16LE(const char* data, int32_t size) {
    return size > 2 && static_cast<unsigned char>(data[0]) == 0xFF &&
           static_cast<unsigned char>(data[1]) == 0xFE;
}

// Converts the size / 2 little-endian code units (the byte-order mark
// included) to UTF-8 in a new buffer ending with a 0 byte.
void Utf16ToUtf8(TResourceBuffer& data, int32_t& size) {
    const size_t units = static_cast<size_t>(size) / 2;
    std::vector<uint16_t> wide(units);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.get());
    for (size_t i = 0; i < units; ++i)
        wide[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    std::string text;
    text.reserve(units * 3);
    utf8::utf16to8(wide.begin(), wide.end(), std::back_inserter(text));
    TResourceBuffer converted(new char[text.size() + 1]);
    std::memcpy(converted.get(), text.data(), text.size());
    converted[text.size()] = 0;
    data = std::move(converted);
    size = static_cast<int32_t>(text.size());
}

// Fetches the text the reader parses: the resource, terminated, UTF-16 converted.
// Answers false (with error set) when the conversion fails.
bool LoadText(const TPathTemplate& path, TResourceBuffer& data, int32_t& size, std::string& error) {
    size = 0;
    data.reset();
    IResourcePack* pack = g_Application ? g_Application->GetResourcePack() : nullptr;
    if (pack)
        pack->GetResource(path, data, size);
    if (size <= 0 || !data) {
        size = 0;
        return true;
    }
    data[size] = 0;
    if (IsUtf16LE(data.get(), size)) {
        try {
            Utf16ToUtf8(data, size);
        } catch (const std::exception& e) {
            error = e.what();
            data.reset();
            size = 0;
            return false;
        }
    }
    return true;
}

} // namespace

CXmlReader::CXmlReader(const TPathTemplate& path, const std::string& rootName) : m_rootName(rootName) {
    std::string error;
    if (!LoadText(path, m_data, m_size, error)) {
        GetAppLog().BeginError() << "XML Error for " << path.GetString() << " -- " << error;
        return;
    }
    if (m_size == 0) {
        GetAppLog() << "Empty XML resource " << path.GetString();
        return;
    }
    // The text ends at its first 0 byte.
    const size_t length = strnlen(m_data.get(), static_cast<size_t>(m_size));
    const pugi::xml_parse_result result =
        m_document.load_buffer_inplace(m_data.get(), length, pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        GetAppLog().BeginError() << "XML Error for " << path.GetString() << " -- " << result.description();
        // The parse changed the buffer; count the lines in a fresh copy of the text.
        TResourceBuffer text;
        int32_t textSize = 0;
        std::string ignored;
        LoadText(path, text, textSize, ignored);
        const size_t end = std::min<size_t>(static_cast<size_t>(result.offset), static_cast<size_t>(textSize));
        const long line = 1 + std::count(text.get(), text.get() + end, '\n');
        GetAppLog().BeginError() << "line " << line;
    }
}

CXmlReader::~CXmlReader() = default;

pugi::xml_node CXmlReader::GetRoot() const {
    for (pugi::xml_node n = m_document.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && m_rootName == n.name())
            return n;
    return pugi::xml_node();
}

void CXmlReader::RaiseError(const std::string& message) { throw XXmlError(message); }

} // namespace Orv
