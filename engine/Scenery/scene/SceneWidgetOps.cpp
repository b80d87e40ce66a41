#include "Scenery/scene/SceneWidgetOps.h"

#include <algorithm>

#include "Scenery/scene/BaseScene.h"
#include "Scenery/widget/WidgetSet.h"
#include "Scenery/widget/Widget.h"
#include "platform/IApplication.h"

namespace Orv {
namespace SceneWidgets {

bool IsInTree(CWidgetSet* set, CWidget* widget) {
    if (!set || !widget)
        return false;
    IWidget* w = widget;
    while (IWidget* parent = w->GetParent()) {
        const IWidget::TChildList& siblings = parent->GetChildren();
        if (std::find(siblings.begin(), siblings.end(), w) == siblings.end())
            return false;
        w = parent;
    }
    const CWidgetSet::TDrawList& top = set->GetDrawList();
    return std::find(top.begin(), top.end(), w) != top.end();
}

void LoadTopLevel(CBaseScene* scene, CWidgetSet* set, const pugi::xml_node& root) {
    IApplication* app = g_Application;
    if (!set || !app)
        return;
    for (pugi::xml_node e = root.child("Widget"); e; e = e.next_sibling("Widget")) {
        IWidget* made = app->CreateWidget(scene, nullptr, e.attribute("subclass").as_string());
        CWidget* widget = dynamic_cast<CWidget*>(made);
        if (!widget) {
            delete made;
            continue;
        }
        // Into the drawing list first: the children it reads register with
        // the set. A widget whose Read fails leaves the set again, with the
        // children it had read, and is destroyed; the widgets before it stay.
        set->GetDrawList().push_back(widget);
        try {
            widget->Read(e);
        } catch (...) {
            set->Remove(widget, true);
            throw;
        }
        set->Add(widget);
    }
}

void SetTopLevelCursor(CWidgetSet* set, const GuidT<GUID_WIDGET>& uid, const std::string& cursor) {
    if (!set)
        return;
    for (CWidget* w : set->GetDrawList())
        if (w->uid == uid)
            w->SetCursor(cursor);
}

void UpdateAnimatorsAndDraw(CWidgetSet* set, uint64_t now) {
    if (!set)
        return;
    // A script run from an animator or a draw (FINISH_ANIMATION) may change
    // the list or remove a widget further on: each walk goes over the list
    // as it stood when the walk began, passing over the widgets gone, and the
    // removed widgets stay allocated until both walks are over.
    CWidget::TWalkGuard walk;
    const CWidgetSet::TDrawList& list = set->GetDrawList();
    CWidget::WalkListed(list, set->GetRemovalCount(), [now](IWidget* w) { w->UpdateAnimators(now); });
    CWidget::WalkListed(list, set->GetRemovalCount(), [now](IWidget* w) { w->Draw(now); });
}

void PickTopLevel(CWidgetSet* set, IWidget*& out, bool ignoreVisibility) {
    if (!set)
        return;
    for (CWidget* w : set->GetDrawList())
        w->PickWidget(out, ignoreVisibility);
}

void BindScripts(CWidgetSet* set) {
    if (!set)
        return;
    for (const auto& entry : set->GetUidMap())
        entry.second->BindScripts();
}

std::list<CWidget*> TopLevelTopmostFirst(CWidgetSet* set) {
    if (!set)
        return {};
    return std::list<CWidget*>(set->GetDrawList().rbegin(), set->GetDrawList().rend());
}

std::list<CWidget*> ChildrenTopmostFirst(CWidget* widget) {
    std::list<CWidget*> out;
    if (!widget)
        return out;
    for (auto it = widget->GetChildren().rbegin(); it != widget->GetChildren().rend(); ++it)
        if (CWidget* c = dynamic_cast<CWidget*>(*it))
            out.push_back(c);
    return out;
}

} // namespace SceneWidgets
} // namespace Orv
