/*
 * Dresses a close-up with frame widgets and has the scene's script position them. Widget loading
 * creates the button and the decorations, then asks for the placement. With no script instance
 * yet, that request is held in m_frameSetPending until OnScriptsReady carries it out. A texture
 * that cannot be found costs a log line and its own widget, while the rest of the frame is still
 * built.
 */
#include "PocketSceneMorva.h"

#include <boost/python.hpp>

#include "Scenery/widget/WidgetSet.h"
#include "Scenery/widget/Widget.h"
#include "app/Application.h"
#include "data/GameData.h"

namespace bp = boost::python;

namespace Orv {

namespace {
const char* const kRolloverTexture = "675ba1f1-fe3b-4bce-a77c-c3ba13166dff";
} // namespace

GuidT<GUID_TEXTURE> TextToGuid(const std::string& text) { return StringToGuid<GUID_TEXTURE>(text); }

// The placement request comes last, so the frame widgets already exist if the script runs at once.
void CPocketSceneMorva::OnWidgetsLoaded() {
    CreateFrameWidget("close_btn", "651d5b97-876f-47a4-866f-d0d55719f99f");
    CreateFrameDecorations();
    FrameSet();
}

void CPocketSceneMorva::CreateFrameWidget(const std::string& id, const std::string& textureUid) {
    if (!HasFrame())
        return;
    const GuidT<GUID_TEXTURE> tex = TextToGuid(textureUid);
    CGameData* data = GetApplication().GetGameData();
    boost::shared_ptr<CTextureInfo> info;
    // Checked before MakeWidget, so a failed lookup leaves no widget without a picture; info also
    // supplies the size set below.
    if (!data || !data->m_sceneTextures.Get(tex, info) || !info) {
        Log() << "Pocket " << m_name << ": texture " << textureUid << " of " << id << " not found";
        return;
    }
    CWidget* w = MakeWidget(id, false);
    w->SetClickable(true);
    w->SetCursor("hand");
    w->SetRollImage(TextToGuid(kRolloverTexture));
    w->SetImage(tex);
    w->SetWidth(float(info->rawsz.Width));
    w->SetHeight(float(info->rawsz.Height));
}

void CPocketSceneMorva::CreateFrameDecorations() {
    std::vector<const char*> names;
    if (lframe)
        names.insert(names.end(), {"pct_l", "pct_flower3"});
    if (rframe)
        names.push_back("pct_r");
    if (tframe)
        names.insert(names.end(), {"pct_t", "pct_butterfly0", "pct_butterfly1"});
    if (bframe)
        names.insert(names.end(), {"pct_b", "pct_flower1", "pct_flower2", "pct_flower4", "pct_flower0", "pct_flower5"});
    // A corner piece needs both of its edges: lframe and bframe together give 2 + 6 names plus
    // pct_lb, nine in all, while lframe alone gives two.
    if (lframe && bframe)
        names.push_back("pct_lb");
    if (rframe && bframe)
        names.push_back("pct_rb");
    if (names.empty())
        return;
    CApplication* app = dynamic_cast<CApplication*>(&GetApplication());
    CGameData* data = GetApplication().GetGameData();
    // Without the application or its "ui/graphics" entry this stays null; every name below then
    // gets a null GUID and is logged and skipped.
    boost::shared_ptr<TSceneInfoCacheItem> graphics = app ? app->FindSceneInfoByName("ui/graphics") : nullptr;
    for (const char* name : names) {
        const GuidT<GUID_TEXTURE> tex = graphics ? FindSceneTexture(graphics->uid, name) : GuidT<GUID_TEXTURE>();
        boost::shared_ptr<CTextureInfo> info;
        if (!data || tex.IsNull() || !data->m_sceneTextures.Get(tex, info) || !info) {
            Log() << "Pocket " << m_name << ": decoration texture " << name << " not found";
            continue;
        }
        CWidget* w = MakeWidget(name, false);
        w->SetImage(tex);
        w->SetWidth(float(info->rawsz.Width));
        w->SetHeight(float(info->rawsz.Height));
    }
}

void CPocketSceneMorva::FrameSet() {
    if (m_scriptInstance.is_none()) {
        m_frameSetPending = true;
        return;
    }
    CallFrameSet();
}

void CPocketSceneMorva::CallFrameSet() {
    // Cleared before the early return below, so a scene with no widget or no bound handler drops
    // the request instead of keeping it pending.
    m_frameSetPending = false;
    CScriptMethod& holder = GetEventHolder(SE_SUBCLASS_1);
    holder.Bind(m_scriptInstance, "POCKET_FRAME_SET");
    CWidget* first = GetFirstWidget();
    if (!first || !holder.IsBound())
        return;
    const TVec2f p = first->GetPosition();
    const TVec2f s = first->GetSize();
    // The close-up's load asks its own mark after it (OnScriptsReady).
    (void)CallScript("PocketScene.FrameSet", [&](const TScriptCallPass& pass) {
        holder.Call2(pass, m_scriptInstance, MakeScriptPosition(p.X, p.Y), MakeScriptPosition(s.X, s.Y));
    });
}

// Does nothing when FrameSet has already made the call or was never asked for it.
void CPocketSceneMorva::OnScriptsReady() {
    // The frame is placed by the script before the close-up is laid out
    // around its content.
    if (m_frameSetPending)
        CallFrameSet();
}

} // namespace Orv
