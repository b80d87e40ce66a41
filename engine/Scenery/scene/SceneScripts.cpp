// The script block of a scene: loading the script class, the event holders,
// the generated methods of the drag-drop and item-drop records and the
// delayed script calls.
#include <boost/python.hpp>

#include "Scenery/animator/VideoPlayerAnimator.h"
#include "Scenery/scene/BaseScene.h"
#include "Scenery/scene/SceneWidgetOps.h"
#include "platform/Log.h"
#include "scripting/ScriptEngine.h"
#include "platform/Text.h"

namespace bp = boost::python;

namespace Orv {

namespace {

const char* const kEventNames[SE_COUNT] = {
    "SCENE_SETUP", "", "AFTER_SCENE_SETUP", "SCENE_UNLOAD", "",
    "MOUSE_MOVE", "LMOUSE_DOWN", "CLICK_PROCESSED", "CLICK_NOT_PROCESSED", "LMOUSE_UP",
    "RMOUSE_DOWN", "RMOUSE_UP", "KEY_DOWN", "MULTI_USE", "CLOSE_POCKET",
    "FINISH_ANIMATION", "INIT_CHARACTER_DIALOG_TEXT", "CANCEL_DRAG", "SET_SYSTEM_PARTICLE",
    "CLEAR_SYSTEM_PARTICLE",
};

} // namespace

const char* GetScriptEventName(int holder) {
    return holder >= 0 && holder < SE_COUNT ? kEventNames[holder] : "";
}

bp::object MakeScriptPosition(float x, float y) {
    const irr::core::vector2df v(x, y);
    const bp::converter::registration* reg =
        bp::converter::registry::query(bp::type_id<irr::core::vector2df>());
    if (reg && reg->m_to_python)
        return bp::object(v);
    // Until the script module offers its vector class: a plain object with x and y.
    bp::object types = bp::import("types");
    bp::dict fields;
    fields["x"] = x;
    fields["y"] = y;
    return types.attr("SimpleNamespace")(*bp::tuple(), **fields);
}

std::string CBaseScene::GetScriptModuleName() const {
    std::string s = m_name;
    for (char& c : s)
        if (c == '/')
            c = '_';
    return s;
}

void CBaseScene::ReloadScriptModule() {
    const std::string module = "scripts." + AsciiUpper(GetScriptModuleName());
    bp::object modules = bp::import("sys").attr("modules");
    if (!modules.contains(module))
        return;
    bp::object current = modules[module];
    bp::object reloaded = bp::import("importlib").attr("reload")(current);
    (void)reloaded;
}

void CBaseScene::ReportScriptError(const std::string& context) { CScriptEngine::ReportError(context); }

void CBaseScene::LoadScripts() {
    if (!CScriptEngine::IsRunning())
        return;
    const std::string m = AsciiUpper(GetScriptModuleName());
    // A failed reload is reported and the import still follows (it then
    // gives the module as it was).
    try {
        ReloadScriptModule();
    } catch (const bp::error_already_set&) {
        ReportScriptError("Scene.LoadScripts");
    }
    try {
        m_scriptModule = CScriptEngine::ImportModule(m);
        // After a failed import the module is None: taking the class from it
        // fails and is reported here as well.
        m_scriptClass = m_scriptModule.attr(m.c_str());
        m_scriptInstance = m_scriptClass(static_cast<int>(m_layer));
    } catch (const bp::error_already_set&) {
        ReportScriptError("Scene.LoadScripts");
    }

    SceneWidgets::BindScripts(m_widgets.get());

    for (int i = 0; i < SE_COUNT; ++i) {
        if (i == SE_SUBCLASS_1 || i == SE_SUBCLASS_4)
            continue;
        m_events[i].Bind(m_scriptInstance, kEventNames[i]);
    }

    if (m_scriptClass.is_none())
        return;
    // One method per record, named by the record's own uid: several records
    // may share a drag widget.
    for (const TDragDropWidgetInfoPtr& r : m_dragDrops) {
        if (!r->s_drop.empty())
            r->dropHandler.Bind(m_scriptClass, MakeMethodName(r->uid, "DRAGDROP_"), r->s_drop);
        if (!r->s_drag.empty())
            r->dragHandler.Bind(m_scriptClass, MakeMethodName(r->uid, "DRAG_"), r->s_drag);
        if (!r->s_baddrop.empty())
            r->badDropHandler.Bind(m_scriptClass, MakeMethodName(r->uid, "DRAGDROP_BAD_"), r->s_baddrop);
        if (!r->s_cancel.empty())
            r->cancelHandler.Bind(m_scriptClass, MakeMethodName(r->uid, "DRAGCANCEL_"), r->s_cancel);
    }
    for (const TDragDropInventoryInfoPtr& r : m_itemDrops) {
        if (!r->s_drop.empty())
            r->dropHandler.Bind(m_scriptClass, MakeMethodName(r->uid, "ITEMDROP_"), r->s_drop);
        if (!r->s_baddrop.empty())
            r->badDropHandler.Bind(m_scriptClass, MakeMethodName(r->uid, "ITEMDROP_BAD_"), r->s_baddrop);
        if (!r->s_cancel.empty())
            r->cancelHandler.Bind(m_scriptClass, MakeMethodName(r->uid, "ITEMDROP_CANCEL_"), r->s_cancel);
    }
}

// --- event calls ------------------------------------------------------------------------
// Every one goes through CallScript: none on a detached scene, and each
// answers whether the scene is still attached after its script.

bool CBaseScene::CallEvent0(int holder, const char* context) {
    const CScriptMethod& method = m_events[holder];
    if (!method.IsBound())
        return !IsDetached();
    return CallScript(context, [&](const TScriptCallPass& pass) { method.Call0(pass, m_scriptInstance); });
}

bool CBaseScene::CallEventBool0(int holder, const char* context, bool& result) {
    result = false;
    const CScriptMethod& method = m_events[holder];
    if (!method.IsBound())
        return !IsDetached();
    return CallScript(context, [&](const TScriptCallPass& pass) { result = method.CallBool0(pass, m_scriptInstance); });
}

bool CBaseScene::CallEventBoolPosition(int holder, const irr::core::vector2df& position, const char* context,
                                       bool& result) {
    result = false;
    const CScriptMethod& method = m_events[holder];
    if (!method.IsBound())
        return !IsDetached();
    return CallScript(context, [&](const TScriptCallPass& pass) {
        result = method.CallBool1(pass, m_scriptInstance, MakeScriptPosition(position.X, position.Y));
    });
}

bool CBaseScene::CallEventPosition(int holder, const irr::core::vector2df& position, const char* context) {
    const CScriptMethod& method = m_events[holder];
    if (!method.IsBound())
        return !IsDetached();
    return CallScript(context, [&](const TScriptCallPass& pass) {
        method.Call1(pass, m_scriptInstance, MakeScriptPosition(position.X, position.Y));
    });
}

bool CBaseScene::CallEventText(int holder, const std::string& text, const char* context) {
    const CScriptMethod& method = m_events[holder];
    if (!method.IsBound())
        return !IsDetached();
    return CallScript(context, [&](const TScriptCallPass& pass) { method.Call1(pass, m_scriptInstance, bp::str(text)); });
}

bool CBaseScene::CallClickProcessedEffect() {
    bool shown = false;
    // The last thing of the click: nothing follows whatever it answers.
    (void)CallEventBool0(SE_CLICK_PROCESSED, "BaseScene.CallClickProcessedEffect", shown);
    return shown;
}

bool CBaseScene::CallClickNotProcessedEffect() {
    bool shown = false;
    (void)CallEventBool0(SE_CLICK_NOT_PROCESSED, "BaseScene.CallClickNotProcessedEffect", shown);
    return shown;
}

bool CBaseScene::MultiItemUsed(const std::string& widgetId, const std::string& itemId) {
    if (IsDetached() || !m_events[SE_MULTI_USE].IsBound())
        return false;
    // The caller asks the scene again (and the drag's saved game) after it.
    (void)CallScript("BaseScene.MultiItemUsed", [&](const TScriptCallPass& pass) {
        m_events[SE_MULTI_USE].Call2(pass, m_scriptInstance, bp::str(itemId), bp::str(widgetId));
    });
    return true;
}

TAnimatorPtr CBaseScene::CreateVideoPlayer(const std::string& animatorName, const TPathTemplate& path,
                                           int loopCount) {
    return TAnimatorPtr(new CVideoPlayerAnimator(animatorName, path, loopCount));
}

bool CBaseScene::DoMethodFinishAnimation(const std::string& animatorName) {
    return CallEventText(SE_FINISH_ANIMATION, animatorName, "Scene.MethodFinishAnimation");
}

bool CBaseScene::MethodInitCharacterDialogText(const std::string& text) {
    return CallEventText(SE_INIT_CHARACTER_DIALOG_TEXT, text, "Scene.MethodInitCharacterDialogText");
}

bool CBaseScene::SetSystemParticle(const std::string& widgetId) {
    return CallEventText(SE_SET_SYSTEM_PARTICLE, widgetId, "BaseScene.SetSystemParticle");
}

bool CBaseScene::ClearSystemParticle(const std::string& widgetId) {
    return CallEventText(SE_CLEAR_SYSTEM_PARTICLE, widgetId, "BaseScene.ClearSystemParticle");
}

// --- delayed calls ------------------------------------------------------------------------

// A delayed call runs through the scene's CallScript when it is due (the
// scheduler stops at the first that detaches the scene). Asked of a
// detached scene it is dropped with a log line: it would run in a game
// that is no longer played.
bool CBaseScene::RefuseDelayedCall(const char* operation) {
    if (!IsDetached())
        return false;
    GetAppLog() << "Scene " << m_name << ": " << operation
                << " asked of a scene left by a change of player or checkpoint: dropped";
    return true;
}

void CBaseScene::CallLater(uint64_t delay, const bp::object& callable) {
    if (RefuseDelayedCall("CallLater"))
        return;
    bp::object keep = callable;
    m_scheduler.Schedule(delay, [this, keep]() {
        (void)CallScript("Scene.PyCallLater", [&] { keep(); });
    });
}

void CBaseScene::CallLaterParam(uint64_t delay, const bp::object& callable, const bp::list& arguments) {
    if (RefuseDelayedCall("CallLaterParam"))
        return;
    bp::object keep = callable;
    bp::list args = arguments;
    m_scheduler.Schedule(delay, [this, keep, args]() {
        (void)CallScript("Scene.PyCallLaterParam", [&] {
            const bp::ssize_t n = bp::len(args);
            if (n > 5)
                return;
            bp::object a[5];
            for (bp::ssize_t i = 0; i < n; ++i)
                a[i] = bp::object(args[i]);
            switch (n) {
            case 0: keep(); break;
            case 1: keep(a[0]); break;
            case 2: keep(a[0], a[1]); break;
            case 3: keep(a[0], a[1], a[2]); break;
            case 4: keep(a[0], a[1], a[2], a[3]); break;
            case 5: keep(a[0], a[1], a[2], a[3], a[4]); break;
            default: break;
            }
        });
    });
}

} // namespace Orv
