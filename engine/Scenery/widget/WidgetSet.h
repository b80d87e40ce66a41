#pragma once
// A scene's widgets: the top-level widgets in drawing order and a lookup by
// uid that covers the whole tree. The set owns every widget it holds:
// Clear (and the destructor) deletes them all, each exactly once.
//
//   set.GetDrawList().push_back(w); set.Add(w);   // the loader's way in
//   CWidget* w = set.Find(uid);
//   set.Remove(w, true);                          // unlinks and deletes
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>

#include "records/Guid.h"

namespace Orv {

class CWidget;
class IWidget;

class CWidgetSet {
public:
    typedef std::list<CWidget*> TDrawList;
    typedef std::map<GuidT<GUID_WIDGET>, CWidget*> TUidMap;

    CWidgetSet() = default;
    ~CWidgetSet() { Clear(); }
    CWidgetSet(const CWidgetSet&) = delete;
    CWidgetSet& operator=(const CWidgetSet&) = delete;

    // Registers the widget under its uid. A uid already taken keeps its
    // widget (logged once, "Widget already exists ! " + that widget's id);
    // the set still frees the newcomer when it is cleared.
    void Add(CWidget* widget);
    // Into the draw list before `before` (at the end when before is null or
    // not listed); the widget becomes top-level and is registered.
    void InsertBefore(CWidget* widget, CWidget* before);
    // A child goes through its parent's RemoveChild. A listed top-level
    // widget leaves the draw list and the set together with its subtree,
    // and is deleted (with the subtree) when destroy is set. Anything else
    // is left alone.
    void Remove(CWidget* widget, bool destroy);
    // Drops the widget's registration (only when the uid entry is this widget).
    void Unregister(CWidget* widget);
    // Add / Unregister on the widget and every widget below it, parents first.
    // AddTree stops at a widget that is already registered: its subtree is.
    void AddTree(CWidget* widget);
    void UnregisterTree(CWidget* widget);
    CWidget* Find(const GuidT<GUID_WIDGET>& uid) const;
    // Whether the set holds the widget (under its uid or as a duplicate).
    bool IsRegistered(CWidget* widget) const;
    // Depth first over the top-level trees in drawing order: every widget
    // whose id equals the text; answers the size of out.
    size_t CollectById(const std::string& id, std::list<CWidget*>& out) const;
    // Empties the draw list, then deletes every widget the set holds.
    void Clear();

    // Code that takes widgets out of the list through this reference calls
    // NoteRemoval, so walks under way see it (CWidget::WalkListed).
    TDrawList& GetDrawList() { return m_drawList; }
    const uint32_t& GetRemovalCount() const { return m_removals; }
    void NoteRemoval() { ++m_removals; }
    const TUidMap& GetUidMap() const { return m_uidMap; }

private:
    TDrawList m_drawList;
    uint32_t m_removals = 0;
    TUidMap m_uidMap;
    // Widgets whose uid was already taken: owned here all the same.
    std::set<CWidget*> m_unmapped;
};

} // namespace Orv
