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
    // sets them). A callback that calls into Python does so through the
    // scene's CallScript and answers its answer: whether the scene is still
    // attached; the scene stops the drag step when it is not.
    CScriptHandler dropHandler;
    std::function<bool()> dropCallback;
    CScriptHandler dragHandler;
    std::function<bool()> dragCallback;
    CScriptHandler badDropHandler;
    std::function<bool()> badDropCallback;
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
