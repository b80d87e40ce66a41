// The application's side of the item drag: what the drag (CItemDrag,
// gameplay) asks of the running game, answered from the current saved game,
// the layers and the input state.
#include "app/Application.h"

#include "Scenery/scene/BaseScene.h"
#include "Scenery/scene/PocketScene.h"
#include "Scenery/scene/SceneKinds.h"
#include "data/InventoryItem.h"
#include "gameplay/Inventory.h"
#include "gameplay/InventoryItemWidget.h"
#include "sound/SoundEvents.h"

namespace Orv {

// While this is non-null, IsInputBusy reports true, OnInput starts no second drag, and
// ChangeSceneByGuid accepts only pocket scenes.
IWidget* CApplication::GetDraggedItem() { return m_itemDrag.DraggedItem(); }

void CApplication::BeginDrag(IWidget* widget, float x, float y, const TDragDropInventoryInfoPtr& record) {
    m_itemDrag.BeginDrag(widget, x, y, record);
}

// The main inventory has its widgets synced first and its group items merged after that. The magic
// inventory is synced without a merge. Without a saved game nothing happens.
void CApplication::SyncInventories() {
    CSavedGame* game = GetSavedGame();
    if (!game)
        return;
    game->GetInventory().SyncItemWidgets();
    game->GetInventory().MergeGroupItems();
    game->GetMagicInventory().SyncItemWidgets();
}

// Null when there is no play scene or it is not a CBaseScene, so callers must test the result.
CBaseScene* CApplication::CurrentDropScene() {
    return AsBaseScene(PlayScene(*this, false));
}

namespace Internal {

IInventoryOwner* CAppItemDragHost::GetSavedGame() { return m_app.GetSavedGame(); }

CInventory* CAppItemDragHost::GetInventory() {
    // The pointer leads into the current saved game, so it is good only as long as that game is.
    CSavedGame* game = m_app.GetSavedGame();
    return game ? &game->GetInventory() : nullptr;
}

CInventory* CAppItemDragHost::FindInventoryForItem(const GuidT<GUID_INVENTORY_ITEM>& item) {
    CSavedGame* game = m_app.GetSavedGame();
    // The saved game answers with a reference, so null here means that no game is loaded, not that
    // the item was not found.
    return game ? &game->FindInventoryForItem(item) : nullptr;
}

bool CAppItemDragHost::IsItemUseExpected(const GuidT<GUID_INVENTORY_ITEM>& item, const GuidT<GUID_SCENE>& scene) {
    return m_app.IsItemUseExpected(item, scene);
}

void CAppItemDragHost::OnItemUsed(const GuidT<GUID_INVENTORY_ITEM>& item) {
    if (CSavedGame* game = m_app.GetSavedGame())
        game->GetQuestEngine().OnItemUsed(item);
}

void CAppItemDragHost::OnMultiUseItemUsed(const GuidT<GUID_INVENTORY_ITEM>& item, const GuidT<GUID_WIDGET>& target) {
    if (CSavedGame* game = m_app.GetSavedGame())
        game->GetQuestEngine().OnMultiUseItemUsed(item, target);
}

void CAppItemDragHost::SyncInventories() { m_app.SyncInventories(); }

// Dereferenced without a test: the game data must exist before the drag asks for it.
CGameData& CAppItemDragHost::GetGameData() { return *m_app.GetGameData(); }

IScene* CAppItemDragHost::GetScene(int layer) { return m_app.GetScene(layer); }

CBaseScene* CAppItemDragHost::GetDropScene() { return m_app.CurrentDropScene(); }

const float* CAppItemDragHost::GetMousePosition() { return m_app.GetMousePosition(); }

// Null is normal here, as ResetHoverRefs clears the reference on scene changes. The last clicked
// widget is not among those it clears.
IWidget* CAppItemDragHost::GetHoveredWidget() { return m_app.GetHoveredWidget().Resolve(); }

IWidget* CAppItemDragHost::GetLastClickedWidget() { return m_app.GetLastClickedWidget().Resolve(); }

void CAppItemDragHost::BeginDrag(IWidget* widget, float x, float y, const TDragDropInventoryInfoPtr& record) {
    // This leads back into CItemDrag::BeginDrag through the application, so that method must not
    // call the host's BeginDrag unconditionally, or the two would recurse.
    m_app.BeginDrag(widget, x, y, record);
}

bool CAppItemDragHost::IsDragDropActive() { return m_app.IsDragDropActive(); }

void CAppItemDragHost::SetExternalDragActive(bool on) { m_app.SetExternalDragActive(on); }

void CAppItemDragHost::PlaySoundEvent(const std::string& code) { SoundEvent(code); }

} // namespace Internal
} // namespace Orv
