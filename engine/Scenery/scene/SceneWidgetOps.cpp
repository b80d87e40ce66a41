#include "Scenery/scene/SceneWidgetOps.h"

#include <algorithm>

#if __has_include("Scenery/widget/Widget.h") && __has_include("Scenery/scene/WidgetSet.h")
#define ORV_SCENE_WIDGETS 1
#else
#define ORV_SCENE_WIDGETS 0
#endif

#if ORV_SCENE_WIDGETS
#include "Scenery/scene/WidgetSet.h"
#include "Scenery/widget/Widget.h"
#endif

#include "Scenery/scene/BaseScene.h"
#include "platform/IApplication.h"

namespace Orv {
namespace SceneWidgets {

#if !ORV_SCENE_WIDGETS
// Without the widget classes a scene holds no widgets.
struct TWalk::TGuard {};
TWalk::TWalk() {}
TWalk::~TWalk() {}
bool IsInTree(CWidgetSet*, CWidget*) { return false; }
std::shared_ptr<CWidgetSet> MakeSet() { return nullptr; }
IWidget* Find(CWidgetSet*, const GuidT<GUID_WIDGET>&) { return nullptr; }
CWidget* AsCWidget(IWidget*) { return nullptr; }
IWidget* AsIWidget(CWidget*) { return nullptr; }
void LoadTopLevel(CBaseScene*, CWidgetSet*, const pugi::xml_node&) {}
void ClearDrawList(CWidgetSet*) {}
void SetTopLevelCursor(CWidgetSet*, const GuidT<GUID_WIDGET>&, const std::string&) {}
void UpdateAnimatorsAndDraw(CWidgetSet*, uint64_t) {}
void CollectById(CWidgetSet*, const std::string&, std::list<CWidget*>&) {}
void PickTopLevel(CWidgetSet*, IWidget*&, bool) {}
void BindScripts(CWidgetSet*) {}
std::list<CWidget*> TopLevelTopmostFirst(CWidgetSet*) { return {}; }
std::list<CWidget*> ChildrenTopmostFirst(CWidget*) { return {}; }
bool IsVisible(CWidget*) { return false; }
bool IsClickable(CWidget*) { return false; }
void SetClickable(CWidget*, bool) {}
bool InScreenArea(CWidget*, float, float) { return false; }
bool OnMouseClick(CWidget*) { return false; }
std::string GetId(CWidget*) { return std::string(); }
GuidT<GUID_WIDGET> GetUid(CWidget*) { return GuidT<GUID_WIDGET>(); }
void SetPosition(CWidget*, const irr::core::vector2df&) {}
#endif

#if ORV_SCENE_WIDGETS
struct TWalk::TGuard {
    CWidget::TWalkGuard guard;
};
TWalk::TWalk() : m_guard(new TGuard()) {}
TWalk::~TWalk() = default;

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

std::shared_ptr<CWidgetSet> MakeSet() { return std::make_shared<CWidgetSet>(); }

IWidget* Find(CWidgetSet* set, const GuidT<GUID_WIDGET>& uid) { return set ? set->Find(uid) : nullptr; }

CWidget* AsCWidget(IWidget* widget) { return dynamic_cast<CWidget*>(widget); }

IWidget* AsIWidget(CWidget* widget) { return widget; }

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

void ClearDrawList(CWidgetSet* set) {
    if (set)
        set->GetDrawList().clear();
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
    // the list or remove a widget further on: the walks go over copies, and
    // the removed widgets stay allocated until both walks are over.
    CWidget::TWalkGuard walk;
    auto listed = [set](CWidget* w) {
        const CWidgetSet::TDrawList& current = set->GetDrawList();
        return std::find(current.begin(), current.end(), w) != current.end();
    };
    const std::list<CWidget*> list = set->GetDrawList();
    for (CWidget* w : list)
        if (listed(w))
            w->UpdateAnimators(now);
    const std::list<CWidget*> list2 = set->GetDrawList();
    for (CWidget* w : list2)
        if (listed(w))
            w->Draw(now);
}

void CollectById(CWidgetSet* set, const std::string& id, std::list<CWidget*>& out) {
    if (set)
        set->CollectById(id, out);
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

bool IsVisible(CWidget* widget) { return widget->GetVisible(); }
bool IsClickable(CWidget* widget) { return widget->GetClickable(); }
void SetClickable(CWidget* widget, bool on) { widget->SetClickable(on); }
bool InScreenArea(CWidget* widget, float x, float y) { return widget->InScreenArea(x, y, false); }
bool OnMouseClick(CWidget* widget) { return widget->OnMouseClick(); }
std::string GetId(CWidget* widget) { return widget->id; }
GuidT<GUID_WIDGET> GetUid(CWidget* widget) { return widget->uid; }
void SetPosition(CWidget* widget, const irr::core::vector2df& position) { widget->SetPosition(position); }
#endif

} // namespace SceneWidgets
} // namespace Orv
