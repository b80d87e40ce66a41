#pragma once
// Orv::CUIScene: the interface overlay on layer UI, loaded once ("UI/INV")
// and kept for the whole game. It finds the inventory strips and their
// scroll buttons in its own data, shows the interface buttons by the modes
// of the game scene under it, shows and fades the tooltip text widgets,
// keeps a dragged item under the pointer, answers the task-list questions,
// flies picked items into their strip, remembers the switched-on scene-load
// scripts (its scene string "active_scripts") and forwards ten events to
// its script:
//
//   ui->ShowTooltip("upper_tooltip", false, true, text);   // fades in
//   ui->HideTooltip("upper_tooltip", 6000);                // fades out 6 s later
//   Orv::ShowUpperTooltip(guidText, "TOOLTIP");             // both, from the string table
//
// The scene's data is expected to hold "Inventory", "MagicInventory",
// "ScrollLeft", "ScrollRight", the interface buttons, the text widgets
// "tooltip" and "upper_tooltip" and the envelope animators named
// "tooltip_fade_in" and "tooltip_fade_out"; what is missing is skipped (a
// missing strip once with a log line).
#include <array>
#include <cstdint>
#include <string>

#include "Scenery/scene/BaseScene.h"

namespace Orv {

class CTextWidget;
struct TIntlText;

class CUIScene : public CBaseScene, public IUiSceneServices {
public:
    // The event holders, in member order.
    enum EUiEvent {
        UE_CHANGE_PLAYER,
        UE_GAME_SCENE_LOAD,
        UE_SKIP_STARTED,
        UE_HIDE_SKIP,
        UE_VIEW_BORDER,
        UE_COMBINE_COMPODROP_ITEM,
        UE_ANIM_COMPODROP_ITEM,
        UE_CLEAR_COMPODROP_ITEM,
        UE_ON_ITEM_PICKED,
        UE_ON_MAGIC_ITEM_PICKED,
        UE_COUNT,
    };
    static const char* GetUiEventName(int holder);

    CUIScene();
    ~CUIScene() override;

    // --- scene operations it overrides ---------------------------------------
    // The scroll buttons follow the strip, then the base draw.
    void Render() override;
    void OnSceneLoad() override;
    // Keeps the dragged item under the pointer, then the base handling.
    bool OnSceneMouseMove(const irr::core::vector2df& position) override;

    // --- tooltips ------------------------------------------------------------------
    // Nothing while an item is dragged. A null entry keeps the widget's text
    // but still fades it in.
    virtual void ShowTooltip(const std::string& id, bool autoWidth, bool autoHeight, const TIntlText* entry);
    void ClearTooltip(const std::string& id) override;
    void HideTooltip(const std::string& id, uint64_t delay) override;
    // IUiSceneServices: the text as an entry of its own.
    void ShowTooltip(const std::string& id, bool autoWidth, bool autoHeight, const std::string& text) override;
    // The string-table entry (uid, code), also when there is none.
    void ShowTooltipByUid(const std::string& id, bool autoWidth, bool autoHeight, const GuidT<GUID_STRING>& uid,
                          const std::string& code) override;

    // --- strips and buttons -----------------------------------------------------------
    IWidget* GetInventoryStrip() override;
    IWidget* GetMagicInventoryStrip() override;
    // The first widget of the id when it is a normal strip / the magic strip
    // / a text widget; null otherwise.
    CWidget* FindInventoryWidget(const std::string& id);
    CWidget* FindMagicInventoryWidget(const std::string& id);
    CTextWidget* FindTooltipWidget(const std::string& id);
    void UpdateButtons() override;

    // --- tasks of the scene on screen ------------------------------------------------
    int GetTaskCount();
    std::string GetTaskText(int index);
    // GetTaskText of every index below GetTaskCount, in one walk over the
    // quests (the per-index form walks them all for each index), with the
    // same error lines.
    std::vector<std::string> GetTaskTexts();

    // --- items ----------------------------------------------------------------------
    void FlyItem(IWidget* item, const TVec2f& from, const TVec2f& to, uint64_t delay) override;
    void FlyItemToInventory(IWidget* item, const TVec2f& from) override;
    void FlyNewItemToInventory(IWidget* item) override;
    void MoveDraggedItem(IWidget* item) override;

    // --- scene-load scripts ---------------------------------------------------------------
    void SaveActiveScripts();

    // --- events of the UI script ------------------------------------------------------------
    void OnViewBoarder();
    void StartSkipCharging() override;
    void Hide_Skip() override;
    void OnChangePlayer();
    void OnGameSceneLoad(CBaseScene* scene) override;
    void OnItemPicked();
    void OnMagicItemPicked();
    void CombineCompoDropItem(const std::string& widgetId) override;
    void AnimCompoDropItem(const std::string& widgetId) override;
    void ClearCompoDropItem(const std::string& widgetId) override;

    const CScriptMethod& GetUiEventHolder(int holder) const { return m_uiEvents[holder]; }

private:
    // RestoreActiveScripts.
    bool DoRestoreActiveScripts(const GuidT<GUID_SCENE>& scene, IScene* owner) override;
    CWidget* FirstWidget(const std::string& id);
    // The game scene on layer SCENE, or null.
    class CBaseGameScene* GetGameScene();
    // Calls the holder (with the text when given), reporting errors under context.
    void CallUiEvent(int holder, const char* context, IScene* owner = nullptr);
    void CallUiEventText(int holder, const std::string& text, const char* context);

    std::array<CScriptMethod, UE_COUNT> m_uiEvents;
    CWidget* m_magicInventory = nullptr;
    CWidget* m_inventory = nullptr;
    CWidget* m_scrollLeft = nullptr;
    CWidget* m_scrollRight = nullptr;
};

// The UI scene on layer UI, or null.
CUIScene* FindUiScene();
// The upper tooltip with the string-table entry (uid text, code), faded
// out 6000 ms later; nothing when the uid has no strings.
void ShowUpperTooltip(const std::string& uidText, const std::string& code);
// SKIP_STARTED of the UI scene.
void UI_StartSkipCharging();

} // namespace Orv
