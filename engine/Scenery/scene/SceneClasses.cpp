/*
 * Holds each layer's name rows and turns a scene's name or type into a factory or a new scene.
 * Choose creates nothing: it hands out a factory or points to the type route, which CreateByType
 * serves.
 */
#include "Scenery/scene/SceneClasses.h"

#include "Scenery/scene/BaseScene.h"
#include "platform/Text.h"

namespace Orv {

void CSceneClasses::SetNameClass(int layer, const std::string& suffix, TFactory factory) {
    std::vector<TNameRow>& rows = m_names[layer];
    for (TNameRow& row : rows) {
        // One row per suffix and layer: a repeated suffix replaces the factory, so the last
        // registration wins.
        if (row.suffix == suffix) {
            row.factory = std::move(factory);
            return;
        }
    }
    rows.push_back({suffix, std::move(factory)});
}

CSceneClasses::EChoice CSceneClasses::Choose(int layer, const std::string& name, TFactory& factory) const {
    const TNameRow* best = nullptr;
    auto rows = m_names.find(layer);
    if (rows != m_names.end()) {
        for (const TNameRow& row : rows->second) {
            // With rows "box" and "yes_no_box", "quit_yes_no_box" matches both; 10 characters beat
            // 3, whatever the row order.
            if (EndsWith(name, row.suffix) && (!best || row.suffix.size() > best->suffix.size()))
                best = &row;
        }
    }
    if (!best) {
        auto only = m_listedOnly.find(layer);
        return only != m_listedOnly.end() && only->second ? NO_SCENE : BY_TYPE;
    }
    // A null row still beats shorter suffixes and satisfies a listed-only layer.
    if (!best->factory)
        return BY_TYPE;
    factory = best->factory;
    return BY_NAME;
}

boost::shared_ptr<CBaseScene> CSceneClasses::CreateByType(int32_t sceneType) const {
    if (boost::shared_ptr<CBaseScene> scene = m_types.Create(sceneType))
        return scene;
    if (m_default)
        return m_default();
    return boost::make_shared<CBaseScene>();
}

} // namespace Orv
