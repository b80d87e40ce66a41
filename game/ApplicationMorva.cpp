#include "ApplicationMorva.h"

#include <string>

#include "HiddenSceneMorva.h"
#include "PocketSceneMorva.h"
#include "Scenery/animator/ParticleAnimatorNew.h"
#include "Scenery/particles/SparkLoader.h"
#include "Scenery/scene/BaseScene.h"
#include "Scenery/scene/CursorScene.h"
#include "Scenery/core/IWidget.h"
#include "gameplay/CardinalHiddenScene.h"
#include "gameplay/PairHiddenScene.h"
#include "Scenery/scene/SceneKinds.h"
#include "platform/Log.h"

#include "data/Quest.h"

void CApplicationMorva::LoadQuests() { Orv::Quest::LoadQuests("data/locations/KESTRA"); }

void CApplicationMorva::AddGameClasses() {
    Orv::CSceneClasses& scenes = GetSceneClasses();
    scenes.SetTypeClass(Generated::SceneType_pocket, &Orv::MakeScene<Orv::CPocketSceneMorva>);
    // The game draws its own cursor; the engine alone would make a game scene.
    scenes.SetTypeClass(Generated::SceneType_cursor, &Orv::MakeScene<Orv::CCursorScene>);
    // The hidden-object searches.
    scenes.SetTypeClass(Generated::SceneType_ho, &Orv::MakeScene<Orv::CHiddenSceneMorva>);
    scenes.SetTypeClass(Generated::SceneType_pair_ho, &Orv::MakeScene<Orv::CPairHiddenScene>);
    scenes.SetTypeClass(Generated::SceneType_cardinal_ho, &Orv::MakeScene<Orv::CCardinalHiddenScene>);
}

namespace {

// The interface scene's effect named name on the widget at (x, y), in the
// widget's coordinates. An effect the scene's particle file lacks gets a
// line naming the file, and nothing is attached (an unknown name would make
// an empty particle system that draws nothing).
void AddUiEffect(Orv::IWidget* widget, const std::string& name, float x, float y) {
    Orv::CBaseScene* ui = Orv::g_Application && Orv::IsUiScene(Orv::g_Application->GetScene(Orv::UI))
                              ? Orv::AsBaseScene(Orv::g_Application->GetScene(Orv::UI))
                              : nullptr;
    if (!ui || !widget)
        return;
    Pfx::CSparkLoader* loader = ui->GetParticleLoader();
    if (!loader || loader->GetGroups().count(name) == 0) {
        Orv::GetAppLog().BeginError() << "Particle effect " << name << " not found in "
                                      << (ui->GetPath() / "particles" / "particles.xml").GetString();
        return;
    }
    Orv::AddParticles(ui, widget, name, x, y, 0, 0, false, 0);
}

} // namespace

void CApplicationMorva::OnBeginDragEffect(Orv::IWidget* widget) {
    if (widget) {
        const float w = widget->GetWidth();
        const float h = widget->GetHeight();
        AddUiEffect(widget, "Halo2_1", w / 2, h / 2 - 30);
        AddUiEffect(widget, "Halo2_2", w / 2 - 25, h / 2);
        AddUiEffect(widget, "Halo2_3", w / 2 + 5, h / 2 + 30);
        AddUiEffect(widget, "Halo2_4", w / 2 + 35, h / 2);
    }
    Orv::CApplication::OnBeginDragEffect(widget);
}

void CApplicationMorva::BeginDrag(Orv::IWidget* widget, float x, float y,
                                  const Orv::TDragDropInventoryInfoPtr& record) {
    if (widget) {
        widget->ClearRenderAnimators();
        AddUiEffect(widget, "ItemDrag", widget->GetWidth() / 2, widget->GetHeight() / 2);
    }
    Orv::CApplication::BeginDrag(widget, x, y, record);
}
