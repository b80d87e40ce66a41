#pragma once
// The run-time drag-and-drop rules of a scene: the records of
// info_dragdrop.xml (a scene widget dropped on another) and info_itemdrop.xml
// (an inventory item dropped on a scene widget), with the script handlers the
// scene generates from their bodies when its scripts load.
#include <functional>
#include <boost/shared_ptr.hpp>

#include "Scenery/scene/ScriptMethod.h"
#include "data/records/DragDrop.h"

namespace Orv {

class CDragDropWidgetInfo : public Generated::MDragDropWidgetInfo {
public:
    // Handlers for s_drop, s_drag, s_baddrop and s_cancel; the callbacks are
    // empty in records read from a file (code that makes rules at run time
    // sets them).
    CScriptHandler dropHandler;
    std::function<void()> dropCallback;
    CScriptHandler dragHandler;
    std::function<void()> dragCallback;
    CScriptHandler badDropHandler;
    std::function<void()> badDropCallback;
    CScriptHandler cancelHandler;
};

class CDragDropInventoryInfo : public Generated::MDragDropInventoryInfo {
public:
    // Handlers for s_drop, s_baddrop and s_cancel.
    CScriptHandler dropHandler;
    CScriptHandler badDropHandler;
    CScriptHandler cancelHandler;
};

typedef boost::shared_ptr<CDragDropWidgetInfo> TDragDropWidgetInfoPtr;
typedef boost::shared_ptr<CDragDropInventoryInfo> TDragDropInventoryInfoPtr;

} // namespace Orv
