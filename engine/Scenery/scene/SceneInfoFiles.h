#pragma once
// Readers of the per-scene record files next to scene.xml:
//   animators.xml      root "Scene", elements "Animator"  -> an animator store by uid
//   info_dragdrop.xml  root "Scene", elements "DragDrop"  -> CDragDropWidgetInfo list
//   info_itemdrop.xml  root "Scene", elements "ItemDrop"  -> CDragDropInventoryInfo list
//   depends.xml        root "Scene", elements "Depend"    -> CDependency list
// Each takes the scene folder, logs what it read into the application log
// ("CInfoStorage: <file> - Loaded N records") and never throws: a missing file
// is logged as "CInfoStorage: Resource not found- <file>", a bad record as
// "<folder> // <file> load error:" plus the message instead of the count line
// (the records read before it stay). A depends.xml that does not parse gets
// the same line and gives no records at all: half a list of conditions and
// actions could run an action whose guard was cut off.
//
//   Orv::Internal::CInfoStorage<Orv::CDragDropWidgetInfo> rules;
//   rules.Load(scenePath);                   // scenePath: "data/locations/kestra/room"
//   Orv::LoadAnimatorFile(store, scenePath, maker);
#include <functional>
#include <string>

#include <boost/shared_ptr.hpp>
#include <pugixml.hpp>

#include "Scenery/scene/Dependency.h"
#include "Scenery/scene/DragDropInfo.h"
#include "records/FlatStorage.h"
#include "records/Guid.h"
#include "records/InfoStorage.h"
#include "platform/PathTemplate.h"

namespace Orv {

namespace Internal {

// Opens folder / file (root "Scene") and hands its root element, when it has
// one, to read. A missing file ("Resource not found- " line) or an
// Orv::XXmlError (the " load error:" line, in place of the count line)
// answers false; the caller writes the count line after a true answer. With
// wholeOnly, a file that does not parse is not read at all (the " load
// error:" line with the parser's message; false).
bool ReadInfoFile(const TPathTemplate& folder, const std::string& file,
                  const std::function<void(const pugi::xml_node&)>& read, bool wholeOnly = false);
// The count line.
void LogInfoFileCount(const std::string& file, size_t count);

// Reads the records of file in folder with root "Scene" and one record per
// child element named element into the storage's list.
template <class R, class L, class D>
bool LoadInfoRecords(CInfoStorage<R, L, D>& storage, const TPathTemplate& folder, const std::string& file,
                     const char* element, bool wholeOnly = false) {
    if (!ReadInfoFile(
            folder, file, [&](const pugi::xml_node& root) { storage.ReadElements(root, element); }, wholeOnly))
        return false;
    LogInfoFileCount(file, storage.GetList().size());
    return true;
}

// The two record files of a scene folder (the folder, not the file, is given).
template <>
bool CInfoStorage<CDragDropWidgetInfo>::Load(const TPathTemplate& folder);
template <>
bool CInfoStorage<CDragDropInventoryInfo>::Load(const TPathTemplate& folder);
template <>
bool CInfoStorage<CDependency>::Load(const TPathTemplate& folder);

} // namespace Internal

// The animator store of a scene (and of the game data).
template <class A>
using TAnimatorStore = CFlatStorage<GuidT<GUID_ANIMATOR>, boost::shared_ptr<A>>;

// Reads folder / "animators.xml" into target: for each "Animator" element
// make (its "animatortype" text, empty when absent) gives a new animator or
// null (an unknown type: the element is skipped); the animator's Read fills
// it and it is stored under its uid, replacing an earlier one of that uid.
template <class A>
bool LoadAnimatorFile(TAnimatorStore<A>& target, const TPathTemplate& folder,
                      const std::function<boost::shared_ptr<A>(const std::string&)>& make) {
    static const std::string file = "animators.xml";
    const bool read = Internal::ReadInfoFile(folder, file, [&](const pugi::xml_node& root) {
        for (pugi::xml_node e = root.child("Animator"); e; e = e.next_sibling("Animator")) {
            boost::shared_ptr<A> animator = make ? make(e.attribute("animatortype").as_string()) : nullptr;
            if (!animator)
                continue;
            animator->Read(e);
            target.Set(animator->uid, animator);
        }
    });
    if (!read)
        return false;
    Internal::LogInfoFileCount(file, target.Size());
    return true;
}

} // namespace Orv
