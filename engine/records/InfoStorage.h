#pragma once
// A list of shared records read from one per-scene XML file (the drag-drop
// rules of info_dragdrop.xml, the item-drop rules of info_itemdrop.xml, the
// dependencies of depends.xml).
//
//   Internal::CInfoStorage<CDragDropWidgetInfo> rules;
//   rules.Load(sceneFolder / "info_dragdrop.xml");
//
// Load is declared here and given its body, per record type, by the code that
// owns the record (an explicit specialisation of the member), for example
//   template <> bool Internal::CInfoStorage<CDragDropWidgetInfo>::Load(const TPathTemplate& p) {...}
// ReadElements below does the common part of such a body.
#include <vector>

#include <boost/shared_ptr.hpp>
#include <pugixml.hpp>

#include "platform/PathTemplate.h"

namespace Orv {
namespace Internal {

template <class R, class L = std::vector<boost::shared_ptr<R>>, class D = R>
class CInfoStorage {
public:
    typedef R RecordType;
    typedef L ListType;
    typedef D DefinitionType;

    CInfoStorage() = default;
    virtual ~CInfoStorage() { m_list.clear(); }

    // Unused hook; answers false in every instance.
    virtual bool Reserved(void* unused) { return false; }

    // Reads the records of one file (body per record type, see above).
    bool Load(const TPathTemplate& path);

    // Appends one new record per child element named elementName of parent,
    // in document order, each read with its Read. Returns how many were added.
    // An Orv::XXmlError of a record leaves the records added before it.
    size_t ReadElements(const pugi::xml_node& parent, const char* elementName) {
        size_t n = 0;
        for (pugi::xml_node e = parent.child(elementName); e; e = e.next_sibling(elementName)) {
            boost::shared_ptr<R> record(new R());
            record->Read(e);
            m_list.push_back(record);
            ++n;
        }
        return n;
    }

    L& GetList() { return m_list; }
    const L& GetList() const { return m_list; }

protected:
    L m_list;
};

} // namespace Internal
} // namespace Orv
