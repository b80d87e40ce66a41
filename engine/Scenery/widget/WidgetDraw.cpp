// Drawing, images and hover of the base widget.
#include <cmath>

#include "Scenery/core/IWidgetAnimator.h"
#include "Scenery/core/IScene.h"
#include "Scenery/widget/WidgetRef.h"
#include "Scenery/widget/Widget.h"
#include "Scenery/core/WidgetHost.h"
#include "Scenery/core/SceneHost.h"
#include "data/GameData.h"
#include "resources/Sprite.h"
#include "resources/TextureInfo.h"

namespace Orv {

namespace {


// A scene on that layer other than the widget's own keeps rollover off: a
// box or dialog up there holds the pointer, whatever kind of box it is.
// (Hover: CApplication::UpdateHover; clicks: CApplication::OnInput.)
bool LayerBlocksRollover(int layer, IScene* own) {
    if (!g_Application)
        return false;
    IScene* s = g_Application->GetScene(layer);
    return s && s != own && dynamic_cast<IWidgetHost*>(s);
}

} // namespace

boost::shared_ptr<CTextureInfo> CWidget::FindTexture(const GuidT<GUID_TEXTURE>& guid) {
    boost::shared_ptr<CTextureInfo> info;
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    if (!data)
        return info;
    if (data->m_sceneTextures.Get(guid, info))
        return info;
    data->m_itemTextures.Get(guid, info);
    return info;
}

void CWidget::SetImage(const GuidT<GUID_TEXTURE>& guid) {
    img = guid;
    if (guid.IsNull()) {
        m_sprite.reset();
        return;
    }
    boost::shared_ptr<CTextureInfo> info = FindTexture(guid);
    if (!info)
        return;
    m_imageTexture = info;
    // A widget that shows now (it and every widget above it visible: one
    // being read from a scene's file, a script's change) shows the picture
    // in the next frame: it is made here, without reading its header first;
    // a hidden widget's waits for its first draw.
    bool shown = !ReadUnderHiddenWidget();
    for (IWidget* w = this; w && shown; w = w->GetParent())
        shown = w->GetVisible();
    m_sprite = info->CreateStandalone(shown);
    if (m_sprite && info->format == Generated::Format_jpg24)
        m_sprite->SetBlending(BLEND_OPAQUE);
    InvalidateMatrix();
}

void CWidget::SetRollImage(const GuidT<GUID_TEXTURE>& guid) {
    rollimg = guid;
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    boost::shared_ptr<CTextureInfo> info;
    if (!data || !data->m_sceneTextures.Get(guid, info) || !info)
        return;
    m_rolloverTexture = info;
    m_rolloverSprite = info->CreateStandalone();
    InvalidateMatrix();
}

void CWidget::MakePictures() {
    // The picture a hover shows stays for the first hover.
    if (m_sprite)
        m_sprite->GetTexture();
    for (const TAnimatorList* list : {&m_renderAnimators, &m_pendingRenderAnimators})
        for (const auto& a : *list)
            if (a)
                a->MakePictures();
}

void CWidget::Draw(uint64_t now) {
    ISceneDrawHost& host = GetSceneDrawHost();
    if (now != 0 && (now <= m_renderAfterUiUntil || m_renderAfterUi) && host.DrawAfterUi(this))
        return;
    TWalkGuard walk;

    UpdateTransform();
    const float* mouse = g_Application ? g_Application->GetMousePosition() : nullptr;
    const bool clickable = GetClickable();
    // Only a clickable widget reacts to the pointer (rollover picture, cursor,
    // hover): the others skip the hit test, most of a scene's widgets.
    const bool hovered = clickable && mouse && InScreenArea(mouse[0], mouse[1], false);
    const bool visible = GetVisible();
    const uint8_t alpha = GetAlpha();

    const bool rollover = hovered && !LayerBlocksRollover(POPUPS, m_scene) &&
                          !LayerBlocksRollover(DIALOG, m_scene) && clickable &&
                          !(g_Application && g_Application->IsDragDropActive());
    ISprite* sprite = m_sprite.get();
    if (rollover && m_rolloverSprite)
        sprite = m_rolloverSprite.get();

    const uint64_t time = SceneTime();
    UpdateRenderAnimators(time, true);

    if (visible && alpha > 2) {
        if (sprite && !m_screenPolygon.vertices.empty()) {
            const irr::video::SColor colour((uint32_t(alpha) << 24) | (uint32_t(rgba.Red) << 16) |
                                            (uint32_t(rgba.Green) << 8) | rgba.Blue);
            if (m_parent && i_tex_filter)
                tex_filter = m_parent->tex_filter;
            bool filter = true;
            if (host.IsScreenScaled()) {
                filter = true;
            } else if (tex_filter == Generated::TextureFilteringMode_true) {
                filter = true;
            } else if (tex_filter == Generated::TextureFilteringMode_false) {
                filter = false;
            } else {
                const bool fullscreen = host.IsFullScreen();
                const bool still = !fullscreen && !IsAnimated() && std::fabs(GetScaleX() - 1.f) <= 1e-6f &&
                                   std::fabs(GetScaleY() - 1.f) <= 1e-6f && std::fabs(angle) <= 1e-6f;
                filter = !still;
            }
            sprite->SetBilinearFilter(filter);

            DrawUnderlay();

            int mode = blend;
            if (alpha >= 253 && blend != LIGHTEN && blend != DARKEN && blend != BLEND_OPAQUE)
                mode = BLEND_ALPHA_TEST;
            sprite->SetBlending(mode);

            bool animatedPicture = false;
            for (const auto& a : m_renderAnimators) {
                if (a->GetAnimatorType() == 4 ||
                    (a->GetAnimatorType() == 5 && a->GetStartTime() <= now)) {
                    animatedPicture = true;
                    break;
                }
            }
            if (!animatedPicture) {
                if (!m_clipWidget.IsNull()) {
                    // The clipped polygon gets the image mapped over the
                    // widget's unrotated rectangle.
                    const TVec2f p0 = PointLocalToScreen(0.f, 0.f);
                    const TVec2f p1 = PointLocalToScreen(size.X, size.Y);
                    const float du = sprite->GetU() + sprite->GetUWidth();
                    const float dv = sprite->GetV() + sprite->GetVHeight();
                    const float wx = p1.X - p0.X, wy = p1.Y - p0.Y;
                    for (auto& v : m_screenPolygon.vertices) {
                        v.TCoords.X = std::fabs(wx) > 1e-6f ? (v.Pos.X - p0.X) / wx * du : 0.f;
                        v.TCoords.Y = std::fabs(wy) > 1e-6f ? (v.Pos.Y - p0.Y) / wy * dv : 0.f;
                    }
                }
                m_screenPolygon.SetColor(colour);
                if (!m_screenPolygon.indices.empty())
                    sprite->DrawPrimitives(m_screenPolygon.vertices.data(),
                                           uint32_t(m_screenPolygon.vertices.size()),
                                           m_screenPolygon.indices.data(),
                                           uint32_t(m_screenPolygon.indices.size() / 3));
            }
        }
        DrawOverlay();
    }

    UpdateRenderAnimators(time, false);

    if ((rollover || cursor == "care") && !cursor.empty() && clickable)
        host.SetCursor(cursor);

    if (hovered && !visible)
        return;
    if (hovered && clickable && !ignoremmov && GetHost() && m_scene->scenetype != 8)
        host.SetHoveredWidget(this);

    if (!visible)
        return;
    // A child may leave the tree while its siblings draw (a finished render
    // animator's script): the ones gone are passed over.
    WalkListed(m_children, m_childRemovals, [now](IWidget* c) { c->Draw(now); });
    DrawContent();
}

} // namespace Orv
