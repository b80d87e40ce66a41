#pragma once
// The scene-script storage of one location: the scene load scripts of every
// scene (grouped by scene GUID, keyed by script GUID, indexed by name) and
// the location's navigation graph.
//
//   Orv::CSceneScriptStorage* s = gameData.GetSceneScriptStorage("kestra");
//   auto* scripts = s->GetGroup(sceneUid, false, false);   // null: none
//   boost::shared_ptr<Generated::MSceneLoadScript> script;
//   if (s->GetScriptByName("open_gate", script)) script->active = true;
//   for (const Generated::MNavLink& link : s->GetNavLinks()) ...
//
// The constructor loads everything; afterwards only the records' "active"
// flags change. A record is one shared object in its group and in the
// all-items store.
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "records/Generated.h"
#include "records/GroupedStorage.h"
#include "records/Guid.h"
#include "data/records/NavLink.h"
#include "platform/PathTemplate.h"

namespace Generated {

// One "SceneLoadScript" element of a scene's scene_load_scripts.xml.
class MSceneLoadScript : public Orv::ISerializable {
public:
    MSceneLoadScript() = default;

    void Reserved(void*) override {}
    // "name" (when not empty), "uid", "active" (always, "True"/"False"),
    // "script" (when not empty).
    void Write(pugi::xml_node element) const override;
    void Read(const pugi::xml_node& element) override;

    std::string name;
    Orv::GuidT<Orv::GUID_SCRIPT> uid;
    bool active = false;
    std::string script;
};

} // namespace Generated

namespace Orv {

typedef boost::shared_ptr<Generated::MSceneLoadScript> TSceneLoadScriptPtr;

// Script name -> script GUID per scene; filled only by its owner.
class CReversedSceneScriptStorage
    : public CReversedGroupedStorage<GuidT<GUID_SCENE>, std::string, GuidT<GUID_SCRIPT>> {
public:
    ~CReversedSceneScriptStorage() override = default;
};

class CSceneScriptStorage
    : public CGroupedStorage<GuidT<GUID_SCENE>, GuidT<GUID_SCRIPT>, TSceneLoadScriptPtr> {
public:
    typedef std::vector<Generated::MNavLink> TNavLinks;

    // Loads the scripts of every scene of the scene-info cache and the
    // location's navigation graph.
    explicit CSceneScriptStorage(const std::string& location);
    ~CSceneScriptStorage() override;

    // The scene's "scene_load_scripts.xml" into its group and the name index;
    // false when the file is missing, has no "SceneLoadScripts" root, or fails.
    bool LoadGroup(const GuidT<GUID_SCENE>& scene) override;
    // LoadGroup for every scene of the cache, in GUID order. Always true.
    bool LoadAllScenes();
    // "navigation.xml" of the location; false when it is missing.
    bool LoadNavLinks();

    // "data/locations" / location.
    TPathTemplate GetLocationPath() const;
    const std::string& GetLocationName() const { return m_location; }

    // The script of that name stored last in any scene; false (out untouched)
    // when no script has the name.
    bool GetScriptByName(const std::string& name, TSceneLoadScriptPtr& out);

    const TNavLinks& GetNavLinks() const { return m_navLinks; }
    const CReversedSceneScriptStorage& GetNameIndex() const { return m_names; }

private:
    CReversedSceneScriptStorage m_names;
    TNavLinks m_navLinks;
    std::string m_location;
};

} // namespace Orv
