#pragma once
// The scene's work on its widget tree: the widget set, loading the top-level
// widgets of widgets.xml, drawing, hit testing and look-ups. Kept in one
// place so the scene code reads the same whatever the widget classes add.
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include <irrlicht.h>
#include <pugixml.hpp>

#include "data/Guid.h"

namespace Orv {

class CBaseScene;
class CWidget;
class CWidgetSet;
class IWidget;

namespace SceneWidgets {

// Held while the scene walks its widgets and runs their scripts: a widget
// that a script removes meanwhile stays allocated until the outermost walk
// ends, so the walk can still look at it (and pass it over).
class TWalk {
public:
    TWalk();
    ~TWalk();
    TWalk(const TWalk&) = delete;
    TWalk& operator=(const TWalk&) = delete;

private:
    struct TGuard;
    std::unique_ptr<TGuard> m_guard;
};

std::shared_ptr<CWidgetSet> MakeSet();
IWidget* Find(CWidgetSet* set, const GuidT<GUID_WIDGET>& uid);
CWidget* AsCWidget(IWidget* widget);
IWidget* AsIWidget(CWidget* widget);
// Every "Widget" child of root: made by the application's CreateWidget (scene,
// no parent, its "subclass"), read, appended to the drawing list and
// registered. Throws what the widget's Read throws.
void LoadTopLevel(CBaseScene* scene, CWidgetSet* set, const pugi::xml_node& root);
void ClearDrawList(CWidgetSet* set);
// The top-level widget of that uid gets the cursor.
void SetTopLevelCursor(CWidgetSet* set, const GuidT<GUID_WIDGET>& uid, const std::string& cursor);
// UpdateAnimators(now) on every top-level widget, then Draw(now) on each;
// a widget removed by a script on the way is passed over.
void UpdateAnimatorsAndDraw(CWidgetSet* set, uint64_t now);
// Whether the widget is still in the set's tree: a top-level widget of the
// drawing list, or a child of one, through parents that still hold it.
bool IsInTree(CWidgetSet* set, CWidget* widget);
void CollectById(CWidgetSet* set, const std::string& id, std::list<CWidget*>& out);
// PickWidget on every top-level widget in drawing order; the last hit wins.
void PickTopLevel(CWidgetSet* set, IWidget*& out, bool ignoreVisibility);
// Every widget of the set (uid order) binds its script bodies.
void BindScripts(CWidgetSet* set);
// The top-level widgets, topmost first.
std::list<CWidget*> TopLevelTopmostFirst(CWidgetSet* set);
// A widget's children, topmost (last) first.
std::list<CWidget*> ChildrenTopmostFirst(CWidget* widget);
bool IsVisible(CWidget* widget);
bool IsClickable(CWidget* widget);
void SetClickable(CWidget* widget, bool on);
bool InScreenArea(CWidget* widget, float x, float y);
bool OnMouseClick(CWidget* widget);
std::string GetId(CWidget* widget);
GuidT<GUID_WIDGET> GetUid(CWidget* widget);
void SetPosition(CWidget* widget, const irr::core::vector2df& position);

} // namespace SceneWidgets
} // namespace Orv
