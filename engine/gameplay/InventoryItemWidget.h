#pragma once
// Orv::CInventoryItemWidget: the widget of one held item, a child of its
// inventory strip. It draws the item image over a black drop shadow
// moved by (3, 3), and shows the item's title in the interface tooltip
// "tooltip" while the pointer rests on it. While its cell is scrolled out
// of the strip's frame (and it neither flies nor is dragged) it is left
// out of the frame altogether: not drawn, its animators not run, not found
// under the pointer; a strip of many cells pays one box test a frame for
// each cell it does not show.
// Orv::CNumericInvItemWidget adds the found/total count of a group item.
//
//   auto* w = new CInventoryItemWidget(uiScene, nullptr, "", item);
//   w->SetShadowSprite(slot.GetShadowSprite());
//   strip->AddChild(w);
#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "Scenery/core/IInventoryViews.h"
#include "Scenery/widget/Polygon.h"
#include "Scenery/widget/Widget.h"

namespace Orv {

class CInventoryItem;
class CInventoryWidget;
class COneLineTextPrinter;
class ISprite;

class CInventoryItemWidget : public CWidget, public IInventoryItemView {
public:
    CInventoryItemWidget(IScene* scene, IWidget* parent, const std::string& subclass, CInventoryItem* item);
    ~CInventoryItemWidget() override;

    void Draw(uint64_t now) override;
    // Only while shown (see IsShown).
    void UpdateAnimators(uint64_t now) override;
    void PickWidget(IWidget*& out, bool ignoreVisibility) override;
    bool InScreenArea(float x, float y, bool ignoreVisibility) override;
    // The shadow polygon follows the quad of the previous update.
    const TMatrix3& UpdateTransform() override;
    // The shadow comes back, and a widget that has landed in its cell is
    // no longer flying: it can be picked up and merged again.
    void OnAnimationsFinished() override {
        m_shadowEnabled = true;
        m_flying = false;
    }
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void DrawUnderlay() override;
    // Item textures only.
    boost::shared_ptr<CTextureInfo> FindTexture(const GuidT<GUID_TEXTURE>& guid) override;

    // Makes the shadow sprite from the image's path followed by "_sh".
    virtual void CreateShadow();
    // The item's target cell lies inside the strip's frame.
    virtual bool IsInView();
    // Flying, dragged, or resting wholly inside the frame of its strip (the
    // strip's parent); also without a frame to be outside of.
    bool IsShown();

    // --- IInventoryItemView ---
    void SetFlying(bool on) override { m_flying = on; }
    bool IsFlying() override { return m_flying; }
    float GetFitScale() override;
    void ScrollIntoView() override;
    IWidget* GetOwnStrip() override;
    TVec2f GetFlyTarget() override;

    CInventoryItem* GetItem() const { return m_item; }
    void SetSprite(const boost::shared_ptr<ISprite>& sprite);
    void SetShadowSprite(const boost::shared_ptr<ISprite>& sprite) { m_shadow = sprite; }
    boost::shared_ptr<ISprite> GetShadowSprite() const { return m_shadow; }
    void SetShadowEnabled(bool on) { m_shadowEnabled = on; }
    bool IsShadowEnabled() const { return m_shadowEnabled; }
    const CPolygon& GetShadowPolygon() const { return m_shadowPolygon; }
    // The application is dragging this widget.
    bool IsDragged();
    // The last point of the fly path the widget is on; false when it is on none.
    bool GetFlightEnd(TVec2f& end);

protected:
    boost::shared_ptr<ISprite> m_shadow;
    bool m_shadowEnabled = true;
    bool m_flying = false;
    CPolygon m_shadowPolygon;
    CInventoryItem* m_item = nullptr;
};

class CNumericInvItemWidget : public CInventoryItemWidget {
public:
    CNumericInvItemWidget(IScene* scene, IWidget* parent, const std::string& subclass, CInventoryItem* item);
    ~CNumericInvItemWidget() override;

    // The count, unless the widget flies or is dragged.
    void DrawOverlay() override;
    virtual void SetCountText(const std::string& text);
    // "found/total".
    virtual void SetCount(int found, int total);
    std::string GetCountText() const;

private:
    std::unique_ptr<COneLineTextPrinter> m_printer;
};

} // namespace Orv
