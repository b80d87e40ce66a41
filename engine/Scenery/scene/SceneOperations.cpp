// The operations scripts call on a scene besides those of its features:
// re-parenting, widget enumeration and animator clearing.
#include <algorithm>

#include "Scenery/scene/BaseScene.h"
#include "Scenery/scene/SceneWidgetOps.h"
#include "Scenery/widget/WidgetSet.h"
#include "Scenery/widget/Widget.h"
#include "platform/Log.h"

namespace Orv {

namespace {

// Whether w is inside (or is) root.
bool IsInSubtree(IWidget* w, IWidget* root) {
    for (IWidget* p = w; p; p = p->GetParent())
        if (p == root)
            return true;
    return false;
}

} // namespace

void CBaseScene::InsertWidget(CWidget* w, CWidget* parent, CWidget* before) {
    if (!w || !SceneWidgets::IsInTree(m_widgets.get(), w)) {
        Log() << "InsertWidget: the widget is not in scene " << m_name;
        return;
    }
    if (parent && (IsInSubtree(parent, w) || !SceneWidgets::IsInTree(m_widgets.get(), parent))) {
        // A widget inside its own subtree would draw and transform itself
        // without end.
        Log() << "InsertWidget: " << parent->id << " cannot take " << w->id << " (not in the scene or inside it)";
        return;
    }
    // Read while W still sits under its old parent: afterwards its transform
    // would be the new parent's.
    const TVec2f screenPos = w->GetScreenPos();
    const float screenAngle = w->GetScreenRotation();

    if (IWidget* old = w->GetParent())
        old->RemoveChild(w, false);
    else
        m_widgets->Remove(w, false);

    if (parent) {
        const IWidget::TChildList& siblings = parent->GetChildren();
        if (before && std::find(siblings.begin(), siblings.end(), before) == siblings.end())
            before = nullptr;
        parent->InsertChild(w, before);
        w->SetPosition(parent->PointScreenToLocalV(screenPos));
        w->SetRotation(TAngle(screenAngle - parent->GetScreenRotation()));
    } else {
        const CWidgetSet::TDrawList& top = m_widgets->GetDrawList();
        if (before && std::find(top.begin(), top.end(), before) == top.end())
            before = nullptr;
        m_widgets->InsertBefore(w, before);
        w->SetPosition(screenPos);
        w->SetRotation(TAngle(screenAngle));
    }
}

void CBaseScene::ClearAnimatorsScene() {
    for (CWidget* w : std::list<CWidget*>(m_widgets->GetDrawList()))
        w->ClearAnimators();
}

void CBaseScene::ClearRenderAnimatorsScene() {
    for (const auto& entry : m_widgets->GetUidMap())
        entry.second->ClearRenderAnimators();
}

std::vector<std::string> CBaseScene::GetListWidgetId() {
    std::vector<std::string> ids;
    for (const auto& entry : m_widgets->GetUidMap())
        ids.push_back(entry.second->id);
    return ids;
}

CWidget* CBaseScene::GetFirstWidget() {
    const CWidgetSet::TDrawList& top = m_widgets->GetDrawList();
    return top.empty() ? nullptr : top.front();
}

} // namespace Orv
