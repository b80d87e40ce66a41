// The engine's rows of the class tables: which class a scene of a layer,
// name or scene type gets, and which class a widget subclass gets. A new
// engine class is one row here.
#include "app/Application.h"

#include "Scenery/scene/BaseScene.h"
#include "Scenery/widget/StrategyGuideWidget.h"
#include "Scenery/scene/CharacterDialogScene.h"
#include "Scenery/scene/MgScene.h"
#include "Scenery/widget/TextWidget.h"
#include "quest/TasklistWidget.h"
#include "gameplay/InventoryWidget.h"
#include "Scenery/scene/GameScene.h"
#include "Scenery/scene/PocketScene.h"
#include "Scenery/scene/MessageBoxScene.h"
#include "Scenery/scene/UiScene.h"

namespace Orv {

void CApplication::AddEngineClasses() {
    // Scenes. The tutorial layer holds the tutorial message box only, of
    // the class of its type.
    m_sceneClasses.SetNameByType(TUTORIAL, "tutorial_msg_box");
    m_sceneClasses.SetListedNamesOnly(TUTORIAL);
    // The popup layer holds the message boxes only, by the ends of their names.
    m_sceneClasses.SetNameClass(POPUPS, "msgbox", &MakeScene<CMessageBoxScene>);
    m_sceneClasses.SetNameClass(POPUPS, "item_msg_box", &MakeScene<CItemMessageBoxScene>);
    m_sceneClasses.SetNameClass(POPUPS, "yes_no_box", &MakeScene<CYesNoBoxScene>);
    m_sceneClasses.SetNameClass(POPUPS, "tutorial_msg_box", &MakeScene<CTutorialMessageBoxScene>);
    m_sceneClasses.SetListedNamesOnly(POPUPS);
    // Every other scene: the class of its scene type; every type of play
    // (and the unknown ones) is a game scene.
    m_sceneClasses.SetDefaultClass(&MakeScene<CBaseGameScene>);
    // The interface overlay and the message boxes.
    m_sceneClasses.SetTypeClass(Generated::SceneType_interface, &MakeScene<CUIScene>);
    m_sceneClasses.SetTypeClass(Generated::SceneType_tutorial, &MakeScene<CTutorialMessageBoxScene>);
    m_sceneClasses.SetTypeClass(Generated::SceneType_msg, &MakeScene<CMessageBoxScene>);
    m_sceneClasses.SetTypeClass(Generated::SceneType_item_msg, &MakeScene<CItemMessageBoxScene>);
    m_sceneClasses.SetTypeClass(Generated::SceneType_yes_no, &MakeScene<CYesNoBoxScene>);
    m_sceneClasses.SetTypeClass(Generated::SceneType_pocket, &MakeScene<CPocketScene>);
    // The mini-game and the character dialog.
    m_sceneClasses.SetTypeClass(Generated::SceneType_mg, &MakeScene<CMgScene>);
    m_sceneClasses.SetTypeClass(Generated::SceneType_character_dialog, &MakeScene<CCharacterDialogScene>);

    // Widgets: a subclass without a row is a plain widget.
    m_widgetClasses.Set("text", &MakeWidget<CTextWidget>);
    m_widgetClasses.Set("tooltip", &MakeWidget<CTooltipWidget>);
    m_widgetClasses.Set("line", &MakeWidget<CLineWidget>);
    m_widgetClasses.Set("character", &MakeWidget<CCharacterWidget>);
    m_widgetClasses.Set("tasklist", &MakeWidget<CTasklistWidget>);
    m_widgetClasses.Set("Inventory", &MakeWidget<CInventoryWidget>);
    m_widgetClasses.Set("MagicInventory", &MakeWidget<CMagicInventoryWidget>);

    // The strategy guide book.
    m_widgetClasses.Set("strategyguide", &MakeWidget<stratguide::CStrategyGuideWidget>);
}

} // namespace Orv
