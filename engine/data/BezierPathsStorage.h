#pragma once
// The Bezier paths of the game, grouped by scene and read lazily from each
// scene folder's bezier_paths.xml, with an index from path names to uids.
//
//   CBezierPathsStorage& paths = gameData.m_bezierPaths;
//   paths.LoadGroup(sceneUid);            // when the scene loads
//   Orv::CBezierPath moth;
//   if (paths.FindByName("moth_flight", moth)) ...
//
// File: root "BezierPaths", one "BezierPath" element per path (uid, name,
// points, tangents). A missing file leaves the scene without paths and
// writes nothing; a malformed one is logged with its name.
#include <string>

#include "data/BezierPath.h"
#include "records/GroupedStorage.h"
#include "records/Guid.h"

namespace Orv {

// Path name -> uid per scene; filled only by the path store's loader.
class CReversedBezierPathStorage
    : public CReversedGroupedStorage<GuidT<GUID_SCENE>, std::string, GuidT<GUID_BEZIER_PATH>> {};

class CBezierPathsStorage : public CGroupedStorage<GuidT<GUID_SCENE>, GuidT<GUID_BEZIER_PATH>, CBezierPath> {
public:
    // Reads the scene's bezier_paths.xml into this store and the name index;
    // false without a pack, a scene-info entry or the file, or on an error.
    bool LoadGroup(const GuidT<GUID_SCENE>& scene) override;
    // A copy of the path of that name among every path loaded so far.
    bool FindByName(const std::string& name, CBezierPath& out);
    void Clear() override;

    CReversedBezierPathStorage& GetNameIndex() { return m_names; }

private:
    CReversedBezierPathStorage m_names;
};

} // namespace Orv
