/*
 * Tests the object widgets of the current hidden-object scene for overlap with each other and with
 * the interface's reserved area, and logs what it finds. The scene check walks the saved object
 * states, turns each into the widgets its kind uses, and hands each widget to the object check,
 * which walks the same states again for the pair tests. One process-wide state remembers finished
 * scenes, pairs already tested and the report. Scenes are looked up on their layers at each call,
 * so the check has to run while the scene lies on layer SCENE.
 */
#include "gameplay/HiddenObjectCheck.h"

#include <algorithm>
#include <utility>

#include "Scenery/widget/Polygon.h"
#include "Scenery/widget/Widget.h"
#include "Scenery/widget/WidgetSet.h"
#include "gameplay/HiddenObjectHost.h"
#include "gameplay/HiddenScene.h"
#include "platform/Log.h"

namespace Orv {

namespace {

constexpr float kTolerance = 0.3f;

struct TCheckState {
    // Pairs are kept in the order they were first met, so a lookup has to compare both ways round.
    std::vector<std::pair<GuidT<GUID_WIDGET>, GuidT<GUID_WIDGET>>> examined;
    std::vector<GuidT<GUID_SCENE>> scenesDone;
    std::vector<std::string> report;
    bool on = false;
};

TCheckState& State() {
    // Built at the first call, so the switch can be set early without depending on the order of
    // global constructors.
    static TCheckState state;
    return state;
}

CHiddenScene* GameScene() {
    return g_Application ? dynamic_cast<CHiddenScene*>(g_Application->GetScene(SCENE)) : nullptr;
}

// The interface scene: the scene of layer UI as an engine scene of the
// interface type.
CBaseScene* UiScene() {
    CBaseScene* ui = g_Application ? dynamic_cast<CBaseScene*>(g_Application->GetScene(UI)) : nullptr;
    return ui && ui->scenetype == Generated::SceneType_interface ? ui : nullptr;
}

void Report(const std::string& line) {
    State().report.push_back(line);
    GetAppLog() << line;
}

// The widgets of the template that take part, in checking order.
template <class TVisit>
void ForEachRoleWidget(CHiddenScene* scene, const CHiddenObjectTemplate& t, TVisit&& visit) {
    switch (t.type) {
    case Generated::HiddenObjectType_norm:
        visit(t.w_uid);
        break;
    case Generated::HiddenObjectType_click:
        visit(t.w_uid);
        visit(t.lockwidget);
        break;
    case Generated::HiddenObjectType_pocket:
        visit(t.lockwidget);
        break;
    case Generated::HiddenObjectType_drag:
        visit(t.w_uid);
        // Walks the records of the whole scene, not just this template's. With records (K1, L1)
        // and (K2, L2) and a template whose key is K1, the first is skipped and L2 and K2 are
        // visited after w_uid.
        for (const TDragDropWidgetInfoPtr& record : scene->GetDragDropRecords()) {
            if (record->draguid == t.keywidget)
                continue;
            visit(record->dropuid);
            visit(record->draguid);
        }
        break;
    default:
        break;
    }
}

} // namespace

bool CheckHoWidgetOverlap(const GuidT<GUID_WIDGET>& a, const GuidT<GUID_WIDGET>& b) {
    // The walk in CheckHoObject also meets the widget it was called for; a widget against itself
    // counts as passed.
    if (a == b)
        return true;
    TCheckState& state = State();
    // Once (A, B) is stored, a call with (B, A) ends here too. The double walk of the scene thus
    // gives one report line per overlap, not two.
    for (const auto& pair : state.examined)
        if ((pair.first == a && pair.second == b) || (pair.first == b && pair.second == a))
            return false;
    state.examined.emplace_back(a, b);
    CHiddenScene* scene = GameScene();
    if (!scene)
        return true;
    CWidget* wa = scene->GetWidgets().Find(a);
    CWidget* wb = scene->GetWidgets().Find(b);
    if (!WidgetIntersection(wa, wb, kTolerance))
        return true;
    Report("[Check HO] Intersection [" + scene->GetName() + "]" + wa->id + ", [" + scene->GetName() + "]" + wb->id);
    return false;
}

bool CheckHoUiBounds(const GuidT<GUID_WIDGET>& w) {
    CBaseScene* ui = UiScene();
    CHiddenScene* scene = GameScene();
    if (!ui || !scene)
        return true;
    std::list<CWidget*> found;
    ui->FindWidgetsById("ui_bounds", found);
    // The first widget with this id counts; without one, bounds is null.
    CWidget* bounds = found.empty() ? nullptr : found.front();
    CWidget* widget = scene->GetWidgets().Find(w);
    if (!WidgetIntersection(widget, bounds, kTolerance))
        return true;
    Report("[Check HO] Intersection [" + scene->GetName() + "]" + widget->id + ", [" + ui->GetName() + "]" + bounds->id);
    return false;
}

bool CheckHoObject(const GuidT<GUID_WIDGET>& w) {
    // The area test needs no state list, so it runs before the list and the game are checked, and
    // its result stands if either is absent.
    bool r = CheckHoUiBounds(w);
    CHiddenScene* scene = GameScene();
    IHiddenObjectHost::TStateList* list = scene ? GetHiddenObjectHost().GetHiddenStates(scene->uid, false) : nullptr;
    Internal::CHiddenObjectGame* game = scene ? scene->GetGame() : nullptr;
    if (!list || !game)
        return r;
    for (const CHiddenObjectIngame& state : *list) {
        THiddenTemplatePtr t;
        game->GetTemplate(state.uid, t);
        if (!t)
            continue;
        // The call stands left of the || on purpose: with r first, a true r would short-circuit
        // and the remaining pairs would go untested and unreported.
        ForEachRoleWidget(scene, *t, [&](const GuidT<GUID_WIDGET>& other) { r = CheckHoWidgetOverlap(w, other) || r; });
    }
    return r;
}

bool CheckHoScene() {
    CHiddenScene* scene = GameScene();
    IHiddenObjectHost::TStateList* list = scene ? GetHiddenObjectHost().GetHiddenStates(scene->uid, false) : nullptr;
    Internal::CHiddenObjectGame* game = scene ? scene->GetGame() : nullptr;
    if (!list || !game)
        return false;
    bool r = false;
    // For three different widgets A, B and C the two nested walks make nine pair calls: three of a
    // widget with itself, three real tests, and three repeats that the examined list stops.
    for (const CHiddenObjectIngame& state : *list) {
        THiddenTemplatePtr t;
        game->GetTemplate(state.uid, t);
        if (!t)
            continue;
        ForEachRoleWidget(scene, *t, [&](const GuidT<GUID_WIDGET>& x) { r = CheckHoObject(x) || r; });
    }
    return r;
}

bool CheckHiddenObjects() {
    CBaseScene* scene = g_Application ? dynamic_cast<CBaseScene*>(g_Application->GetScene(SCENE)) : nullptr;
    if (!scene)
        return true;
    const int type = scene->scenetype;
    if (type != Generated::SceneType_ho && type != Generated::SceneType_pair_ho &&
        type != Generated::SceneType_cardinal_ho)
        return true;
    TCheckState& state = State();
    if (std::find(state.scenesDone.begin(), state.scenesDone.end(), scene->uid) != state.scenesDone.end())
        return true;
    // Stored before the walk starts, so a return to the same scene ends at the lookup above.
    state.scenesDone.push_back(scene->uid);
    if (type == Generated::SceneType_ho)
        return GameScene() ? CheckHoScene() : true;
    return false;
}

const std::vector<std::string>& GetHoCheckReport() { return State().report; }

void SetHiddenObjectCheck(bool on) { State().on = on; }

bool IsHiddenObjectCheckOn() { return State().on; }

} // namespace Orv
