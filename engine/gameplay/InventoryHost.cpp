/*
 * Holds the installed host pointer and falls back to a built-in default whose inventories are
 * null, so callers can use the host without checking it.
 */
#include "gameplay/InventoryHost.h"

#include "data/InventoryItem.h"

namespace Orv {

namespace {

IInventoryHost g_defaultHost;
IInventoryHost* g_host = nullptr;

} // namespace

IInventoryHost& GetInventoryHost() { return g_host ? *g_host : g_defaultHost; }

void SetInventoryHost(IInventoryHost* host) { g_host = host; }

CInventory* GetInventoryFor(const CInventoryItem& item) {
    IInventoryHost& host = GetInventoryHost();
    return item.type == Generated::ItemType_magic ? host.GetMagicInventory() : host.GetInventory();
}

} // namespace Orv
