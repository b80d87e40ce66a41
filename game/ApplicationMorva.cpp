#include "ApplicationMorva.h"

#include "PocketSceneMorva.h"
#include "Scenery/scene/BaseScene.h"
#include "Scenery/scene/CursorScene.h"
#include "Scenery/widget/IWidget.h"

#include "data/Quest.h"

void CApplicationMorva::LoadQuests() { Orv::Quest::LoadQuests("data/locations/KESTRA"); }

void CApplicationMorva::AddGameClasses() {
    Orv::CSceneClasses& scenes = GetSceneClasses();
    scenes.SetTypeClass(Generated::SceneType_pocket, &Orv::MakeScene<Orv::CPocketSceneMorva>);
    // The game draws its own cursor; the engine alone would make a game scene.
    scenes.SetTypeClass(Generated::SceneType_cursor, &Orv::MakeScene<Orv::CCursorScene>);
}

void CApplicationMorva::OnBeginDragEffect(Orv::IWidget* widget) {
    // [particles] "Halo2_1" at (w/2, h/2 - 30), "Halo2_2" at (w/2 - 25, h/2),
    // "Halo2_3" at (w/2 + 5, h/2 + 30), "Halo2_4" at (w/2 + 35, h/2) here.
    Orv::CApplication::OnBeginDragEffect(widget);
}

void CApplicationMorva::BeginDrag(Orv::IWidget* widget, float x, float y,
                                  const Orv::TDragDropInventoryInfoPtr& record) {
    if (widget)
        widget->ClearRenderAnimators();
    // [particles] "ItemDrag" at the widget's centre in the UI scene here.
    Orv::CApplication::BeginDrag(widget, x, y, record);
}
