// Input: the layers' share of an input event, top down, and the states
// that block input.
#include "app/Application.h"

#include "Scenery/scene/BaseScene.h"
#include "Scenery/scene/SceneKinds.h"
#include "sound/SoundEvents.h"

namespace Orv {

bool CApplication::IsInputBusy() {
    if (m_itemDrag.DraggedItem())
        return true;
    for (int layer = LAYER_COUNT - 1; layer >= 0; --layer) {
        CBaseScene* s = AsBaseScene(GetScene(layer));
        if (s && s->GetDraggedWidget())
            return true;
    }
    return false;
}

void CApplication::CallClickEffects(bool processed) {
    for (int layer = LAYER_COUNT - 1; layer >= 0; --layer) {
        if (layer == COMMON_ANIM)
            continue;
        CBaseScene* s = AsBaseScene(GetScene(layer));
        if (!s)
            continue;
        if (processed)
            s->CallClickProcessedEffect();
        else
            s->CallClickNotProcessedEffect();
    }
}

void CApplication::OnInput(const TInputEvent& event) {
    if (GetTime() < m_inputBlockTime || !IsUpdateAllowed() || IsFadeRunning())
        return;
    // A press made for another screen goes to no scene: a card or box that
    // came up is closed only by a press made while it shows. Its release
    // goes with it.
    // (A left release not taken still brings the busy state up to date.)
    const bool taken = m_screenInput.Takes(event);
    if (!taken && event.type != LMOUSE_UP)
        return;
    if (event.type == KEY_DOWN)
        OnKeyDown(event);
    if (event.type == MOUSE_MOVE) {
        m_mouse[0] = event.x;
        m_mouse[1] = event.y;
    }
    if (event.type == LMOUSE_UP)
        m_busy = IsInputBusy();
    if (!taken)
        return;

    const bool press = event.type == LMOUSE_DOWN;
    bool handled = false;
    bool stop = false;
    for (int layer = LAYER_COUNT - 1; layer >= 0 && !stop; --layer) {
        if (layer == COMMON_ANIM)
            continue;
        // Held for the call: the scene may ask for its own replacement.
        boost::shared_ptr<IScene> scene;
        // A scene of a replaced game (a click earlier in this pump changed
        // the player) takes nothing more, nor does the item drag over it.
        if (!m_layers.Get(layer, scene) || !scene || scene->IsDetached())
            continue;
        const bool play = IsPlayLayer(layer);
        if (press && !m_itemDrag.DraggedItem() && play && TryBeginItemDrag(scene.get())) {
            stop = true;
            break;
        }
        try {
            handled = scene->OnInputEvent(event);
        } catch (const XAbstractMethodCall&) {
            handled = false;  // a scene without input handling of its own
        }
        // Its event's script changed the player: the event is taken, and no
        // item drop, drag cancel, misclick or click effect of the old game
        // follows it.
        if (scene->IsDetached())
            break;
        if (m_itemDrag.DraggedItem() && play) {
            if (press) {
                if (!m_itemDrag.ClickKeepsItemDragged() && DropDraggedItem(scene.get(), true)) {
                    stop = true;
                    break;
                }
            } else if (event.type == RMOUSE_DOWN) {
                CancelDrag(true);
            }
        } else if (press && !handled && play) {
            SoundEvent("mouse_misclick");
            CallClickEffects(false);
        }
        if (handled) {
            // A right press during an item drag goes on down to the first
            // play layer, which cancels the drag, whoever took it above;
            // not past a pop-up, which keeps everything below from input.
            if (event.type == RMOUSE_DOWN && m_itemDrag.DraggedItem() && !play && layer != POPUPS) {
                handled = false;
                continue;
            }
            if (!press)
                return;
            CallClickEffects(true);
            break;
        }
        // Popups, dialogs and close-ups are modal. (Hover: UpdateHover;
        // rollover: LayerBlocksRollover in WidgetDraw.cpp.)
        if (layer == POPUPS || layer == DIALOG || layer == POCKET || layer == SUBPOCKET)
            break;
    }
    if (press)
        m_busy = IsInputBusy();
}

bool CApplication::IsItemUseExpected(const GuidT<GUID_INVENTORY_ITEM>& item,
                                     const GuidT<GUID_SCENE>& scene) {
    CSavedGame* game = GetSavedGame();
    if (!game)
        return false;
    const std::string text = GuidToString(item);
    for (const auto& uid : game->GetQuestEngine().GetActive()) {
        const Quest::CQuest* q = Quest::FindQuest(uid);
        if (q && q->scene == scene && q->obj == Quest::OBJ_USEITEM && q->objparam == text)
            return true;
    }
    return false;
}

bool CApplication::IsGameSceneFree() {
    if (GetScene(POPUPS) || GetScene(DIALOG))
        return false;
    IScene* s = GetScene(SCENE);
    if (!s)
        return true;
    switch (s->scenetype) {
    case Generated::SceneType_none:
    case Generated::SceneType_comics:
    case Generated::SceneType_mg:
    case Generated::SceneType_ho:
    case Generated::SceneType_pair_ho:
    case Generated::SceneType_cardinal_ho:
        return true;
    default:
        return false;
    }
}

} // namespace Orv
