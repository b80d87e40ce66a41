#pragma once
// The particle loader: the groups of a scene's particle-effect file, kept as
// records, and the building of running particle groups from them by name.
//
//   Pfx::CSparkLoader loader;
//   loader.LoadFromString(text, "data/locations/kestra/hall/particles/particles.xml");
//   Orv::Particles::TGroupPtr g = loader.BuildGroup("LampGlow", "", "", "*", "*", "*", device);
//
// Lookup by name, the same for the groups and for each kind of record of a
// group: the empty name finds the first (smallest) name, any other name only
// itself. Lists of emitters, modifiers and interpolators are "*" for all (in
// name order) or names separated by ";".
//
// Bad data never stops a load: broken XML gives one error line naming the
// file and nothing loads from it; records that cannot be built are left out,
// each with a line naming the group and the record.
#include <map>
#include <memory>
#include <string>

#include <irrlicht.h>

#include "Scenery/particles/EffectRecords.h"
#include "Scenery/particles/Group.h"

namespace Pfx {

class CRendererData : public Generated::MRenderer {};
class CModelData : public Generated::MModel {};
class CEmitterData : public Generated::MEmitter {};
class CZoneData : public Generated::MZone {};
class CModifierData : public Generated::MModifier {};
class CInterpolatorData : public Generated::MInterpolator {};

class CPreviewPreferences : public Generated::MPreviewPreferences {
public:
    CPreviewPreferences();
    // A window size of 0;0 becomes 1024;768.
    void Read(const pugi::xml_node& element) override;
};

// An entry of a map by the lookup rule, or null.
template <class M> typename M::mapped_type::element_type* FindByName(const M& map, const std::string& name) {
    if (map.empty())
        return nullptr;
    if (name.empty())
        return map.begin()->second.get();
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second.get();
}

class CGroupData : public Generated::MGroup {
public:
    template <class R> using TMap = std::map<std::string, std::unique_ptr<R>>;

    // The group's attributes, then every record child in document order (a
    // later record of the same name replaces the earlier one).
    void Read(const pugi::xml_node& element) override;

    CRendererData* FindRenderer(const std::string& name) const { return FindByName(renderers, name); }
    CModelData* FindModel(const std::string& name) const { return FindByName(models, name); }
    CEmitterData* FindEmitter(const std::string& name) const { return FindByName(emitters, name); }
    CZoneData* FindZone(const std::string& name) const { return FindByName(zones, name); }
    CModifierData* FindModifier(const std::string& name) const { return FindByName(modifiers, name); }
    CInterpolatorData* FindInterpolator(const std::string& name) const { return FindByName(interpolators, name); }

    TMap<CRendererData> renderers;
    TMap<CModelData> models;
    TMap<CModifierData> modifiers;
    TMap<CEmitterData> emitters;
    TMap<CZoneData> zones;
    TMap<CInterpolatorData> interpolators;
    // The file the group came from, for log lines.
    std::string source;
};

class CSparkLoader {
public:
    typedef std::map<std::string, std::unique_ptr<CGroupData>> TGroups;

    CSparkLoader() = default;
    explicit CSparkLoader(const std::string& text) { LoadFromString(text); }
    virtual ~CSparkLoader() = default;
    CSparkLoader(const CSparkLoader&) = delete;
    CSparkLoader& operator=(const CSparkLoader&) = delete;

    // Reads a file from disk (not through the resource pack) like a text.
    static std::unique_ptr<CSparkLoader> FromFile(const std::string& path);

    // Adds the groups of the text (a group of a known name replaces the old
    // one); source names the text in log lines.
    void LoadFromString(const std::string& text, const std::string& source = std::string());

    CGroupData* FindGroupData(const std::string& name) const { return FindByName(m_groups, name); }
    const TGroups& GetGroups() const { return m_groups; }
    const CPreviewPreferences& GetPreview() const { return m_preview; }

    // A new group of the named record with the named model and renderer (the
    // empty name: the first) and the listed emitters, modifiers and
    // interpolators; null without such a group or without a model. device
    // may be null (no renderer texture then).
    Orv::Particles::TGroupPtr BuildGroup(const std::string& group, const std::string& model,
                                         const std::string& renderer, const std::string& emitters,
                                         const std::string& modifiers, const std::string& interpolators,
                                         irr::IrrlichtDevice* device) const;

    // Largest capacity a group is built with, and most samples of a curve.
    static const int32_t kMaxCapacity = 100000;
    static const int32_t kMaxSamples = 4096;

private:
    std::string m_text;
    TGroups m_groups;
    CPreviewPreferences m_preview;
};

} // namespace Pfx
