// Input of a base scene: the script first, then drops and widget clicks.
#include <algorithm>

#include <boost/python.hpp>

#include "Scenery/scene/BaseScene.h"
#include "Scenery/core/SceneHost.h"
#include "Scenery/scene/SceneWidgetOps.h"
#include "Scenery/widget/Widget.h"
#include "data/GameData.h"
#include "resources/IntlString.h"
#include "scripting/ScriptEngine.h"

namespace bp = boost::python;

namespace Orv {

bool CBaseScene::OnInputEvent(const TInputEvent& event) {
    const irr::core::vector2df position(event.x, event.y);
    switch (event.type) {
    case LMOUSE_DOWN:
        return LMouseDown(position);
    case LMOUSE_UP:
        if (!m_inputFilter.empty())
            return false;
        return CallEventBoolPositionTaken(SE_LMOUSE_UP, position, "BaseScene.LMouseUp");
    case RMOUSE_DOWN:
        return RMouseDown(position);
    case RMOUSE_UP:
        if (!m_inputFilter.empty())
            return false;
        return CallEventBoolPositionTaken(SE_RMOUSE_UP, position, "BaseScene.RMouseUp");
    case MOUSE_MOVE:
        return OnSceneMouseMove(position);
    case KEY_DOWN:
        if (m_events[SE_KEY_DOWN].IsBound()) {
            // A key that changed the player is taken.
            if (!CallScript("BaseScene.KeyDown", [&](const TScriptCallPass& pass) {
                    m_events[SE_KEY_DOWN].Call2(pass, m_scriptInstance, bp::object(static_cast<int>(event.keyCode)),
                                                bp::object(static_cast<int>(event.character)));
                }))
                return true;
        }
        return false;
    default:
        return false;
    }
}

bool CBaseScene::CallEventBoolPositionTaken(int holder, const irr::core::vector2df& position, const char* context) {
    bool taken = false;
    if (!CallEventBoolPosition(holder, position, context, taken))
        return true;
    return taken;
}

bool CBaseScene::LMouseDown(const irr::core::vector2df& position) {
    GetSceneAppHost().SetLastClickPosition(position.X, position.Y);
    // The press's script that changed the player took the press: the drop
    // and the widgets' clicks below are the old game's.
    if (CallEventBoolPositionTaken(SE_LMOUSE_DOWN, position, "BaseScene.LMouseDown"))
        return true;
    if (GetDraggedWidget())
        return Drop(position);
    // A click script may remove widgets the click is still to be offered
    // to: they stay allocated until the walk is over, and are passed over.
    CWidget::TWalkGuard walk;
    for (CWidget* widget : SceneWidgets::TopLevelTopmostFirst(m_widgets.get()))
        if (TryClickWidget(widget) || IsDetached())
            return true;
    return false;
}

bool CBaseScene::IsAllowedByInputFilter(const std::string& id) const {
    return m_inputFilter.empty() || std::find(m_inputFilter.begin(), m_inputFilter.end(), id) != m_inputFilter.end();
}

bool CBaseScene::TryClickWidget(CWidget* widget) {
    CWidget::TWalkGuard walk;
    if (!widget || !SceneWidgets::IsInTree(m_widgets.get(), widget) || !widget->GetVisible())
        return false;
    for (CWidget* child : SceneWidgets::ChildrenTopmostFirst(widget))
        if (TryClickWidget(child) || IsDetached())
            return true;
    if (!IsAllowedByInputFilter(widget->id) || !widget->GetClickable())
        return false;
    const float* mouse = m_application ? m_application->GetMousePosition() : nullptr;
    if (!mouse || !widget->InScreenArea(mouse[0], mouse[1], false))
        return false;
    return OnWidgetClick(widget);
}

bool CBaseScene::OnWidgetClick(CWidget* widget) { return ClickWidget(widget, true); }

bool CBaseScene::ClickWidget(CWidget* widget, bool runClickBody) {
    // The click script may remove this widget: it stays allocated until the
    // click is over. A removed widget is not dragged; the quests still hear
    // of the click.
    CWidget::TWalkGuard walk;
    ISceneHost& host = GetSceneHost();
    host.SetLastClickedWidget(widget);
    const bool clickResult = runClickBody && widget->OnMouseClick();
    // The click body changed the player: neither a drag nor the quests'
    // count of the click belong to the new game.
    if (IsDetached())
        return clickResult;
    if (SceneWidgets::IsInTree(m_widgets.get(), widget) && StartDrag(widget))
        return true;
    const bool questResult = host.OnObjectClicked(uid, widget->uid);
    IApplication* app = m_application ? m_application : g_Application;
    if (questResult && !(app && app->GetScene(CHARACTER_DIALOG))) {
        widget->SetClickable(false);
        return true;
    }
    return clickResult;
}

bool CBaseScene::RMouseDown(const irr::core::vector2df& position) {
    GetSceneAppHost().SetLastClickPosition(position.X, position.Y);
    if (CallEventBoolPositionTaken(SE_RMOUSE_DOWN, position, "BaseScene.RMouseDown"))
        return true;
    return CancelActiveDrag();
}

bool CBaseScene::OnSceneMouseMove(const irr::core::vector2df& position) {
    if (CWidget* dragged = GetDraggedWidget())
        dragged->SetPosition(position - m_grip);
    // A move that changed the player is taken.
    if (m_inputFilter.empty() && !CallEventPosition(SE_MOUSE_MOVE, position, "BaseScene.OnSceneMouseMove"))
        return true;
    return false;
}

bool CBaseScene::TryShowTooltip(CWidget* widget) {
    IUiSceneServices* ui = GetUiServices();
    CGameData* data = m_application ? m_application->GetGameData() : nullptr;
    if (!ui || !widget || !data)
        return false;
    const GuidT<GUID_WIDGET> w = widget->uid;
    const TIntlText* text = data->m_strings.GetText(GuidT<GUID_STRING>(w.a, w.b, w.c, w.d), "TOOLTIP");
    if (!text || text->text.empty() || !widget->GetClickable())
        return false;
    ui->ShowTooltip("upper_tooltip", false, true, text->text);
    ui->HideTooltip("upper_tooltip", 6000);
    return true;
}

void CBaseScene::TryShowTooltipForWidget(const std::string& id) {
    std::list<CWidget*> found;
    FindWidgetsById(id, found);
    if (!found.empty())
        TryShowTooltip(found.front());
}

} // namespace Orv
