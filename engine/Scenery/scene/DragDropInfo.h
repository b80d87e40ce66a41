#pragma once
// The run-time drag-and-drop rules of a scene: the records of
// info_dragdrop.xml (a scene widget dropped on another) and info_itemdrop.xml
// (an inventory item dropped on a scene widget), with the script handlers the
// scene generates from their bodies when its scripts load.
#include <functional>
#include <type_traits>
#include <utility>

#include <boost/shared_ptr.hpp>

#include "Scenery/scene/ScriptMethod.h"
#include "data/records/DragDrop.h"

namespace Orv {

// A drag record's callback: it answers whether the scene is still attached
// after it, and that answer cannot be dropped unseen (a call that drops it
// does not compile in the engine).
class TDragCallback {
public:
    TDragCallback() = default;
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TDragCallback>>>
    TDragCallback(F call) : m_call(std::move(call)) {}

    explicit operator bool() const { return static_cast<bool>(m_call); }
    [[nodiscard]] bool operator()() const { return m_call(); }

private:
    std::function<bool()> m_call;
};

class CDragDropWidgetInfo : public Generated::MDragDropWidgetInfo {
public:
    // Handlers for s_drop, s_drag, s_baddrop and s_cancel; the callbacks are
    // empty in records read from a file (code that makes rules at run time
    // sets them). A callback that calls into Python does so through the
    // scene's CallScript and answers its answer: whether the scene is still
    // attached; the scene stops the drag step when it is not.
    CScriptHandler dropHandler;
    TDragCallback dropCallback;
    CScriptHandler dragHandler;
    TDragCallback dragCallback;
    CScriptHandler badDropHandler;
    TDragCallback badDropCallback;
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
