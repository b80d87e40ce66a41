#include "resources/XmlReader.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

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
    IResourcePack* pack = GetApplicationPack();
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
    int32_t size = 0;
    if (!LoadText(path, m_data, size, error)) {
        m_parseError = true;
        m_parseErrorText = error;
        GetAppLog().BeginError() << "XML Error for " << path.GetString() << " -- " << error;
        return;
    }
    if (size == 0) {
        GetAppLog() << "Empty XML resource " << path.GetString();
        return;
    }
    // The text ends at its first 0 byte.
    const size_t length = strnlen(m_data.get(), static_cast<size_t>(size));
    // The parse works in place and overwrites characters, line ends among
    // them: note where the lines end before it runs, so that a failure can
    // be reported with its line.
    std::vector<size_t> lineEnds;
    const char* text = m_data.get();
    if (!std::memchr(text, '\r', length)) {
        // The usual text, "\n" alone: every scene load reads two files.
        for (const char* p = text; (p = static_cast<const char*>(std::memchr(p, '\n', length - size_t(p - text))));
             ++p)
            lineEnds.push_back(size_t(p - text));
    } else {
        for (size_t i = 0; i < length; ++i) {
            const char c = text[i];
            if (c == '\n' || (c == '\r' && (i + 1 == length || text[i + 1] != '\n')))
                lineEnds.push_back(i);
        }
    }
    const pugi::xml_parse_result result =
        m_document.load_buffer_inplace(m_data.get(), length, pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        m_parseError = true;
        m_parseErrorText = result.description();
        GetAppLog().BeginError() << "XML Error for " << path.GetString() << " -- " << m_parseErrorText;
        const size_t offset = result.offset < 0 ? 0 : static_cast<size_t>(result.offset);
        const size_t line = 1 + static_cast<size_t>(std::lower_bound(lineEnds.begin(), lineEnds.end(), offset) -
                                                    lineEnds.begin());
        GetAppLog().BeginError() << "line " << static_cast<unsigned long>(line);
        m_parseErrorText += ", line " + std::to_string(line);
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
