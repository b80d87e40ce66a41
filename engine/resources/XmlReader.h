#pragma once
// Opens one XML resource through the application's resource pack and parses
// it with pugixml. A missing, empty or malformed file is logged, never thrown:
// GetRoot then answers a null node.
//
//   Orv::CXmlReader reader("data/locations/KESTRA/items.xml", "Items");
//   pugi::xml_node root = reader.GetRoot();
//   if (!root) return;
//
// Nodes are valid only while the reader lives.
#include <cstdint>
#include <string>

#include <pugixml.hpp>

#include "platform/PathTemplate.h"
#include "resources/ResourcePack.h"
#include "records/XmlError.h"

namespace Orv {

class CXmlReader {
public:
    CXmlReader(const TPathTemplate& path, const std::string& rootName);
    virtual ~CXmlReader();
    CXmlReader(const CXmlReader&) = delete;
    CXmlReader& operator=(const CXmlReader&) = delete;

    // The document's first child element named exactly like the root name; null if none.
    pugi::xml_node GetRoot() const;
    // The text was there but did not parse (GetRoot may still answer the part
    // read before the fault).
    bool HasParseError() const { return m_parseError; }
    // What went wrong, as logged ("" without a parse error).
    const std::string& GetParseError() const { return m_parseErrorText; }
    // Throws XXmlError carrying the message.
    [[noreturn]] virtual void RaiseError(const std::string& message);

private:
    pugi::xml_document m_document;
    std::string m_rootName;
    bool m_parseError = false;
    std::string m_parseErrorText;
    TResourceBuffer m_data; // the text the document was parsed in place from
};

} // namespace Orv
