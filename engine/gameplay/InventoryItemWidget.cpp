// The widget of a held item: shadow, clipping at the strip's frame, title
// tooltip, and the count of a group item.
#include "gameplay/InventoryItemWidget.h"

#include <algorithm>
#include <cmath>

#include "Scenery/animator/PathAnimator.h"
#include "Scenery/scene/BaseScene.h"
#include "Scenery/core/SceneHost.h"
#include "Scenery/widget/TextWidget.h"
#include "data/GameData.h"
#include "data/InventoryItem.h"
#include "gameplay/Inventory.h"
#include "gameplay/InventoryHost.h"
#include "gameplay/InventoryWidget.h"
#include "platform/IApplication.h"
#include "resources/IntlString.h"
#include "resources/Sprite.h"
#include "resources/TextPrinter.h"
#include "resources/TextureInfo.h"

namespace Orv {

CInventoryItemWidget::CInventoryItemWidget(IScene* scene, IWidget* parent, const std::string& subclass,
                                           CInventoryItem* item)
    : CWidget(scene, parent, subclass), m_item(item) {}

CInventoryItemWidget::~CInventoryItemWidget() = default;

void CInventoryItemWidget::SetSprite(const boost::shared_ptr<ISprite>& sprite) {
    m_sprite = sprite;
    InvalidateMatrix();
}

bool CInventoryItemWidget::IsDragged() { return GetInventoryHost().GetDraggedItem() == this; }

// The pointer stays empty when there is no application or no game data yet; the lookup goes to the
// item texture table and to no other.
boost::shared_ptr<CTextureInfo> CInventoryItemWidget::FindTexture(const GuidT<GUID_TEXTURE>& guid) {
    boost::shared_ptr<CTextureInfo> info;
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    if (data)
        data->m_itemTextures.Get(guid, info);
    return info;
}

// The quad is copied before the base call renews it, so the shadow trails by one update. The shift
// is added to finished screen vertices, so it stays 3 units right and down whatever the item's
// scale or angle.
const TMatrix3& CInventoryItemWidget::UpdateTransform() {
    m_shadowPolygon = m_screenPolygon;
    m_shadowPolygon.SetColor(irr::video::SColor(255, 0, 0, 0));
    for (auto& v : m_shadowPolygon.vertices) {
        v.Pos.X += 3.f;
        v.Pos.Y += 3.f;
    }
    return CWidget::UpdateTransform();
}

void CInventoryItemWidget::DrawUnderlay() {
    if (!m_shadowEnabled || !m_shadow || m_shadowPolygon.indices.empty())
        return;
    // The last argument is a triangle count, hence the division: 6 indices are passed as 2
    // triangles.
    m_shadow->DrawPrimitives(m_shadowPolygon.vertices.data(), uint32_t(m_shadowPolygon.vertices.size()),
                             m_shadowPolygon.indices.data(), uint32_t(m_shadowPolygon.indices.size() / 3));
}

// An image path "a/b" looks up the texture "a/b_sh". The flag can be on although no shadow texture
// was found, which is why DrawUnderlay tests the sprite pointer as well as the flag.
void CInventoryItemWidget::CreateShadow() {
    if (!m_sprite || m_sprite->GetName().GetString().empty()) {
        m_shadowEnabled = false;
        return;
    }
    m_shadowEnabled = true;
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    if (!data)
        return;
    if (TTextureInfoPtr info = data->m_itemTextures.FindByFile(m_sprite->GetName() + "_sh"))
        m_shadow = info->CreateStandalone();
}

bool CInventoryItemWidget::IsShown() {
    if (m_flying || IsDragged())
        return true;
    IWidget* strip = GetParent();
    IWidget* frame = strip ? strip->GetParent() : nullptr;
    if (!frame)
        return true;
    // The corner arithmetic below knows position, pivot and scale but no angle, so a turned item
    // needs its real bounding box.
    if (std::fabs(angle) > 0.0001f)
        return GetScreenBoundingBox().IsInside(frame->GetScreenBoundingBox());
    // The box goes through the strip's transform alone: a cell out of view
    // keeps its own transform out of date (a scroll invalidates every cell's)
    // and is not brought up to date only to be left out.
    const TVec2f topLeft(xy.X + pivot.X * (1.f - scale.X), xy.Y + pivot.Y * (1.f - scale.Y));
    // Scaling keeps the pivot point in place. With xy.X 90, pivot 25, size 50 and scale 0.5 the
    // left edge is 90 + 25 * 0.5 = 102.5 and the right edge 102.5 + 25 = 127.5, still centred on
    // 115.
    const TVec2f bottomRight(topLeft.X + size.X * scale.X, topLeft.Y + size.Y * scale.Y);
    const TVec2f a = strip->PointLocalToScreenV(topLeft);
    // The box starts as a single point and grows by the other three corners, so it also encloses
    // the cell when the strip's transform is more than a shift.
    TRect box(a.X, a.Y, 0.f, 0.f);
    box.AddPoint(strip->PointLocalToScreen(bottomRight.X, topLeft.Y));
    box.AddPoint(strip->PointLocalToScreen(topLeft.X, bottomRight.Y));
    box.AddPoint(strip->PointLocalToScreenV(bottomRight));
    return box.IsInside(frame->GetScreenBoundingBox());
}

void CInventoryItemWidget::Draw(uint64_t now) {
    IWidget* strip = GetParent();
    // IsShown answers true when there is no frame, so this test is what keeps a widget outside a
    // framed strip from being drawn.
    if (!strip || !strip->GetParent())
        return;
    if (IsShown())
        CWidget::Draw(now);
}

void CInventoryItemWidget::UpdateAnimators(uint64_t now) {
    if (IsShown())
        CWidget::UpdateAnimators(now);
}

void CInventoryItemWidget::PickWidget(IWidget*& out, bool ignoreVisibility) {
    if (IsShown())
        CWidget::PickWidget(out, ignoreVisibility);
}

bool CInventoryItemWidget::InScreenArea(float x, float y, bool ignoreVisibility) {
    if (!IsShown())
        return false;
    // Against where the cell is now, also right after a scroll.
    UpdateTransform();
    return CWidget::InScreenArea(x, y, ignoreVisibility);
}

// Chosen by the item's kind rather than by GetParent, so it names the strip the item belongs to
// even if the widget hangs elsewhere. Null without an item, an inventory or a strip.
IWidget* CInventoryItemWidget::GetOwnStrip() {
    CInventory* inv = m_item ? GetInventoryFor(*m_item) : nullptr;
    return inv ? inv->GetWidget() : nullptr;
}

bool CInventoryItemWidget::IsInView() {
    CInventory* inv = m_item ? GetInventoryFor(*m_item) : nullptr;
    CInventoryWidget* strip = dynamic_cast<CInventoryWidget*>(GetParent());
    IWidget* frame = strip ? strip->GetParent() : nullptr;
    if (!inv || !frame)
        return false;
    // The target cell is tested at full cell size, not the widget itself, so the answer does not
    // depend on where a flight or drag has taken the widget.
    const TVec2f p = strip->PointLocalToScreenV(inv->GetItemTargetPosition(*m_item));
    const float side = float(strip->GetCellSize());
    return TRect(p.X, p.Y, side, side).IsInside(frame->GetScreenBoundingBox());
}

// The centre of the target cell in strip coordinates: a cell at (90, 1) with side 50 gives (115,
// 26). Without an inventory or strip the result is (0, 0), which callers cannot tell from a
// position.
TVec2f CInventoryItemWidget::GetFlyTarget() {
    CInventory* inv = m_item ? GetInventoryFor(*m_item) : nullptr;
    CInventoryWidget* strip = dynamic_cast<CInventoryWidget*>(GetOwnStrip());
    if (!inv || !strip)
        return TVec2f(0.f, 0.f);
    const float half = strip->GetCellSize() * 0.5f;
    return inv->GetItemTargetPosition(*m_item) + TVec2f(half, half);
}

// Only the first path animator that has points counts; end is left untouched when the result is
// false.
bool CInventoryItemWidget::GetFlightEnd(TVec2f& end) {
    for (const TAnimatorPtr& a : m_animators) {
        CPathAnimator* path = dynamic_cast<CPathAnimator*>(a.get());
        if (path && !path->points.empty()) {
            end = path->points.back();
            return true;
        }
    }
    return false;
}

// The longer side decides, so the whole image fits the cell: 100 by 60 gives 0.5 in a cell of 50
// and 0.75 in one of 75. Smaller images are enlarged. The fallback sizes must match GetCellSize of
// the two strip classes.
float CInventoryItemWidget::GetFitScale() {
    CInventoryWidget* strip = dynamic_cast<CInventoryWidget*>(GetOwnStrip());
    const float cell = float(strip ? strip->GetCellSize() : (m_item && m_item->type == Generated::ItemType_magic ? 75 : 50));
    const float side = std::max(GetHeight(), GetWidth());
    return side > 0.f ? cell / side : 1.f;
}

// Acts on group parts alone. It jumps to the end of the strip and steps back one cell at a time
// until the item's cell is in view.
void CInventoryItemWidget::ScrollIntoView() {
    if (!m_item || !CInventory::IsGroupPart(m_item->uid))
        return;
    CInventoryWidget* strip = GetUiStrip(false);
    if (!strip || IsInView())
        return;
    // A scroll still running would go on changing x and undo the immediate moves below.
    strip->ClearAnimators();
    strip->ClearRenderAnimators();
    strip->ScrollToEnd(false);
    // Unanimated steps change x at once, so IsInView sees each one. ScrollLeft stops at index 0,
    // after which x no longer changes; that comparison ends the loop for a cell that never fits
    // the frame.
    while (!IsInView()) {
        const float x = strip->GetX();
        strip->ScrollLeft(false);
        if (strip->GetX() == x)
            break;
    }
}

void CInventoryItemWidget::OnMouseEnter() {
    if (IsAnimated())
        return;
    CBaseScene* ui = GetUiScene();
    IUiSceneServices* services = GetUiSceneServices();
    if (!ui || !services)
        return;
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    const TIntlText* title = nullptr;
    if (data && m_item) {
        // The title is filed under the item's own guid. The two guid types differ, so the value is
        // carried over field by field.
        GuidT<GUID_STRING> uid;
        uid.a = m_item->uid.a;
        uid.b = m_item->uid.b;
        uid.c = m_item->uid.c;
        uid.d = m_item->uid.d;
        title = data->m_strings.GetText(uid, "TITLE");
    }
    // The host hears of the hover only when no item is dragged; the tooltip is handled in either
    // case.
    if (!GetInventoryHost().GetDraggedItem())
        GetInventoryHost().OnItemWidgetEnter(this);
    if (title)
        services->ShowTooltip("tooltip", true, true, title->text);
    else
        services->ClearTooltip("tooltip");

    // Placed through the item's own strip: a magic item sits in the magic one.
    std::list<CWidget*> found;
    ui->FindWidgetsById("tooltip", found);
    IWidget* strip = GetOwnStrip();
    if (!found.empty() && strip) {
        CWidget* tip = found.front();
        const TVec2f centre =
            strip->PointLocalToScreenV(GetPosition() + TVec2f(GetWidth() * GetScaleX(), GetHeight() * GetScaleY()) * 0.5f);
        // Centres the tooltip over the item: with the centre at 300 and a tooltip 200 wide at
        // scale 1, it starts at 200.
        tip->SetX(centre.X - tip->GetWidth() * tip->GetScaleX() * 0.5f);
        // Half the scaled item height leads from the centre to the top edge, and 51 more lifts the
        // tooltip above it: centre 400 and height 50 at scale 1 give 400 - 25 - 51 = 324.
        tip->SetY((centre.Y - GetHeight() * GetScaleY() * 0.5f) - 51.f);
        if (CTextWidget* text = dynamic_cast<CTextWidget*>(tip))
            text->SetTextAlign(LEFT);
    }
    CWidget::OnMouseEnter();
}

// As in OnMouseEnter, an event during an animation is dropped before it reaches the base class, so
// the render animators cleared below are left alone until then.
void CInventoryItemWidget::OnMouseLeave() {
    if (IsAnimated())
        return;
    IUiSceneServices* services = GetUiSceneServices();
    if (!services)
        return;
    services->HideTooltip("tooltip", 0);
    ClearRenderAnimators();
    CWidget::OnMouseLeave();
}

// ---------------------------------------------------------------------------
// CNumericInvItemWidget

CNumericInvItemWidget::CNumericInvItemWidget(IScene* scene, IWidget* parent, const std::string& subclass,
                                             CInventoryItem* item)
    : CInventoryItemWidget(scene, parent, subclass, item), m_printer(new COneLineTextPrinter("arial16_en")) {
    m_printer->smooth = true;
}

CNumericInvItemWidget::~CNumericInvItemWidget() = default;

void CNumericInvItemWidget::SetCountText(const std::string& text) { m_printer->SetText(text); }

// Goes through the virtual SetCountText, so an override of that method receives these counts too;
// 2 and 5 become "2/5".
void CNumericInvItemWidget::SetCount(int found, int total) {
    SetCountText(std::to_string(found) + "/" + std::to_string(total));
}

std::string CNumericInvItemWidget::GetCountText() const { return m_printer->GetText(); }

void CNumericInvItemWidget::DrawOverlay() {
    CInventoryItemWidget::DrawOverlay();
    if (m_flying || IsDragged())
        return;
    const TVec2f p = PointLocalToScreen(10.f, -3.f);
    const uint32_t grey = 0xFFC8C8C8u;
    // Two grey copies, one to the right and one to the right and below, give the digits a soft
    // edge. The white text must come last to lie on top of them.
    m_printer->Print(p.X + 1.f, p.Y, grey);
    m_printer->Print(p.X + 1.f, p.Y + 1.f, grey);
    m_printer->Print(p.X, p.Y, 0xFFFFFFFFu);
}

} // namespace Orv
