// The inventory rows of the modules: items, the inventories' script
// operations and the item drag of "orv", the strip class of "scenery".
#include <boost/python.hpp>

#include "Scenery/widget/Widget.h"
#include "app/Application.h"
#include "data/GameData.h"
#include "data/InventoryItem.h"
#include "gameplay/Inventory.h"
#include "gameplay/InventoryWidget.h"
#include "platform/Log.h"
#include "bindings/Registration.h"
#include "bindings/SceneryTables.h"
#include "bindings/ScriptApplication.h"

namespace bp = boost::python;

namespace Orv {
namespace Scripting {

namespace {

// Null without an application; the item functions below test the result and then do nothing, so a
// script may call them when no game is loaded.
CSavedGame* SavedGame() { return g_Application ? g_Application->GetSavedGame() : nullptr; }

void FinalizeItemUse(const bp::object& target) {
    // The argument is checked first, with or without a game to hand it to.
    CWidget* widget = nullptr;
    // None leaves the widget null, which is handed on as a use on no widget.
    if (!target.is_none()) {
        bp::extract<CWidget*> w(target);
        if (!w.check()) {
            // Boost.Python needs the Python error set before the throw; the script then sees an
            // ordinary TypeError.
            PyErr_SetString(PyExc_TypeError, "FinalizeItemUse: a CWidget or None expected");
            bp::throw_error_already_set();
        }
        widget = w();
    }
    OnApplication("FinalizeItemUse", [&](CApplication& app) { app.GetItemDrag().FinalizeItemUse(widget); });
}

void DragWStopRender(uint64_t time) {
    OnApplication("DragWStopRender", [&](CApplication& app) { app.GetItemDrag().DragWStopRender(time); });
}

// The uid is looked up in the item tree of the game data, while the item goes into an inventory of
// the saved game, so both must exist. A uid the tree does not hold is ignored without a log line.
void AddItem(const std::string& uidText) {
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    CSavedGame* game = SavedGame();
    if (!data || !game)
        return;
    const GuidT<GUID_INVENTORY_ITEM> uid = StringToGuid<GUID_INVENTORY_ITEM>(uidText);
    CItemTreeStorage::TNode* node = data->m_items.Find(uid);
    if (!node)
        return;
    // A node can be in the tree without an item. This must be caught before the value is
    // dereferenced to choose the inventory below.
    if (!node->GetValue()) {
        // Only the first four characters of the uid are logged; substr from 0 also accepts a
        // shorter or empty text.
        GetAppLog().BeginError() << "Script: FAILED to add item=" << uidText.substr(0, 4);
        GetAppLog();
        return;
    }
    GetAppLog() << "Script: Inventory add item=" << uidText.substr(0, 4);
    // The item itself decides which of the game's inventories receives it, so scripts need not
    // name one.
    game->GetInventoryFor(*node->GetValue()).AddItem(uid, true, true);
}

// Unlike AddItem this does not consult the item tree: the saved game finds the inventory from the
// uid alone.
void RemoveItem(const std::string& uidText) {
    if (CSavedGame* game = SavedGame()) {
        const GuidT<GUID_INVENTORY_ITEM> uid = StringToGuid<GUID_INVENTORY_ITEM>(uidText);
        game->FindInventoryForItem(uid).RemoveItem(uid);
    }
}

// Works on the inventory GetInventory returns, not on one chosen by item as in AddItem;
// MergeGroupItems does the same.
void SyncItemWidgets() {
    if (CSavedGame* game = SavedGame())
        game->GetInventory().SyncItemWidgets();
}

void MergeGroupItems() {
    if (CSavedGame* game = SavedGame())
        game->GetInventory().MergeGroupItems();
}

void CancelDrag() {
    OnApplication("CancelDrag", [](CApplication& app) { app.CancelDrag(true); });
}

// A plain query that answers false without an application.
bool IsDragDropActive() { return g_Application && g_Application->IsDragDropActive(); }

} // namespace

// The registration is split into several functions because the rows belong to different modules.
// Boost.Python adds each row to the current scope, so a function must be called while its own
// module is the scope.
void RegisterItemUse() {
    bp::def("FinalizeItemUse", &FinalizeItemUse, bp::arg("widget"),
            "Ends the use of the dragged inventory item on the widget (or None).");
    bp::def("DragWStopRender", &DragWStopRender, bp::arg("time"),
            "Hides the dragged item and lets it reappear at the given time.");
}

void RegisterInventory() {
    // CInventoryItem is registered as copyable, so Boost.Python can return items to scripts by
    // value; the init row lets a script create an empty one.
    bp::class_<CInventoryItem>("CInventoryItem", "An item of the item tree.",
                               bp::init<>(bp::arg("self"), "An item of no tree (empty name and identifiers)."))
        .def("GetName", &CInventoryItem::GetName, bp::arg("self"), "The item's name.")
        .def("GetUid", &CInventoryItem::GetUid, bp::arg("self"), "The item's identifier as GUID text.")
        .def("GetTextureUid", &CInventoryItem::GetTextureUid, bp::arg("self"),
             "The item's texture identifier as GUID text.");
    bp::def("AddItem", &AddItem, bp::arg("uid"), "Adds the item to its inventory (found, with sound).");
    bp::def("RemoveItem", &RemoveItem, bp::arg("uid"), "Removes the item from its inventory.");
    bp::def("SyncItemWidgets", &SyncItemWidgets, "Rebuilds the item widgets of the inventory.");
    bp::def("MergeGroupItems", &MergeGroupItems, "Merges found group parts into their group items.");
}

void RegisterItemDrag() {
    bp::def("CancelDrag", &CancelDrag, "Cancels the current drag.");
    bp::def("IsDragDropActive", &IsDragDropActive, "Whether a drag is in progress.");
}

// CWidget must already be registered when this runs: Boost.Python looks up the Python class of
// each listed base while creating the new class and fails if it is not there.
void RegisterInventoryWidget() {
    // The strip is noncopyable, so no by-value conversion is generated. no_init drops the default
    // constructor and the "__init__" row puts the MakeScriptWidget factory in its place.
    bp::class_<CInventoryWidget, bp::bases<CWidget>, boost::noncopyable>("CInventoryWidget",
                                                                          "The inventory strip.", bp::no_init)
        .def("__init__", bp::make_constructor(&MakeScriptWidget<CInventoryWidget>),
             "An inventory strip of no scene, owned by the script.")
        .def("ScrollLeft", &CInventoryWidget::ScrollLeft, (bp::arg("self"), bp::arg("animate")),
             "Moves the strip one cell towards the start; always true.")
        .def("ScrollRight", &CInventoryWidget::ScrollRight, (bp::arg("self"), bp::arg("animate")),
             "Moves the strip one cell towards the end; always true.");
}

} // namespace Scripting
} // namespace Orv
