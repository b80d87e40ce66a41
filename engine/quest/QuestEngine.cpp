/*
 * Runs quests from start to completion. Event handlers record facts in sets, and CheckQuests
 * compares the active quests with those facts, completes the ones that are met, then tries to
 * start the pending quests and those of the scenes on show. StartQuest and CompleteQuest move ids
 * between the pending, active and completed sets and carry out texts, scripts and awards through
 * the quest host. Those host calls can run scripts that re-enter the engine or retire it, so
 * m_retired is tested again after them and loops work on copies of the sets.
 */
#include "quest/QuestEngine.h"

#include <atomic>
#include <cstdio>

#include "data/GameData.h"
#include "Scenery/core/IScene.h"
#include "Scenery/scene/SceneKinds.h"
#include "Scenery/core/IWidget.h"
#include "platform/IApplication.h"
#include "platform/Log.h"
#include "quest/QuestHost.h"

namespace Orv {
namespace Quest {

namespace {

// Uses only the top 16 bits of the first field: 0x0ee20a75 with kind "Quest" gives "Quest=0ee2".
// Two ids may share a tag, so it suits log lines but not lookups.
template <class Tag>
std::string Tag4(const char* kind, const GuidT<Tag>& uid) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04x", static_cast<unsigned>(uid.a >> 16));
    return std::string(kind) + "=" + digits;
}

CGameData* Data() { return g_Application ? g_Application->GetGameData() : nullptr; }

// Null stands for no application, no game data or an unknown item. Callers use this to tell
// whether a quest's award names a real item.
CInventoryItem* FindItem(const GuidT<GUID_INVENTORY_ITEM>& item) {
    CGameData* data = Data();
    if (!data)
        return nullptr;
    auto* node = data->m_items.Find(item);
    return node ? node->GetValue() : nullptr;
}

bool IsHiddenObjectType(IScene* scene) {
    return scene && (scene->scenetype == Generated::SceneType_ho || scene->scenetype == Generated::SceneType_pair_ho ||
                     scene->scenetype == Generated::SceneType_cardinal_ho);
}

// The pocket scene of layer 3, else of layer 2, else the game scene of layer 0.
IScene* SceneToTell(IQuestHost& host) { return PlayScene(host, false); }

// Key of the string group in which ShowAwardMessage looks up ITEM_FOUND and ITEM_FOUND_PLURAL.
const char* const kItemMessageStrings = "0ee20a75-5245-4191-a457-5906c673dc32";

} // namespace

std::string QuestTag(const GuidT<GUID_QUEST>& uid) { return Tag4("Quest", uid); }
std::string SceneTag(const GuidT<GUID_SCENE>& uid) { return Tag4("Scene", uid); }
std::string ItemTag(const GuidT<GUID_INVENTORY_ITEM>& uid) { return Tag4("Item", uid); }
std::string WidgetTag(const GuidT<GUID_WIDGET>& uid) { return Tag4("Widget", uid); }

// An empty list gives true, so CompleteQuest is not held back by it. CheckQuests therefore tests
// for an empty list itself before it completes a quest by this rule.
bool CQuestEngine::AreFinishQuestsCompleted(const CQuest& quest) const {
    // A quest missing from the store can never complete, so a list naming
    // one never holds: whoever asks (the engine before it completes a quest,
    // a scene before it offers one) gets the same answer.
    for (const auto& q : quest.FinishAfter)
        if (!FindQuest(q) || !IsQuestCompleted(q))
            return false;
    return true;
}

bool CQuestEngine::AreFinishQuestsCompleted(const GuidT<GUID_QUEST>& quest) const {
    const CQuest* q = FindQuest(quest);
    return q && AreFinishQuestsCompleted(*q);
}

// --- events -------------------------------------------------------------------

void CQuestEngine::OnSceneVisited(const GuidT<GUID_SCENE>& scene) {
    GetQuestLog().SetColor(3) << "Scene visited: " << SceneTag(scene);
    // Recorded before the check, because an OBJ_VISIT quest is met through IsSceneVisited.
    m_visited.insert(scene);
    CheckQuests();
}

// Records the completion and schedules the closing of the scenes shown above the game scene. If
// the completed scene is the subpocket itself, only that one closes, and the pocket and character
// dialog stay open.
void CQuestEngine::OnSceneCompleted(const GuidT<GUID_SCENE>& scene) {
    GetQuestLog() << "Scene/Minigame completed: " << SceneTag(scene);
    m_completedScenes.insert(scene);
    IQuestHost& host = GetQuestHost();
    // A pocket, looked up again when the time comes: one replaced meanwhile stays.
    auto closePocketLater = [&host](const GuidT<GUID_SCENE>& uid) {
        // Captures the id by value and not the scene pointer, since the scene may be gone when the
        // call runs. The host is captured by reference and has to outlive the delay.
        host.ScheduleOnApplication(300, [&host, uid] {
            for (int layer : {SUBPOCKET, POCKET}) {
                IScene* s = host.GetScene(layer);
                if (IsPocketScene(s) && s->uid == uid) {
                    host.ClosePocket(s);
                    return;
                }
            }
        });
    };
    bool stop = false;
    IScene* sub = host.GetScene(SUBPOCKET);
    if (IsPocketScene(sub)) {
        closePocketLater(sub->uid);
        stop = sub->uid == scene;
    }
    if (!stop) {
        if (IScene* pocket = host.GetScene(POCKET); IsPocketScene(pocket))
            closePocketLater(pocket->uid);
        if (IScene* dialog = host.GetScene(CHARACTER_DIALOG); IsCharacterDialogScene(dialog)) {
            const GuidT<GUID_SCENE> uid = dialog->uid;
            host.ScheduleOnApplication(300, [&host, uid] {
                IScene* s = host.GetScene(CHARACTER_DIALOG);
                if (IsCharacterDialogScene(s) && s->uid == uid)
                    host.CloseCharacterDialog(s);
            });
        }
    }
    CheckQuests();
}

void CQuestEngine::OnItemUsed(const GuidT<GUID_INVENTORY_ITEM>& item) {
    GetQuestLog() << "Used: " << ItemTag(item);
    m_usedItems.insert(item);
    CheckQuests();
}

void CQuestEngine::OnMultiUseItemUsed(const GuidT<GUID_INVENTORY_ITEM>& item, const GuidT<GUID_WIDGET>& widget) {
    GetQuestLog() << "Miltiuse Item Used: " << ItemTag(item) << " at " << WidgetTag(widget);
    // Stored as a pair, so one item used at two widgets counts as two separate facts. CheckQuests
    // looks for the pair of objectiveItem and multiuse_target.
    m_multiUse.insert({item, widget});
    CheckQuests();
}

// Completes the first active OBJ_CLICK quest that names the widget and flips the flag of
// OBJ_CONDITIONAL quests met before it. True means that such a click quest was found;
// CompleteQuest applies its own conditions on top.
bool CQuestEngine::OnObjectClicked(const GuidT<GUID_SCENE>& scene, const GuidT<GUID_WIDGET>& widget) {
    std::string name;
    if (g_Application) {
        IScene* s = g_Application->FindSceneByGuid(scene);
        if (IWidget* w = s ? s->FindWidget(widget) : nullptr)
            name = w->id;
    }
    GetQuestLog().SetColor(3) << "Object clicked: " << SceneTag(scene) << " " << WidgetTag(widget) << ":" << name;
    const std::string target = GuidToString(widget);
    bool completed = false;
    // A copy, because CompleteQuest erases from m_active and its scripts may start further quests.
    const TQuestSet active = m_active;
    for (const auto& uid : active) {
        CQuest* q = FindQuest(uid);
        if (!q || q->objparam != target)
            continue;
        if (q->obj == OBJ_CLICK) {
            CompleteQuest(uid);
            completed = true;
            break;
        }
        if (q->obj == OBJ_CONDITIONAL)
            q->is_conditional = !q->is_conditional;
    }
    CheckQuests();
    return completed;
}

// The counter is shared by all engines in the process, so a stamp from one engine does not turn up
// again in another. The first stamp is 1, which leaves 0 free.
uint64_t CQuestEngine::NewStamp() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

void CQuestEngine::OnScriptObjectiveReached(const std::string& text) {
    GetQuestLog() << "Script objective reached: " << text;
    // The stamp changes only when the text is new; reaching the same objective again still checks
    // the quests but leaves the stamp alone.
    if (m_objectives.insert(text).second)
        m_objectivesStamp = NewStamp();
    CheckQuests();
}

// A repeated find does nothing, not even the sound. The item counts as found even without an
// interface scene, which only the pick-up notice needs. No quest check is made here, so an
// OBJ_FINDITEM quest completes at the next CheckQuests.
void CQuestEngine::OnItemFound(const GuidT<GUID_INVENTORY_ITEM>& item, bool playSound) {
    if (IsItemFound(item))
        return;
    IQuestHost& host = GetQuestHost();
    if (playSound)
        host.PlaySound("object_find");
    GetQuestLog().SetColor(3) << "Item found: " << ItemTag(item);
    m_foundItems.insert(item);
    if (!host.HasUiScene())
        return;
    if (CInventoryItem* def = FindItem(item))
        host.OnItemPicked(item, def->type == Generated::ItemType_magic);
}

// --- quest operations -----------------------------------------------------------

IScene* CQuestEngine::CurrentScene(bool withDialog) const {
    return PlayScene(GetQuestHost(), withDialog);
}

// Starts a quest if the game scene is free, the quest is known and not completed, and a current
// scene exists. A quest that is already active is not refused: RestartSceneQuests relies on that,
// and CheckQuests filters such quests out beforehand.
void CQuestEngine::StartQuest(const GuidT<GUID_QUEST>& uid) {
    IQuestHost& host = GetQuestHost();
    if (m_retired || !host.IsGameSceneFree())
        return;
    CQuest* quest = FindQuest(uid);
    if (!quest) {
        GetQuestLog().BeginError() << "Quest start: " << QuestTag(uid) << " not in database";
        GetQuestLog();
        return;
    }
    if (IsQuestCompleted(uid))
        return;
    IScene* current = CurrentScene();
    if (!current)
        return;
    // Quests of these types start only while their own scene is the current one; an OBJ_VISIT
    // quest, for example, may start from any scene.
    const bool sceneBound = quest->obj == OBJ_NONE || quest->obj == OBJ_SCRIPT || quest->obj == OBJ_TIMER ||
                            quest->obj == OBJ_MSGBOX;
    if (sceneBound && quest->scene != current->uid)
        return;
    // One unfinished predecessor is enough to park the quest in m_pending, from where CheckQuests
    // tries it again.
    for (const auto& before : quest->StartAfter) {
        if (!IsQuestCompleted(before)) {
            m_pending.insert(uid);
            return;
        }
    }
    // The id is still needed after this erase, so uid must not be a reference into m_pending.
    // StartInTurn passes elements of a separate list.
    m_pending.erase(uid);
    m_active.insert(uid);
    // Within a series whose scenes were already refreshed, only a note is left that a refresh is
    // due; StartInTurn makes it at the end.
    if (!m_batches.empty() && m_batches.back().refreshed) {
        m_batches.back().owed = true;
    } else {
        // Comes after the insert into m_active, so the scenes already see the quest as active.
        RefreshQuestScenes();  // runs the scenes' quest scripts
        if (m_retired)
            return;
        if (!m_batches.empty())
            m_batches.back().refreshed = true;
    }
    GetQuestLog().SetColor(10) << "Quest start: " << quest->id << " -- " << QuestTag(uid);
    if (quest->IsTaskVisible())
        m_hintQuest = uid;
    OnStart(*quest);
    if (m_retired)
        return;
    for (int layer = LAYER_COUNT - 1; layer >= 0; --layer) {
        IScene* s = host.GetScene(layer);
        if (!s)
            continue;
        // The scheduled call runs later, so it gets its own copy of the quest. Being taken after
        // OnStart, the copy holds the new startTime and dueTime.
        const CQuest copy(*quest);
        host.ScheduleOnScene(s, 50, [&host, s, copy] { host.NotifyQuestStarted(s, copy); });
    }
    // Read again, because the start text and script in OnStart may have changed which scene is
    // current.
    IScene* now = CurrentScene();
    if (IsCharacterDialogScene(now) && now->uid == quest->scene)
        host.ReshowDialog(now);
}

// Carries out the start effects in order: times, start text, start script, then the box that
// belongs to the quest type. The times come first so that they are already set if the script
// triggers a check.
void CQuestEngine::OnStart(CQuest& quest) {
    IQuestHost& host = GetQuestHost();
    quest.startTime = host.GetGameTime();
    // With a start time of 5000 and an objparam of 3000 the quest is due at 8000, and CheckQuests
    // completes it from that time on.
    if (quest.obj == OBJ_TIMER)
        quest.dueTime = quest.startTime + static_cast<uint64_t>(static_cast<int64_t>(Generated::StringToInt(quest.objparam)));
    if (quest.startText && quest.startText->uitype == Generated::MessageType_ok)
        host.ShowMessageBox(*quest.startText);
    host.RunScript(quest.s_start, "Quest.OnStart");
    if (m_retired)
        return;
    if (quest.obj == OBJ_MSGBOX) {
        // A valid award takes precedence. Otherwise the text comes from the string group whose key
        // has the same four GUID fields as the quest, under "MESSAGE"; without that entry no box
        // appears.
        if (FindItem(quest.award)) {
            ShowAwardMessage(quest);
        } else if (CGameData* data = Data()) {
            const GuidT<GUID_STRING> key(quest.uid.a, quest.uid.b, quest.uid.c, quest.uid.d);
            CIntlString::TGroup* group = data->m_strings.GetGroup(key, false);
            if (group && group->count("MESSAGE")) {
                host.CloseDialogLayer();
                host.ShowMessageBox((*group)["MESSAGE"]);
            }
        }
    } else if (quest.obj == OBJ_YESNO) {
        host.SetMessageBoxQuest(quest.uid);
        if (quest.startText)
            host.ShowYesNoBox(*quest.startText);
    }
}

// Builds the text from the item's title and the shared message pattern, then shows it with the
// award. If the pattern is not found the text stays empty, but the box is still requested.
void CQuestEngine::ShowAwardMessage(const CQuest& quest) {
    IQuestHost& host = GetQuestHost();
    CGameData* data = Data();
    CInventoryItem* item = FindItem(quest.award);
    host.SetMessageBoxQuest(quest.uid);
    std::string name = "Invalid item name";
    if (data) {
        const GuidT<GUID_STRING> key(quest.award.a, quest.award.b, quest.award.c, quest.award.d);
        CIntlString::TGroup* group = data->m_strings.GetGroup(key, false);
        if (group && group->count("TITLE"))
            name = (*group)["TITLE"].text;
    }
    host.CloseDialogLayer();
    std::string text;
    if (data) {
        CIntlString::TGroup* group = data->m_strings.GetGroup(GuidFromString(kItemMessageStrings), false);
        const char* code = item && item->plural ? "ITEM_FOUND_PLURAL" : "ITEM_FOUND";
        if (group && group->count(code)) {
            text = (*group)[code].text;
            // The 5 is the length of "{ITM}". The search resumes behind the inserted name, so a
            // title that itself contains "{ITM}" cannot cause an endless loop. "Found {ITM}" with
            // the title "Key" becomes "Found Key!".
            for (size_t at = text.find("{ITM}"); at != std::string::npos; at = text.find("{ITM}", at + name.size()))
                text.replace(at, 5, name);
            text += "!";
        }
    }
    host.ShowItemMessageBox(text, quest.award);
}

// Does not ask whether the quest was ever started: CompleteUseItemQuests completes inactive ones
// too, while CompleteStartedQuest adds that test. Unmet FinishAfter quests make it return without
// any change.
void CQuestEngine::CompleteQuest(const GuidT<GUID_QUEST>& uid) {
    CQuest* quest = FindQuest(uid);
    if (m_retired || !quest || IsQuestCompleted(uid) || !AreFinishQuestsCompleted(*quest))
        return;
    // Both sets change before the effects run, so a script that re-enters finds the quest
    // completed and cannot award it twice. As uid is used after the erase, it must not refer to an
    // element of m_active.
    m_active.erase(uid);
    m_completed.insert(uid);
    OnComplete(*quest);
    if (m_retired)
        return;
    IQuestHost& host = GetQuestHost();
    if (IScene* s = SceneToTell(host))
        host.NotifyQuestCompleted(s, *quest);
    if (m_retired)
        return;
    RefreshQuestScenes();
    if (m_retired)
        return;
    IScene* dialog = host.GetScene(CHARACTER_DIALOG);
    if (IsCharacterDialogScene(dialog) && dialog->uid == quest->scene)
        host.ReshowDialog(dialog);
}

// Gives the award, leaves a finished hidden object scene or minigame, shows the finish text and
// runs the end script, in that order.
void CQuestEngine::OnComplete(CQuest& quest) {
    IQuestHost& host = GetQuestHost();
    IScene* game = host.GetScene(SCENE);
    if (FindItem(quest.award)) {
        // The item is given even where it cannot fly: the clicked widget may
        // be gone and the interface scene may not exist.
        const GuidT<GUID_WIDGET> from =
            quest.obj == OBJ_CLICK ? StringToGuid<GUID_WIDGET>(quest.objparam) : GuidT<GUID_WIDGET>();
        host.AwardItem(quest.award, from);
        if (IsHiddenObjectType(game))
            host.NavigateBack(game);
    }
    // The award's picked-up event runs the interface's script.
    if (m_retired) {
        // Logged here as well, because the early return would otherwise leave the completion out
        // of the quest log.
        GetQuestLog().SetColor(10) << "Quest completed: " << quest.id << " -- " << QuestTag(quest.uid);
        return;
    }
    if (quest.obj == OBJ_MG && game && game->scenetype == Generated::SceneType_mg)
        host.NavigateBack(game);
    if (quest.finishText && quest.finishText->uitype == Generated::MessageType_ok)
        host.ShowMessageBox(*quest.finishText);
    host.RunScript(quest.s_end, "Quest.OnComplete");
    GetQuestLog().SetColor(10) << "Quest completed: " << quest.id << " -- " << QuestTag(quest.uid);
}

void CQuestEngine::CheckQuests() {
    if (m_retired)
        return;
    // Done ahead of the next test, so the markers are updated even while the game scene is not
    // free and no quest may change.
    UpdateAllCharacterMarkers();
    IQuestHost& host = GetQuestHost();
    if (!host.IsGameSceneFree())
        return;
    const uint64_t now = host.GetGameTime();
    // Completing a quest changes m_active, so the loop walks a copy. An id that was completed
    // meanwhile is turned away by CompleteQuest.
    const TQuestSet active = m_active;
    for (const auto& uid : active) {
        CQuest* q = FindQuest(uid);
        if (!q)
            continue;
        // The rule completes a quest only once there was something to wait for.
        if (q->complete_after_pr_q && !q->FinishAfter.empty() && AreFinishQuestsCompleted(*q)) {
            CompleteQuest(uid);
            continue;
        }
        bool met = false;
        switch (q->obj) {
        case OBJ_MG:
            met = IsSceneCompleted(StringToGuid<GUID_SCENE>(q->objparam));
            break;
        case OBJ_VISIT:
            met = IsSceneVisited(StringToGuid<GUID_SCENE>(q->objparam));
            break;
        case OBJ_FINDITEM:
            met = IsItemFound(StringToGuid<GUID_INVENTORY_ITEM>(q->objparam));
            break;
        case OBJ_SCRIPT:
        case OBJ_MSGBOX:
            met = IsObjectiveReached(q->objparam);
            break;
        case OBJ_TIMER:
            met = now >= q->dueTime;
            break;
        case OBJ_USEITEM:
            // A multiquest needs the item used at its own target widget; otherwise any recorded
            // use of the item will do.
            met = q->multiquest ? m_multiUse.count({q->objectiveItem, q->multiuse_target}) != 0
                                : IsItemUsed(q->objectiveItem);
            break;
        // Other types, such as OBJ_CLICK and OBJ_YESNO, are not met by a check. OnObjectClicked
        // completes the click quests.
        default:
            break;
        }
        if (!met)
            continue;
        CompleteQuest(uid);
        // One use of an ordinary item also settles the other quests in the store that wait for it,
        // including those not started yet.
        if (q->obj == OBJ_USEITEM && !q->multiquest)
            CompleteUseItemQuests(q->objectiveItem);
    }
    if (m_retired)
        return;
    // StartInTurn asks this right before each start, so a quest that an earlier start has already
    // begun or completed is left out.
    const auto notStarted = [this](const GuidT<GUID_QUEST>& uid) {
        return !IsQuestActive(uid) && !IsQuestCompleted(uid);
    };
    StartInTurn(std::vector<GuidT<GUID_QUEST>>(m_pending.begin(), m_pending.end()), notStarted);
    if (m_retired)
        return;

    std::vector<IScene*> shown;
    if (IScene* s = host.GetScene(DIALOG); IsGameScene(s))
        shown.push_back(s);
    if (IScene* s = host.GetScene(CHARACTER_DIALOG); IsCharacterDialogScene(s))
        shown.push_back(s);
    if (IScene* s = host.GetScene(SUBPOCKET); IsPocketScene(s))
        shown.push_back(s);
    if (IScene* s = host.GetScene(POCKET); IsPocketScene(s))
        shown.push_back(s);
    if (IScene* s = host.GetScene(SCENE); IsGameScene(s))
        shown.push_back(s);
    // Ids are collected before anything starts, since a start script may replace a scene and leave
    // its pointer dangling.
    std::vector<GuidT<GUID_SCENE>> uids;
    for (IScene* s : shown)
        uids.push_back(s->uid);
    CQuestGroupedStorage* store = GetQuestStore();
    for (const auto& sceneUid : uids) {
        auto* group = store ? store->GetGroup(sceneUid, false, false) : nullptr;
        if (!group)
            continue;
        // The ids are copied out of the group, so the starts do not run while it is being
        // iterated.
        std::vector<GuidT<GUID_QUEST>> quests;
        for (const auto& kv : *group)
            quests.push_back(kv.first);
        StartInTurn(quests, notStarted);
    }
}

// Runs the start effects again for this scene's active quests that have the restart flag. For a
// timer quest this also sets a new dueTime.
void CQuestEngine::RestartSceneQuests(const GuidT<GUID_SCENE>& scene) {
    StartInTurn(std::vector<GuidT<GUID_QUEST>>(m_active.begin(), m_active.end()),
                [this, &scene](const GuidT<GUID_QUEST>& uid) {
                    const CQuest* q = FindQuest(uid);
                    return q && q->scene == scene && q->restart && !IsQuestCompleted(uid);
                });
}

void CQuestEngine::StartInTurn(const std::vector<GuidT<GUID_QUEST>>& quests,
                               const std::function<bool(const GuidT<GUID_QUEST>&)>& wanted) {
    // Each start used to make the scenes re-apply every quest state of the
    // scene (and run its state scripts), so a scene with many quests took
    // time and script runs growing with the square of their number. A lone
    // start still refreshes the scenes before its start effects; within a
    // series only the first does, and the scenes catch up once at its end.
    struct TGuard {
        // The batches form a stack. A start script may lead to another StartInTurn, which then
        // works on its own entry, and the destructor removes the entry even when a start throws.
        std::vector<TStartBatch>& batches;
        explicit TGuard(std::vector<TStartBatch>& b) : batches(b) { batches.emplace_back(); }
        ~TGuard() { batches.pop_back(); }
    };
    bool owed = false;
    {
        TGuard guard(m_batches);
        for (const auto& uid : quests)
            if (!m_retired && wanted(uid))
                StartQuest(uid);
        // Must be read before the guard drops the entry. For three successful starts the first
        // refreshes at once, the other two only set owed, and the refresh below makes two in total
        // instead of three.
        owed = m_batches.back().owed;
    }
    // A retired engine's scenes belong to the game that replaced it.
    if (owed && !m_retired)
        RefreshQuestScenes();
}

void CQuestEngine::CompleteStartedQuest(const GuidT<GUID_QUEST>& quest) {
    if (FindQuest(quest) && IsQuestActive(quest))
        CompleteQuest(quest);
}

// Changes the sets directly and skips CompleteQuest, so no award, text, script or scene refresh
// results.
void CQuestEngine::CompleteActiveQuestsOfType(EObjectiveType type, bool needsFinish) {
    const TQuestSet active = m_active;
    for (const auto& uid : active) {
        CQuest* q = FindQuest(uid);
        if (!q || q->obj != type)
            continue;
        if (needsFinish && !AreFinishQuestsCompleted(*q))
            continue;
        m_active.erase(uid);
        m_completed.insert(uid);
    }
}

// Dropped quests are neither active nor completed afterwards, so CheckQuests may start them afresh
// once their conditions hold.
void CQuestEngine::DropHiddenActiveQuestsOfType(EObjectiveType type) {
    const TQuestSet active = m_active;
    for (const auto& uid : active) {
        CQuest* q = FindQuest(uid);
        if (q && q->obj == type && !q->IsTaskVisible())
            m_active.erase(uid);
    }
}

// Settles message box quests without showing their boxes again. Hidden timers are dropped, and one
// that starts again gets a new dueTime.
void CQuestEngine::OnLoaded() {
    CompleteActiveQuestsOfType(OBJ_MSGBOX, true);
    DropHiddenActiveQuestsOfType(OBJ_TIMER);
}

void CQuestEngine::CompleteUseItemQuests(const GuidT<GUID_INVENTORY_ITEM>& item) {
    CQuestGroupedStorage* store = GetQuestStore();
    if (!store || !IsItemUsed(item))
        return;
    // The matches are gathered first, because CompleteQuest runs scripts that could disturb a walk
    // through the store. Each is tested again afterwards, as an earlier completion may have
    // included it.
    std::vector<GuidT<GUID_QUEST>> matching;
    for (const auto& kv : store->GetAll())
        if (kv.second && !kv.second->multiquest && kv.second->objectiveItem == item)
            matching.push_back(kv.first);
    for (const auto& uid : matching)
        if (!IsQuestCompleted(uid))
            CompleteQuest(uid);
}

// An ordinary item is used up after its first use. A multi-use or unknown item is used up when no
// uncompleted multiquest of type OBJ_USEITEM names it, whether or not that quest has started;
// without a store the answer is true.
bool CQuestEngine::IsItemUsedUp(const GuidT<GUID_INVENTORY_ITEM>& item) {
    CInventoryItem* def = FindItem(item);
    if (def && !def->multiquest)
        return IsItemUsed(item);
    CQuestGroupedStorage* store = GetQuestStore();
    if (!store)
        return true;
    for (const auto& kv : store->GetAll()) {
        const CQuest* q = kv.second;
        if (q && q->obj == OBJ_USEITEM && q->multiquest && q->objectiveItem == item && !IsQuestCompleted(q->uid)) {
            GetAppLog().SetColor(2) << "item must be used in " << FormatGuid(q->uid);
            return false;
        }
    }
    return true;
}

// Rebuilds the list in the order of m_active, leaving out quests that are hidden or have no task
// text.
void CQuestEngine::RefreshTaskList() {
    m_taskList.clear();
    for (const auto& uid : m_active) {
        const CQuest* q = FindQuest(uid);
        if (q && q->IsTaskVisible() && q->taskText)
            m_taskList.push_back(q->taskText->text);
    }
}

void CQuestEngine::UpdateAllCharacterMarkers() {
    IQuestHost& host = GetQuestHost();
    for (int layer = LAYER_COUNT - 1; layer >= 0; --layer) {
        IScene* s = host.GetScene(layer);
        if (IsGameScene(s))
            host.UpdateCharacterMarkers(s);
    }
}

void CQuestEngine::RefreshQuestScenes() {
    // Cleared before the refresh and not after it, so a start made by a script during the refresh
    // can ask for another one. After a nested series has ended, this also settles what the outer
    // series owed.
    if (!m_batches.empty())
        m_batches.back().owed = false;
    IQuestHost& host = GetQuestHost();
    IScene* scene = host.GetScene(SCENE);
    // Without a game scene the pockets are not refreshed either.
    if (!scene)
        return;
    host.RefreshQuestScene(scene);
    if (IScene* pocket = host.GetScene(POCKET))
        host.RefreshQuestScene(pocket);
    if (IScene* sub = host.GetScene(SUBPOCKET); IsPocketScene(sub))
        host.RefreshQuestScene(sub);
}

} // namespace Quest
} // namespace Orv
