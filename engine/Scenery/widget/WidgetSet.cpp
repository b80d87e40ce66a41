#include "Scenery/widget/WidgetSet.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "Scenery/widget/Widget.h"
#include "platform/Log.h"

namespace Orv {

void CWidgetSet::Add(CWidget* widget) {
    if (!widget)
        return;
    auto it = m_uidMap.find(widget->uid);
    if (it == m_uidMap.end()) {
        m_uidMap.emplace(widget->uid, widget);
        m_unmapped.erase(widget);
        return;
    }
    if (it->second == widget || m_unmapped.count(widget))
        return;  // already registered or already reported (a subtree added again)
    GetAppLog() << "Widget already exists ! " << it->second->id;
    m_unmapped.insert(widget);
}

void CWidgetSet::InsertBefore(CWidget* widget, CWidget* before) {
    if (!widget)
        return;
    auto pos = before ? std::find(m_drawList.begin(), m_drawList.end(), before) : m_drawList.end();
    m_drawList.insert(pos, widget);
    widget->SetParent(nullptr);
    // Its children come along with it (registered again when they left).
    AddTree(widget);
}

void CWidgetSet::Remove(CWidget* widget, bool destroy) {
    if (!widget)
        return;
    if (IWidget* parent = widget->GetParent()) {
        parent->RemoveChild(widget, destroy);
        return;
    }
    auto it = std::find(m_drawList.begin(), m_drawList.end(), widget);
    if (it == m_drawList.end())
        return;
    m_drawList.erase(it);
    ++m_removals;
    if (!destroy) {
        UnregisterTree(widget);
        return;
    }
    Unregister(widget);
    // The subtree goes with it: no registered child may outlive its parent.
    widget->RemoveAllChildren();
    CWidget::DestroyWidget(widget);
}

void CWidgetSet::Unregister(CWidget* widget) {
    if (!widget)
        return;
    m_unmapped.erase(widget);
    auto it = m_uidMap.find(widget->uid);
    if (it != m_uidMap.end() && it->second == widget)
        m_uidMap.erase(it);
}

void CWidgetSet::AddTree(CWidget* widget) {
    // A registered widget's subtree is registered too (children register as
    // they are added), so a tree read bottom up costs one visit per widget
    // rather than one per widget and ancestor.
    if (IsRegistered(widget))
        return;
    Add(widget);
    for (IWidget* c : widget->GetChildren())
        if (CWidget* cw = dynamic_cast<CWidget*>(c))
            AddTree(cw);
}

void CWidgetSet::UnregisterTree(CWidget* widget) {
    Unregister(widget);
    for (IWidget* c : widget->GetChildren())
        if (CWidget* cw = dynamic_cast<CWidget*>(c))
            UnregisterTree(cw);
}

bool CWidgetSet::IsRegistered(CWidget* widget) const {
    auto it = m_uidMap.find(widget->uid);
    return (it != m_uidMap.end() && it->second == widget) || m_unmapped.count(widget) != 0;
}

CWidget* CWidgetSet::Find(const GuidT<GUID_WIDGET>& uid) const {
    auto it = m_uidMap.find(uid);
    return it == m_uidMap.end() ? nullptr : it->second;
}

size_t CWidgetSet::CollectById(const std::string& id, std::list<CWidget*>& out) const {
    std::function<void(IWidget*)> visit = [&](IWidget* w) {
        if (w->id == id)
            if (CWidget* cw = dynamic_cast<CWidget*>(w))
                out.push_back(cw);
        for (IWidget* c : w->GetChildren())
            visit(c);
    };
    for (CWidget* w : m_drawList)
        visit(w);
    return out.size();
}

void CWidgetSet::Clear() {
    m_drawList.clear();
    ++m_removals;
    std::vector<CWidget*> doomed;
    doomed.reserve(m_uidMap.size() + m_unmapped.size());
    for (auto& kv : m_uidMap)
        doomed.push_back(kv.second);
    for (CWidget* w : m_unmapped)
        doomed.push_back(w);
    m_uidMap.clear();
    m_unmapped.clear();
    for (CWidget* w : doomed)
        delete w;
}

} // namespace Orv
