#pragma once
// The scene's walks over its widget tree: loading the top-level widgets of
// widgets.xml, drawing, hit testing and script binding.
#include <cstdint>
#include <list>
#include <string>

#include <pugixml.hpp>

#include "records/Guid.h"

namespace Orv {

class CBaseScene;
class CWidget;
class CWidgetSet;
class IWidget;

namespace SceneWidgets {

// Every "Widget" child of root: made by the application's CreateWidget (scene,
// no parent, its "subclass"), read, appended to the drawing list and
// registered. Throws what the widget's Read throws.
void LoadTopLevel(CBaseScene* scene, CWidgetSet* set, const pugi::xml_node& root);
// The top-level widget of that uid gets the cursor.
void SetTopLevelCursor(CWidgetSet* set, const GuidT<GUID_WIDGET>& uid, const std::string& cursor);
// UpdateAnimators(now) on every top-level widget, then Draw(now) on each;
// a widget removed by a script on the way is passed over.
void UpdateAnimatorsAndDraw(CWidgetSet* set, uint64_t now);
// Whether the widget is still in the set's tree: a top-level widget of the
// drawing list, or a child of one, through parents that still hold it.
bool IsInTree(CWidgetSet* set, CWidget* widget);
// PickWidget on every top-level widget in drawing order; the last hit wins.
void PickTopLevel(CWidgetSet* set, IWidget*& out, bool ignoreVisibility);
// Every widget of the set (uid order) binds its script bodies.
void BindScripts(CWidgetSet* set);
// The top-level widgets, topmost first.
std::list<CWidget*> TopLevelTopmostFirst(CWidgetSet* set);
// A widget's children, topmost (last) first.
std::list<CWidget*> ChildrenTopmostFirst(CWidget* widget);

} // namespace SceneWidgets
} // namespace Orv
