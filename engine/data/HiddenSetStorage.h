#pragma once
// The records of the pair and counted-set searches, grouped by scene and
// read from a scene's folder the first time the scene asks for them.
//
//   data->m_pairHiddens.LoadGroup(sceneUid);   // data/locations/<path>/pair_hiddens.xml
//   auto* group = data->m_pairHiddens.GetGroup(sceneUid, false, false);
#include "data/records/HiddenSets.h"
#include "records/GroupedStorage.h"
#include "records/Guid.h"

namespace Orv {

class CPairHiddenStorage
    : public CGroupedStorage<GuidT<GUID_SCENE>, GuidT<GUID_PAIR_HIDDEN>, Generated::MPairHidden> {
public:
    // Reads the scene's pair_hiddens.xml (root "PairHiddens", elements
    // "PairHidden"); a missing file or an unknown scene loads nothing; a bad
    // record ends the reading with a line naming the file, keeping the
    // records read before it.
    bool LoadGroup(const GuidT<GUID_SCENE>& scene) override;
};

class CCardinalHiddenStorage
    : public CGroupedStorage<GuidT<GUID_SCENE>, GuidT<GUID_CARDINAL_HIDDEN>, Generated::MCardinalHidden> {
public:
    // The same for cardinal_hiddens.xml ("CardinalHiddens", "CardinalHidden").
    bool LoadGroup(const GuidT<GUID_SCENE>& scene) override;
};

} // namespace Orv
