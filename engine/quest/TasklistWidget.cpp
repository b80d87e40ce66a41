/*
 * Draws the saved game's task texts as a bulleted list that scrolls by whole tasks, and shows or
 * hides the scroll buttons, which are widgets of the interface scene. m_scroll counts the tasks
 * skipped at the top: TaskDown, TaskUp and ResetScrollPos change it, and the next DrawContent lays
 * the list out from there and decides on "tasklist_down". Without an interface scene nothing is
 * drawn or scrolled.
 */
#include "quest/TasklistWidget.h"

#include "Scenery/scene/BaseScene.h"
#include "Scenery/scene/SceneKinds.h"
#include "data/GameData.h"
#include "platform/IApplication.h"
#include "quest/SavedGame.h"
#include "resources/BitmapFont.h"
#include "resources/Sprite.h"
#include "resources/TextPrinter.h"
#include "resources/TextureInfo.h"

namespace Orv {

namespace {

const char* const kBulletTexture = "efdb1ac5-c1dd-4537-93f5-c4abef79caab";

// The style every task is laid out in.
void StyleTaskPrinter(CWordWrapTextPrinter& p, const std::string& text) {
    p.lineSpacing = 5.f;
    p.smooth = true;
    p.SetMaxWidth(CTasklistWidget::kVisibleHeight);
    p.SetText(text);
}

// The height of one task laid out alone.
float TaskHeight(const std::string& task) {
    // Must use the style DrawContent draws with, or the measured heights would no longer match the
    // drawn ones.
    CWordWrapTextPrinter printer("script");
    StyleTaskPrinter(printer, task);
    return printer.GetTextHeight();
}

CBaseScene* UiScene() {
    // Null without an application or when the scene found is not of the interface kind; callers
    // take null as "no interface up".
    IScene* ui = g_Application ? g_Application->GetScene(UI) : nullptr;
    return IsUiScene(ui) ? AsBaseScene(ui) : nullptr;
}

} // namespace

CTasklistWidget::CTasklistWidget(IScene* scene, IWidget* parent, const std::string& subclass)
    : CWidget(scene, parent, subclass) {
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    // Without game data or a known texture m_bullet stays null, and the tasks are drawn without
    // bullets.
    boost::shared_ptr<CTextureInfo> info;
    if (data && data->m_sceneTextures.Get(StringToGuid<GUID_TEXTURE>(kBulletTexture), info) && info)
        m_bullet = info->CreateStandalone();
}

CTasklistWidget::~CTasklistWidget() = default;

const std::vector<std::string>& CTasklistWidget::Tasks() const {
    // Static, so that the returned reference stays valid after the call when there is no saved
    // game.
    static const std::vector<std::string> none;
    CSavedGame* game = g_Application ? g_Application->GetSavedGame() : nullptr;
    return game ? game->GetQuestEngine().GetTaskList() : none;
}

CWidget* CTasklistWidget::UiButton(const std::string& id) const {
    CBaseScene* ui = UiScene();
    if (!ui)
        return nullptr;
    std::list<CWidget*> found;
    ui->FindWidgetsById(id, found);
    return found.empty() ? nullptr : found.front();
}

void CTasklistWidget::ShowButton(const std::string& id, bool on) const {
    if (CWidget* button = UiButton(id))
        button->SetVisible(on);
}

void CTasklistWidget::Draw(uint64_t now) {
    if (!UiScene())
        return;
    CWidget::Draw(now);
}

void CTasklistWidget::DrawContent() {
    const TVec2f origin = GetScreenPos() + TVec2f(kTextX, kTextY);
    // The widget's alpha goes into the top byte, so the text fades with the panel.
    const uint32_t colour = (uint32_t(GetAlpha()) << 24) | 0x23u;
    float y = origin.Y;
    float total = 0.f;
    int32_t skip = m_scroll;
    // Hidden first and shown again only if the loop finds a task left over, so the button follows
    // a task list that changed since the last frame.
    ShowButton("tasklist_down", false);
    // The tasks' glyphs go to the renderer together, a bullet between them
    // after the glyphs before it.
    CGlyphBatch batch;
    for (const std::string& task : Tasks()) {
        // Tested before a task is drawn, so the last one shown may run past the panel's height.
        // With four tasks 100 high, the totals are 0, 100, 200 and 300: three are drawn, and the
        // fourth brings up the button.
        if (total > kVisibleHeight) {
            ShowButton("tasklist_down", true);
            break;
        }
        if (skip > 0) {
            --skip;
            continue;
        }
        if (m_bullet) {
            CGlyphBatch::Flush();
            m_bullet->Draw(irr::core::vector2df(origin.X + kBulletDx, y + kBulletDy),
                           irr::video::SColor(0xFFFFFFFFu));
        }
        CWordWrapTextPrinter printer("script");
        StyleTaskPrinter(printer, task);
        printer.Draw(origin.X, y, colour);
        const float h = printer.GetTextHeight();
        y += h;
        total += h;
    }
}

float CTasklistWidget::GetScrolledHeight() {
    float height = 0.f;
    int32_t left = m_scroll;
    for (const std::string& task : Tasks()) {
        // Stops after m_scroll tasks, or at the end of a shorter list; with m_scroll 2 the first
        // two heights are summed.
        if (left-- <= 0)
            break;
        height += TaskHeight(task);
    }
    return height;
}

bool CTasklistWidget::TaskBelowShown() {
    float total = 0.f;
    int32_t skip = m_scroll;
    for (const std::string& task : Tasks()) {
        // The same walk as in DrawContent, measuring instead of drawing. The two must keep the
        // same test and order, or TaskDown would disagree with the button on screen.
        if (total > kVisibleHeight)
            return true;
        if (skip > 0) {
            --skip;
            continue;
        }
        total += TaskHeight(task);
    }
    return false;
}

bool CTasklistWidget::TaskDown() {
    // Steps while the panel would show "tasklist_down": a bound on the height
    // scrolled away would keep the last tasks of a long list out of reach.
    if (UiScene() && TaskBelowShown()) {
        ++m_scroll;
        ShowButton("tasklist_up", false);
        ShowButton("tasklist_up", m_scroll > 0);
    }
    return true;
}

bool CTasklistWidget::TaskUp() {
    if (UiScene() && m_scroll > 0) {
        // "tasklist_down" is left alone here; the next DrawContent sets it.
        --m_scroll;
        ShowButton("tasklist_up", false);
        ShowButton("tasklist_up", m_scroll > 0);
    }
    return true;
}

void CTasklistWidget::ResetScrollPos() {
    if (!UiScene())
        return;
    // Reached only with an interface scene up; without one the old scroll position stays.
    m_scroll = 0;
    ShowButton("tasklist_up", false);
    ShowButton("tasklist_down", false);
}

} // namespace Orv
