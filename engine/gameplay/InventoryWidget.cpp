// The inventory strips: cells, scrolling and where the next item goes.
#include "gameplay/InventoryWidget.h"

#include <cmath>

#include "Scenery/animator/EnvelopeAnimator.h"
#include "Scenery/scene/GameScene.h"
#include "Scenery/core/SceneHost.h"
#include "data/GameData.h"
#include "gameplay/Inventory.h"
#include "gameplay/InventoryHost.h"
#include "gameplay/InventoryItemWidget.h"
#include "platform/IApplication.h"
#include "platform/Log.h"

namespace Orv {

namespace {

// The counts that decide scrolling come from the normal inventory.
int NormalVisibleItemCount() {
    CInventory* inv = GetInventoryHost().GetInventory();
    return inv ? inv->GetVisibleItemCount() : 0;
}

} // namespace

CInventoryWidget::CInventoryWidget(IScene* scene, IWidget* parent, const std::string& subclass)
    : CWidget(scene, parent, subclass) {}

CInventoryWidget::~CInventoryWidget() = default;

void CInventoryWidget::Draw(uint64_t now) {
    // Without a game scene the cast gives null and the strip is not drawn. Only drawing is
    // withheld here: UpdateAnimators makes no such test.
    CBaseGameScene* game = dynamic_cast<CBaseGameScene*>(g_Application ? g_Application->GetScene(SCENE) : nullptr);
    if (!game)
        return;
    switch (game->scenetype) {
    case Generated::SceneType_none:
    case Generated::SceneType_mg:
    case Generated::SceneType_pocket:
        CWidget::Draw(now);
        break;
    default:
        break;
    }
}

void CInventoryWidget::UpdateAnimators(uint64_t now) {
    // The base update comes first because a running scroll moves the strip, and a dragged child
    // would move with it; placing the item afterwards keeps it at the pointer even when the mouse
    // is still.
    CWidget::UpdateAnimators(now);
    IWidget* dragged = GetInventoryHost().GetDraggedItem();
    if (!dragged)
        return;
    if (IUiSceneServices* ui = GetUiSceneServices())
        ui->MoveDraggedItem(dragged);
}

// Only whole cells count: a width of 500 holds 5 cells at pitch 89 and 4 at the magic strip's
// pitch of 114.
int CInventoryWidget::GetVisibleCellCount() { return int(GetWidth() / float(GetPitch())); }

bool CInventoryWidget::IsScrollNeeded() { return GetVisibleCellCount() < NormalVisibleItemCount(); }

// An immediate move does not stop a scroll already running, so a caller that needs the new x to
// last clears the animators first, as ScrollIntoView does.
void CInventoryWidget::ScrollTo(float x, bool animate) {
    if (!animate) {
        SetX(x);
        return;
    }
    // From wherever the strip stands when the scroll starts.
    boost::shared_ptr<CEnvelopeAnimator> e =
        MakeEnvelope(Generated::AnimatorField_x, Generated::EnvelopeType_linear, GetX(), x, 0, 500);
    e->auto_p_s = true;
    AddAnimator(e);
}

// The index is 0 at the start of the strip and negative further along: from -3 it goes to -2,
// offset -178 at pitch 89. The result is true even at the start, so a caller sees the limit only
// by comparing x.
bool CInventoryWidget::ScrollLeft(bool animate) {
    m_scrollIndex = std::min(m_scrollIndex + 1, 0);
    m_scrollOffset = float(m_scrollIndex * GetPitch());
    ScrollTo(m_scrollOffset, animate);
    return true;
}

bool CInventoryWidget::ScrollRight(bool animate) {
    // With 5 visible cells and 8 items the index goes no lower than -3, which brings the last item
    // into the fifth cell.
    const int lowest = GetVisibleCellCount() - NormalVisibleItemCount();
    m_scrollIndex = std::max(m_scrollIndex - 1, lowest);
    m_scrollOffset = float(m_scrollIndex * GetPitch());
    ScrollTo(m_scrollOffset, animate);
    return true;
}

void CInventoryWidget::ScrollToEnd(bool animate) {
    const int n = NormalVisibleItemCount();
    const float v = GetWidth() / float(GetPitch());
    // Fewer items than fit leave index, offset and position as they are. Otherwise a width of 500
    // at pitch 89 gives v = 5.6, and 8 items lead to index 5 - 8 = -3 and offset -267.
    if (float(n) < v)
        return;
    m_scrollIndex = int(std::trunc(v)) - n;
    m_scrollOffset = float(m_scrollIndex * GetPitch());
    GetAppLog() << "Scroll inventory to " << m_scrollOffset;
    ScrollTo(m_scrollOffset, animate);
}

CInventoryItemWidget* CInventoryWidget::FindPairedItem(const GuidT<GUID_INVENTORY_ITEM>& uid) {
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    CInventory* inv = GetInventoryHost().GetInventory();
    CItemTreeStorage::TNode* node = data ? data->m_items.Find(uid) : nullptr;
    // A parent node without an item is refused, so top-level items that merely share such a node
    // do not count as a pair.
    if (!node || !inv || !node->GetParent() || !node->GetParent()->GetValue())
        return nullptr;
    for (const auto& slot : inv->GetSlots()) {
        if (slot->GetUid() == uid)
            continue;
        CItemTreeStorage::TNode* other = data->m_items.Find(slot->GetUid());
        if (other && other->GetParent() == node->GetParent())
            return inv->FindItemWidget(slot->GetUid());
    }
    return nullptr;
}

// Counts the shown items and returns the position one cell after them: 3 counted items at pitch 89
// give x = 268. Without an inventory the result is the first cell, (1, 1).
TVec2f CInventoryWidget::GetContentSize(const CInventoryItem& item) {
    CInventory* inv = GetInventoryFor(item);
    int count = 0;
    if (inv) {
        for (const auto& slot : inv->GetSlots()) {
            const GuidT<GUID_INVENTORY_ITEM>& uid = slot->GetUid();
            if (!inv->FindItemWidget(uid))
                continue;
            if (!CInventory::IsGroupPart(uid)) {
                ++count;
                continue;
            }
            CGameData* data = g_Application->GetGameData();
            CItemTreeStorage::TNode* node = data->m_items.Find(uid);
            CInventoryItem* group = node && node->GetParent() ? node->GetParent()->GetValue() : nullptr;
            // A group part takes a cell of its own only while the whole group is not held, and the
            // item being placed is not counted as standing before itself.
            if (group && !inv->HasItem(group->uid) && uid != item.uid)
                ++count;
        }
    }
    return TVec2f(float(count * GetPitch()) + 1.f, 1.f);
}

} // namespace Orv
