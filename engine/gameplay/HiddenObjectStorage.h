#pragma once
// The hidden-object templates of one scene, read from its hiddens.xml.
//
//   Orv::CHiddenObjectStorage store;
//   store.LoadStorage(TPathTemplate("data/locations/kestra/attic"));
//   boost::shared_ptr<Orv::CHiddenObjectTemplate> t;
//   if (store.Get(uid, t)) ...
#include <boost/shared_ptr.hpp>

#include "data/HiddenObjectTemplate.h"
#include "records/FlatStorage.h"
#include "records/Guid.h"

namespace Orv {

typedef boost::shared_ptr<CHiddenObjectTemplate> THiddenTemplatePtr;

class CHiddenObjectStorage : public CFlatStorage<GuidT<GUID_HIDDENOBJECT>, THiddenTemplatePtr> {
public:
    // Reads folder / "hiddens.xml": every "Object" child of the root "Scene"
    // becomes a template stored under its uid (a later one replaces an
    // earlier one). A missing file is one log line; a bad record ends the
    // reading with an error line naming the file, keeping what was read.
    // False when the file was missing, unreadable or broken.
    bool LoadStorage(const TPathTemplate& folder) override;
};

} // namespace Orv
