#pragma once
// What the hidden-object scenes need of the saved game and the quest engine:
// the per-scene lists of object states and the report of a completed scene.
// The application installs its implementation (SetHiddenObjectHost) and
// removes it before it goes away; without one the lists live in memory for
// the life of the process and completed scenes are only remembered.
//
//   class CMyHost : public Orv::IHiddenObjectHost { ... };
//   Orv::SetHiddenObjectHost(&host);
#include <map>
#include <set>
#include <vector>

#include "data/HiddenObjectIngame.h"
#include "records/Guid.h"

namespace Orv {

class IHiddenObjectHost {
public:
    typedef std::vector<CHiddenObjectIngame> TStateList;

    virtual ~IHiddenObjectHost() = default;

    // The saved state list of the scene; null when the saved game holds none
    // (create: an empty list is made first). Its states stay where they are
    // until the list is changed or the saved game goes, so they may be
    // referred to; the list itself may move when another scene's list is
    // made, so it is asked for again after that.
    virtual TStateList* GetHiddenStates(const GuidT<GUID_SCENE>& scene, bool create);
    // The quest engine hears that the scene is completed.
    virtual void OnSceneCompleted(const GuidT<GUID_SCENE>& scene) { m_completed.insert(scene); }
    // Whether the quest engine counts the scene as completed.
    virtual bool IsSceneCompleted(const GuidT<GUID_SCENE>& scene) { return m_completed.count(scene) != 0; }

private:
    std::map<GuidT<GUID_SCENE>, TStateList> m_lists;
    std::set<GuidT<GUID_SCENE>> m_completed;
};

// The installed host, or a process-wide default; never null.
IHiddenObjectHost& GetHiddenObjectHost();
// Installs host (null: back to the default).
void SetHiddenObjectHost(IHiddenObjectHost* host);

} // namespace Orv
