#include "Scenery/animator/ScriptAnimator.h"
#include "Scenery/scene/IScene.h"
#include "Scenery/widget/IWidget.h"

namespace Orv {

void CAnimatorBase::SetWidget(IWidget* widget) {
    m_widget = widget;
    IScene* scene = widget ? widget->GetScene() : nullptr;
    if (scene)
        starttime += scene->GetTime();
}

CAnimatorBase* FindAnimatorByName(const TAnimatorStorage& store, const std::string& name) {
    for (const auto& kv : store) {
        if (kv.second && kv.second->_name == name)
            return dynamic_cast<CAnimatorBase*>(kv.second.get());
    }
    return nullptr;
}

void CScriptAnimator::Read(const pugi::xml_node& element) {
    CAnimatorBase::Read(element);
    m_script = element.child("ScriptEffect").text().as_string();
}

} // namespace Orv
