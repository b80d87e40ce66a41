/*
 * Runs the list search of a hidden-object scene: which objects take part, how their widgets react,
 * and what a click or a drop changes. Loading reads the templates, draws the list of states on a
 * first visit, fills the name table and generates the script hooks; activation then sets the
 * widgets up from those states, so it has to come after loading. Clicks and drops write to the
 * saved states directly, call a hook and refresh the list panel. A hook may change the player, and
 * the state pointers belong to the old game from then on, so no work on them may follow a failed
 * hook.
 */
#include "gameplay/HiddenObjectGame.h"

#include <boost/python.hpp>

#include "Scenery/scene/BaseScene.h"
#include "Scenery/core/SceneHost.h"
#include "Scenery/widget/Widget.h"
#include "Scenery/widget/WidgetSet.h"
#include "data/GameData.h"
#include "gameplay/HiddenObjectHost.h"
#include "gameplay/HiddenScene.h"
#include "platform/IApplication.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "scripting/ScriptEngine.h"
#include "Scenery/scene/PocketScene.h"
#include "Scenery/widget/ScriptHandler.h"

namespace bp = boost::python;

namespace Orv {
namespace Internal {

namespace {

// Rows are indexed by the EHook value. A new hook needs its row at the matching position and a
// case in HookText.
struct THookRow {
    const char* prefix;
    const char* context;
};

// In hook order (CHiddenObjectTemplate::EHook).
const THookRow kHooks[CHiddenObjectTemplate::HOOK_COUNT] = {
    {"HO_DROP_", "HiddenObjectGame.Drop"},
    {"HO_DRAG_", "HiddenObjectGame.Drag"},
    {"HO_BADDROP_", "HiddenObjectGame.BadDrop"},
    {"HO_CLICKONCE_", "GameScene.WidgetClicked.HO.ClickOnce"},
    {"HO_AFTER_ACTIVATION_", "GameScene.WidgetClicked.HO.AfterActivated"},
    {"HO_AFTER_TAKING_", "GameScene.WidgetClicked.HO.AfterTaking"},
    {"HO_TAKING_", "GameScene.WidgetClicked.HO.Taking"},
};

const std::string& HookText(const CHiddenObjectTemplate& t, CHiddenObjectTemplate::EHook hook) {
    switch (hook) {
    case CHiddenObjectTemplate::HOOK_DROP: return t.s_drop;
    case CHiddenObjectTemplate::HOOK_DRAG: return t.s_drag;
    case CHiddenObjectTemplate::HOOK_BADDROP: return t.s_baddrop;
    case CHiddenObjectTemplate::HOOK_CLICKONCE: return t.s_clickonce;
    case CHiddenObjectTemplate::HOOK_AFTER_ACTIVATION: return t.s_after;
    case CHiddenObjectTemplate::HOOK_AFTER_TAKING: return t.s_taking_after;
    // HOOK_TAKING has no case of its own and ends here; a hook added without a case would run the
    // taking text as well.
    default: return t.s_taking;
    }
}

// Keeps a Python object behind the template's opaque hook handle.
boost::shared_ptr<void> HoldObject(const bp::object& object) {
    // A void pointer cannot run the right destructor, so the deleter casts back to bp::object.
    // Deleting it drops the Python reference, so the last handle has to go while the interpreter
    // is still usable.
    return boost::shared_ptr<void>(new bp::object(object), [](void* p) { delete static_cast<bp::object*>(p); });
}

IApplication* App() { return g_Application; }

CBaseScene* SceneOnLayer(int layer) {
    IApplication* app = App();
    return app ? dynamic_cast<CBaseScene*>(app->GetScene(layer)) : nullptr;
}

CWidget* FindIn(CBaseScene* scene, const GuidT<GUID_WIDGET>& uid) {
    // A null scene or null uid gives null, so callers can pass a template's optional widgets
    // unchecked and test only the result.
    return scene && !uid.IsNull() ? scene->GetWidgets().Find(uid) : nullptr;
}

bool IsNormal() { return GetSceneQuestView().GetDifficulty() == 0; }

} // namespace

CHiddenObjectGame::CHiddenObjectGame() : m_created(App() ? App()->GetTime() : 0) {}

CHiddenObjectGame::~CHiddenObjectGame() = default;

const char* CHiddenObjectGame::GetHookPrefix(CHiddenObjectTemplate::EHook hook) { return kHooks[hook].prefix; }
const char* CHiddenObjectGame::GetHookContext(CHiddenObjectTemplate::EHook hook) { return kHooks[hook].context; }

CHiddenScene* CHiddenObjectGame::GetHiddenScene() {
    IApplication* app = App();
    return app ? dynamic_cast<CHiddenScene*>(app->GetScene(SCENE)) : nullptr;
}

CBaseScene* CHiddenObjectGame::GetTargetScene(CHiddenScene* hidden) {
    // An open close-up replaces the scene as target. Widgets are then looked up in the close-up
    // alone, and those it lacks come back as null.
    if (CBaseScene* pocket = SceneOnLayer(POCKET))
        return pocket;
    return hidden;
}

void CHiddenObjectGame::GetTemplate(const GuidT<GUID_HIDDENOBJECT>& uid, THiddenTemplatePtr& out) {
    out.reset();
    // The scene's own store wins when both know the uid. An entry that exists but holds no
    // template counts as missing, and the previous store is asked.
    if (m_sceneStore.Get(uid, out) && out)
        return;
    out.reset();
    m_previousStore.Get(uid, out);
}

void CHiddenObjectGame::OnObjectFound(const CHiddenObjectIngame& state) {
    THiddenTemplatePtr t;
    GetTemplate(state.uid, t);
    if (!t)
        return;
    auto it = m_names.find(t->_name);
    // The entry stays in the table at zero, so a name whose objects are all found keeps its place.
    if (it != m_names.end())
        --it->second.remaining;
}

bool CHiddenObjectGame::IsInputEnabled() {
    const uint64_t now = App() ? App()->GetTime() : 0;
    // The comparison is strict: for a game made at 5000, a click at 6000 is still refused and one
    // at 6001 is accepted. Without an application both times are 0 and input stays off.
    return now - m_created > kInputDelay;
}

// --- Load -----------------------------------------------------------------------------

void CHiddenObjectGame::Load() {
    CHiddenScene* scene = GetHiddenScene();
    if (!scene)
        return;
    TStates current;
    scene->CollectRemainingHiddenObjects(current);

    // Whether the data behind the list could be read: an empty list built
    // from readable data is a search with nothing left to find.
    bool dataRead = true;
    CGameData* data = App() ? App()->GetGameData() : nullptr;
    // Only a scene that continues an earlier one names a previous scene; a null uid leaves the
    // previous store unread and does not count as a failure.
    if (!scene->prev_ho_scene_uid.IsNull() && data) {
        boost::shared_ptr<TSceneInfoCacheItem> info;
        if (data->m_sceneInfoCache.Get(scene->prev_ho_scene_uid, info) && info) {
            dataRead = m_previousStore.LoadStorage(TPathTemplate("data/locations/" + info->path));
        } else {
            dataRead = false;
            scene->Log() << "Previous hidden-object scene " << GuidToString(scene->prev_ho_scene_uid)
                         << " is not in the scene cache; its objects are left out";
        }
    }
    // LoadStorage stands left of the && so that the scene's own store is read even when the
    // previous one failed.
    dataRead = m_sceneStore.LoadStorage(scene->GetPath()) && dataRead;

    // The list is drawn only once per saved game; on later visits the saved states stand and the
    // stores just supply their templates.
    if (!scene->HasSavedState()) {
        m_budget = kBaseBudget;
        m_complexNames.clear();
        // The budget counts objects while the panel has rows for names. Each complex object adds
        // one and each distinct complex name takes one away, so objects sharing a name use one
        // place. Three complex objects under two names give 12 + 3 - 2 = 13.
        for (const auto& entry : m_sceneStore) {
            if (entry.second && entry.second->complex) {
                m_complexNames.insert(entry.second->_name);
                ++m_budget;
            }
        }
        m_budget -= static_cast<uint32_t>(m_complexNames.size());

        auto hasState = [&current](const GuidT<GUID_HIDDENOBJECT>& uid) {
            for (const CHiddenObjectIngame* s : current)
                if (s->uid == uid)
                    return true;
            return false;
        };
        auto makeState = [](const CHiddenObjectTemplate& t) {
            CHiddenObjectIngame s;
            s.uid = t.uid;
            s.found = false;
            s.accessible = t.accessible;
            return s;
        };
        std::list<CHiddenObjectIngame> list;
        // Plain objects come from both scenes, but those of the previous scene that are complex or
        // of another kind are left out: the later loop reads the scene store only.
        for (const CHiddenObjectStorage* store : {&m_sceneStore, &m_previousStore}) {
            for (const auto& entry : *store) {
                const CHiddenObjectTemplate* t = entry.second.get();
                if (!t || t->complex || t->type != Generated::HiddenObjectType_norm || hasState(t->uid))
                    continue;
                // A random bit picks the end of the list, which mixes the store order. Bits 1, 0,
                // 1 for A, B, C give A, then B A, then B A C; the front is where the cut below
                // starts.
                if (RandomUInt() & 1u)
                    list.push_back(makeState(*t));
                else
                    list.push_front(makeState(*t));
            }
        }
        // Complex and non-plain objects go in last, behind the plain ones, so the cut reaches them
        // only when no plain object is left.
        for (const auto& entry : m_sceneStore) {
            const CHiddenObjectTemplate* t = entry.second.get();
            if (t && (t->complex || t->type != Generated::HiddenObjectType_norm))
                list.push_back(makeState(*t));
        }
        // With 20 plain objects and 2 complex ones of different names the budget is 12, so 10 of
        // the 22 are dropped from the front and 10 plain and both complex ones stay. If the
        // special objects alone exceed the budget, they are cut too.
        const uint32_t n = std::min(m_sceneStore.Size() + m_previousStore.Size(), m_budget);
        while (list.size() > n)
            list.pop_front();

        if (list.empty() && !dataRead) {
            // Missing or broken data: nothing is stored, so a later visit
            // with readable data builds the list, and the search is not
            // reported as completed.
            GetAppLog().BeginError() << "No hidden objects for " << scene->GetName() << " in "
                                     << (scene->GetPath() / "hiddens.xml").GetString();
        } else {
            // Also an empty list: a continuation whose objects were all
            // taken in the earlier variant has nothing left to find.
            GetHiddenObjectHost().GetHiddenStates(scene->uid, true)->assign(list.begin(), list.end());
        }
    }
    // Runs on first and later visits alike, since the name table, the cursors and the hooks are
    // not part of the saved states.
    SetupObjects(scene);
}

void CHiddenObjectGame::SetupObjects(CHiddenScene* scene) {
    m_names.clear();
    if (IHiddenObjectHost::TStateList* list = GetHiddenObjectHost().GetHiddenStates(scene->uid, false)) {
        for (const CHiddenObjectIngame& state : *list) {
            THiddenTemplatePtr t;
            GetTemplate(state.uid, t);
            if (!t)
                continue;
            TNameEntry& entry = m_names[t->_name];
            // Counted up first and taken back for a found object, so a found object still creates
            // the entry and lists its uid. Two cups with one found give two uids and a remaining
            // count of 1.
            ++entry.remaining;
            entry.uids.push_back(state.uid);
            if (state.found) {
                --entry.remaining;
                continue;
            }
            // The cursor marks the widget that takes the next step: the zone of a pocket object,
            // the key of a locked drag object, the lock of a locked click object. Unlocked drag
            // and click objects get none here.
            if (t->type == Generated::HiddenObjectType_pocket) {
                if (CWidget* zone = FindIn(scene, t->lockwidget))
                    zone->SetCursor("zoom");
            } else if (t->type == Generated::HiddenObjectType_drag && !state.accessible) {
                if (CWidget* key = FindIn(scene, t->keywidget))
                    key->SetCursor("hand");
            } else if (t->type == Generated::HiddenObjectType_click && !state.accessible) {
                if (CWidget* lock = FindIn(scene, t->lockwidget))
                    lock->SetCursor("hand");
            }
        }
    }
    // Captures the scene rather than this game and asks it for its game when the time comes, as
    // the game may have been replaced or dropped by then. The duration of 1 is far shorter than
    // the 500 used after a click.
    scene->GetScheduler().Schedule(1200, [scene] {
        if (Internal::CHiddenObjectGame* game = scene->GetGame())
            game->RefreshList(1);
    });
    BindScriptHooks(scene);
}

void CHiddenObjectGame::BindScriptHooks(CHiddenScene* scene) {
    IHiddenObjectHost::TStateList* list = GetHiddenObjectHost().GetHiddenStates(scene->uid, false);
    const bp::object scriptClass = scene->GetScriptClass();
    if (!list || scriptClass.is_none() || !CScriptEngine::IsRunning())
        return;
    // Only templates in the state list get methods; objects cut from the draw keep empty hooks.
    for (const CHiddenObjectIngame& state : *list) {
        THiddenTemplatePtr t;
        GetTemplate(state.uid, t);
        if (!t)
            continue;
        for (int i = 0; i < CHiddenObjectTemplate::HOOK_COUNT; ++i) {
            const auto hook = static_cast<CHiddenObjectTemplate::EHook>(i);
            const std::string& text = HookText(*t, hook);
            if (text.empty())
                continue;
            THiddenObjectHook& h = t->GetHook(hook);
            // The template's uid goes into the method name, so objects using the same hook do not
            // overwrite each other's method on the shared class.
            h.name = MakeMethodName(t->uid, kHooks[i].prefix);
            const bp::object fn = CScriptEngine::GenerateClassMember(scriptClass, h.name, "**kwargs", text);
            // When no method could be made the handle is emptied, which CallHook treats as no hook
            // at all.
            h.object = fn.is_none() ? boost::shared_ptr<void>() : HoldObject(fn);
        }
    }
}

bool CHiddenObjectGame::CallHook(const CHiddenObjectTemplate& t, CHiddenObjectTemplate::EHook hook,
                                 CBaseScene* scene) {
    if (!scene)
        return true;
    const THiddenObjectHook& h = t.GetHook(hook);
    // A missing hook is not a failure: the answer then only tells whether the scene is still
    // attached, so callers can use the result the same way in both cases.
    if (!h.object || !CScriptEngine::IsRunning())
        return !scene->IsDetached();
    // The hook's object is held for the call: the script may drop the template.
    const boost::shared_ptr<void> hold = h.object;
    // The stored function is called with the script instance as its first argument, as a method
    // receives its self.
    return scene->CallScript(kHooks[hook].context,
                             [&] { (*static_cast<bp::object*>(hold.get()))(scene->GetScriptInstance()); });
}

// --- Activate ---------------------------------------------------------------------------

bool CHiddenObjectGame::Activate() {
    CHiddenScene* hidden = GetHiddenScene();
    CBaseScene* target = GetTargetScene(hidden);
    if (!target)
        return !(hidden && hidden->IsDetached());
    // A hook that changed the player ends the walk: the hooks of the
    // objects after it, and what they would write, are the old game's.
    CBaseScene* scriptScene = SceneOnLayer(SCENE);
    // Three scenes can be involved: the target whose widgets are set up, the hidden-object scene
    // that supplies the states, and the scene whose script runs. A detached one stops the walk;
    // one that is null is ignored.
    const auto attached = [&] {
        return !target->IsDetached() && !(hidden && hidden->IsDetached()) &&
               !(scriptScene && scriptScene->IsDetached());
    };
    if (!attached())
        return false;
    TStates current;
    if (hidden)
        hidden->CollectRemainingHiddenObjects(current);
    for (CHiddenObjectIngame* state : current) {
        THiddenTemplatePtr t;
        GetTemplate(state->uid, t);
        if (!t)
            continue;
        const bool drag = t->type == Generated::HiddenObjectType_drag;
        const bool click = t->type == Generated::HiddenObjectType_click;
        // These are null for widgets the target does not hold, which is common with a close-up
        // open, so each use below tests them.
        CWidget* object = FindIn(target, t->w_uid);
        CWidget* key = FindIn(target, t->keywidget);
        CWidget* lock = FindIn(target, t->lockwidget);
        if (drag && !state->accessible && !state->found) {
            // A key that still has to reach its lock is registered with the target, which calls
            // the three steps during the drag. An unlocked object needs no record.
            TDragDropWidgetInfoPtr record(new CDragDropWidgetInfo());
            record->draguid = t->keywidget;
            record->dropuid = t->lockwidget;
            // The callbacks find the game again: the close-up that holds the
            // record may outlive this game.
            auto withGame = [t](bool (CHiddenObjectGame::*step)(const THiddenTemplatePtr&)) {
                return [t, step] {
                    CHiddenScene* scene = GetHiddenScene();
                    if (Internal::CHiddenObjectGame* game = scene ? scene->GetGame() : nullptr)
                        return (game->*step)(t);
                    return true;
                };
            };
            record->dropCallback = withGame(&CHiddenObjectGame::Drop);
            record->dragCallback = withGame(&CHiddenObjectGame::Drag);
            record->badDropCallback = withGame(&CHiddenObjectGame::BadDrop);
            target->GetDragDropRecords().push_back(record);
            if (key)
                key->SetClickable(true);
        }
        // The key has been used once the object is unlocked, so it must not show up again on a
        // later visit.
        if (drag && state->accessible && key)
            key->SetVisible(false);
        // A found object is hidden and its after-taking hook runs again, so that the script can
        // restore what the taking changed. The continue keeps the steps for unfound objects away
        // from it.
        if (state->found) {
            if (object)
                object->SetVisible(false);
            if (!CallHook(*t, CHiddenObjectTemplate::HOOK_AFTER_TAKING, scriptScene) || !attached())
                return false;
            continue;
        }
        // Set even while the object is still locked; OnWidgetClicked refuses the click until the
        // state is accessible.
        if (object)
            object->SetClickable(true);
        // The branches depend on their order: locked click and pocket objects first, then locked
        // drag objects, so the last branch sees only unlocked drag and click objects. Plain
        // objects match none of them.
        if ((click && !state->accessible) || t->type == Generated::HiddenObjectType_pocket) {
            if (lock)
                lock->SetClickable(true);
        } else if (drag && !state->accessible) {
            if (key && lock) {
                key->SetClickable(true);
                lock->SetClickable(true);
            }
        } else if (drag || click) {
            // An unlocked object may be hidden or transparent in the scene data, so it is made
            // fully visible before its hook runs.
            if (object) {
                object->SetVisible(true);
                object->SetAlphaF(1.f);
            }
            if (!CallHook(*t, CHiddenObjectTemplate::HOOK_AFTER_ACTIVATION, scriptScene) || !attached())
                return false;
        }
    }
    return true;
}

// --- clicks ------------------------------------------------------------------------------

bool CHiddenObjectGame::OnWidgetClicked(CWidget* widget) {
    CHiddenScene* hidden = GetHiddenScene();
    CBaseScene* target = GetTargetScene(hidden);
    if (!target || !hidden || !widget)
        return false;
    TStates current;
    hidden->CollectRemainingHiddenObjects(current);
    if (current.empty())
        return false;
    // Null when the target takes no part in the search; the found event is then left out and the
    // object is still collected.
    ISceneWithHO* targetHO = dynamic_cast<ISceneWithHO*>(target);
    for (CHiddenObjectIngame* state : current) {
        THiddenTemplatePtr t;
        GetTemplate(state->uid, t);
        if (!t)
            continue;
        // The found test stops a second click on an object already taken, and the accessible test
        // stops one that is still locked.
        if (widget->uid == t->w_uid && state->accessible && !state->found) {
            if (t->type == Generated::HiddenObjectType_pocket) {
                if (CWidget* zone = FindIn(hidden, t->lockwidget))
                    zone->SetCursor("arrow");
                // A found event that changed the player: the click is over.
                if (targetHO && !targetHO->HiddenFound(*state, current))
                    return true;
                hidden->CollectObjectHidden(widget);
                RefreshList(500);
            } else {
                // The found event, then the taking hook: one that changed
                // the player ends the click, nothing of the search follows.
                if (targetHO && !targetHO->HiddenFound(*state, current))
                    return true;
                if (hidden->IsDetached())
                    return true;
                // The object is collected and the list refreshed before the taking hook. Nothing
                // follows the hook, so its result can be ignored.
                hidden->CollectObject(widget);
                RefreshList(500);
                (void)CallHook(*t, CHiddenObjectTemplate::HOOK_TAKING, hidden);
            }
            return true;
        }
        if (t->type == Generated::HiddenObjectType_click && widget->uid == t->lockwidget && !state->accessible &&
            !state->found) {
            // Written to the saved state itself, so the unlocking outlasts the scene. Activate has
            // already made the object's widget clickable, and from here on a click on it passes
            // the accessible test above.
            state->accessible = true;
            widget->SetClickable(false);
            if (CWidget* lock = FindIn(hidden, t->lockwidget))
                lock->ClearRenderAnimators();
            // The hook changed the player: the list is the old game's.
            if (CallHook(*t, CHiddenObjectTemplate::HOOK_CLICKONCE, hidden))
                RefreshList(500);
            return true;
        }
        // A click on the zone only opens the close-up; the object counts as found when its own
        // widget is clicked there, through the first branch.
        if (t->type == Generated::HiddenObjectType_pocket && widget->uid == t->lockwidget && state->accessible &&
            !state->found) {
            if (IApplication* app = App())
                app->ChangeSceneByGuid(POCKET, t->pocketscene);
            // The refresh is delayed by 200 and asks the scene for its game again, for the same
            // reason as in SetupObjects.
            hidden->GetScheduler().Schedule(200, [hidden] {
                if (Internal::CHiddenObjectGame* game = hidden->GetGame())
                    game->RefreshList(500);
            });
            return true;
        }
    }
    return false;
}

// --- drag and drop -------------------------------------------------------------------------

namespace {

CBaseScene* DragScriptScene() {
    // The topmost close-up wins: SUBPOCKET, then POCKET, then the scene itself. The casts pass
    // over a scene on those layers that is not a pocket scene. The result may be null, which
    // CallHook accepts.
    if (CBaseScene* sub = dynamic_cast<CPocketScene*>(SceneOnLayer(SUBPOCKET)))
        return sub;
    if (CBaseScene* pocket = dynamic_cast<CPocketScene*>(SceneOnLayer(POCKET)))
        return pocket;
    return SceneOnLayer(SCENE);
}

} // namespace

bool CHiddenObjectGame::Drag(const THiddenTemplatePtr& t) {
    return !t || CallHook(*t, CHiddenObjectTemplate::HOOK_DRAG, DragScriptScene());
}

bool CHiddenObjectGame::BadDrop(const THiddenTemplatePtr& t) {
    return !t || CallHook(*t, CHiddenObjectTemplate::HOOK_BADDROP, DragScriptScene());
}

bool CHiddenObjectGame::Drop(const THiddenTemplatePtr& t) {
    if (!t)
        return true;
    CBaseScene* scriptScene = DragScriptScene();
    if (CHiddenScene* hidden = GetHiddenScene()) {
        TStates current;
        hidden->CollectRemainingHiddenObjects(current);
        // The record carries a template, so the saved state is searched by uid. Without a match
        // nothing is unlocked, but the dragged widget is still hidden and the hook still runs.
        for (CHiddenObjectIngame* state : current) {
            if (state->uid != t->uid)
                continue;
            CWidget* lock = FindIn(hidden, t->lockwidget);
            if (lock)
                lock->SetCursor("arrow");
            state->accessible = true;
            // Render animators on lock and key are cleared at difficulty 0 only, whereas a click
            // on a lock clears them at every difficulty.
            if (IsNormal()) {
                if (lock)
                    lock->ClearRenderAnimators();
                if (CWidget* key = FindIn(hidden, t->keywidget))
                    key->ClearRenderAnimators();
            }
            break;
        }
    }
    // The dragged widget is hidden before the hook, because the hook may detach the scene that
    // holds it.
    if (scriptScene)
        if (CWidget* dragged = scriptScene->GetDraggedWidget())
            dragged->SetVisible(false);
    // The hook changed the player: the list is the old game's.
    if (!CallHook(*t, CHiddenObjectTemplate::HOOK_DROP, scriptScene))
        return false;
    RefreshList(500);
    return true;
}

// --- hints -------------------------------------------------------------------------------

THiddenTemplatePtr CHiddenObjectGame::PickRandomRemaining() {
    CHiddenScene* hidden = GetHiddenScene();
    if (!hidden)
        return {};
    TStates current;
    hidden->CollectRemainingHiddenObjects(current);
    // First pass: counts the candidates, so that the random number can be reduced to a valid
    // index. Both passes must skip the same states, or index r might never be reached.
    uint32_t k = 0;
    for (CHiddenObjectIngame* state : current) {
        THiddenTemplatePtr t;
        GetTemplate(state->uid, t);
        if (t && !state->found)
            ++k;
    }
    if (k == 0)
        return {};
    // With five states of which the second is found, k is 4; r = 2 then picks the fourth state, as
    // the first, third, fourth and fifth count as 0 to 3. The early return above keeps k from
    // being zero here.
    const uint32_t r = RandomUInt() % k;
    uint32_t i = 0;
    THiddenTemplatePtr result;
    for (CHiddenObjectIngame* state : current) {
        THiddenTemplatePtr t;
        GetTemplate(state->uid, t);
        if (!t)
            continue;
        // Copies the saved lock state into the shared template, so the caller can read from the
        // result whether the object is unlocked. The loop runs on after the pick, so the other
        // templates are brought up to date too.
        t->accessible = state->accessible;
        if (!state->found) {
            if (i == r && !result)
                result = t;
            ++i;
        }
    }
    return result;
}

} // namespace Internal
} // namespace Orv
