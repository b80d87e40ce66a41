#pragma once
// Which class a new scene gets. A layer may pick by the scene's name first
// (the message boxes are told apart by how their names end) and may hold
// only the names it lists; every other scene gets the class of its scene
// type, a plain CBaseScene when the type has no row. The application fills
// in the engine's rows; the game adds its own.
//
//   classes.SetTypeClass(Generated::SceneType_ho, &MakeScene<CHoScene>);
//   classes.SetNameClass(POPUPS, "yes_no_box", &MakeScene<CYesNoScene>);
//   classes.SetNameByType(TUTORIAL, "tutorial_msg_box");
//   classes.SetListedNamesOnly(TUTORIAL);
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/ClassTable.h"

namespace Orv {

class CBaseScene;

template <class T>
boost::shared_ptr<CBaseScene> MakeScene() {
    return boost::make_shared<T>();
}

class CSceneClasses {
public:
    typedef std::function<boost::shared_ptr<CBaseScene>()> TFactory;

    // What a layer's name rows answer for a name.
    enum EChoice {
        BY_TYPE,     // the class of the scene's type
        BY_NAME,     // the class of the name row
        NO_SCENE,    // the layer holds no scene of that name
    };

    // Scenes of the type get the class (a null factory removes the row).
    void SetTypeClass(int32_t sceneType, TFactory factory) { m_types.Set(sceneType, std::move(factory)); }
    // On layer, names that end in suffix get the class.
    void SetNameClass(int layer, const std::string& suffix, TFactory factory);
    // On layer, names that end in suffix get the class of their scene type.
    void SetNameByType(int layer, const std::string& suffix) { SetNameClass(layer, suffix, nullptr); }
    // The layer holds only scenes whose names end in one of its suffixes.
    void SetListedNamesOnly(int layer) { m_listedOnly[layer] = true; }

    // The longest suffix of the layer that ends the name decides; without
    // one, BY_TYPE, or NO_SCENE on a layer of listed names only. factory is
    // set for BY_NAME.
    EChoice Choose(int layer, const std::string& name, TFactory& factory) const;
    // The class of every type without a row (a plain CBaseScene while unset).
    void SetDefaultClass(TFactory factory) { m_default = std::move(factory); }
    // A new scene of the type's class.
    boost::shared_ptr<CBaseScene> CreateByType(int32_t sceneType) const;

private:
    struct TNameRow {
        std::string suffix;
        TFactory factory;  // null: by type
    };
    CClassTable<int32_t, boost::shared_ptr<CBaseScene>()> m_types;
    std::map<int, std::vector<TNameRow>> m_names;
    std::map<int, bool> m_listedOnly;
    TFactory m_default;
};

} // namespace Orv
