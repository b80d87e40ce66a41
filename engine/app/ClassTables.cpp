// The engine's rows of the class tables: which class a scene of a layer,
// name or scene type gets, and which class a widget subclass gets. A new
// engine class is one row here.
#include "app/Application.h"

#include "Scenery/scene/BaseScene.h"
#include "Scenery/widget/StrategyGuideWidget.h"
#include "Scenery/widget/TextWidget.h"
#include "app/TasklistWidget.h"
#include "gameplay/InventoryWidget.h"
#include "Scenery/scene/GameScene.h"
#include "Scenery/scene/PocketScene.h"

namespace Orv {

void CApplication::AddEngineClasses() {
    // Scenes. The tutorial layer holds the tutorial message box only, of
    // the class of its type.
    m_sceneClasses.SetNameByType(TUTORIAL, "tutorial_msg_box");
    m_sceneClasses.SetListedNamesOnly(TUTORIAL);
    // The popup layer holds the message boxes only.
    for (const char* box : {"msgbox", "item_msg_box", "yes_no_box", "tutorial_msg_box"})
        m_sceneClasses.SetNameClass(POPUPS, box, &MakeScene<CBaseScene>);
    m_sceneClasses.SetListedNamesOnly(POPUPS);
    // Every other scene: the class of its scene type. The interface and the
    // message boxes stay plain engine scenes until their own classes come;
    // every type of play (and the unknown ones) is a game scene.
    m_sceneClasses.SetDefaultClass(&MakeScene<CBaseGameScene>);
    for (Generated::SceneType type : {Generated::SceneType_interface, Generated::SceneType_tutorial,
                                      Generated::SceneType_msg, Generated::SceneType_item_msg,
                                      Generated::SceneType_yes_no})
        m_sceneClasses.SetTypeClass(type, &MakeScene<CBaseScene>);
    m_sceneClasses.SetTypeClass(Generated::SceneType_pocket, &MakeScene<CPocketScene>);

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
