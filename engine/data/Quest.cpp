/*
 * Reads quest files into the game data's store and answers look-ups on it. LoadQuests has
 * CQuest::Read fill a new quest for each usable file and hands it to AddQuest, which files it
 * under its scene; from then on the store owns it. Read draws on the string table and the item
 * tree, so both must be loaded before the quests. FindQuest and GetSceneQuests return pointers to
 * the stored quests, which callers must not delete.
 */
#include "data/Quest.h"

#include <algorithm>
#include <map>
#include <set>

#include "data/GameData.h"
#include "platform/IApplication.h"
#include "platform/Log.h"
#include "resources/ResourcePack.h"
#include "resources/XmlReader.h"

namespace Orv {
namespace Quest {

namespace {

CGameData* Data() { return g_Application ? g_Application->GetGameData() : nullptr; }

// The old content goes first, so reading a quest again does not double its lists. A missing
// element gives an empty list, because a null pugixml node has no children.
void ReadList(const pugi::xml_node& element, const char* name, std::vector<GuidT<GUID_QUEST>>& list) {
    list.clear();
    const pugi::xml_node holder = element.child(name);
    for (pugi::xml_node d = holder.child("Data"); d; d = d.next_sibling("Data"))
        list.push_back(StringToGuid<GUID_QUEST>(d.child_value()));
}

bool HasText(const TIntlText* text) { return text && !text->text.empty(); }

} // namespace

void CQuest::Read(const pugi::xml_node& element) {
    Generated::MQuest::Read(element);
    ReadList(element, "StartAfter", StartAfter);
    ReadList(element, "FinishAfter", FinishAfter);
    taskText = startText = finishText = nullptr;
    multiquest = false;
    CGameData* data = Data();
    if (data) {
        // The quest's uid doubles as its key in the string table, retyped part by part.
        const GuidT<GUID_STRING> key(uid.a, uid.b, uid.c, uid.d);
        taskText = data->m_strings.GetText(key, "TASK");
        startText = data->m_strings.GetText(key, "ONSTART");
        finishText = data->m_strings.GetText(key, "ONFINISH");
    }
    objectiveItem = StringToGuid<GUID_INVENTORY_ITEM>(objparam);
    // Only a use-item objective takes the flag from its item. The item is looked up once, here, so
    // one loaded later does not change the quest.
    if (data && obj == OBJ_USEITEM) {
        if (auto* node = data->m_items.Find(objectiveItem))
            multiquest = node->GetValue() && node->GetValue()->multiquest;
    }
    // Kept apart from the live values so that RestoreFileState can put them back without reading
    // the file again.
    m_fileShowHint = show_hint;
    m_fileIsConditional = is_conditional;
}

bool CQuest::IsTaskVisible() const { return vis && (HasText(taskText) || !id.empty()); }

// A hidden quest without task text and with the id find_key gives "[invis] find_key".
std::string CQuest::GetDescription() const {
    std::string out = vis ? "" : "[invis] ";
    return out + (HasText(taskText) ? taskText->text : id);
}

void CQuest::RestoreFileState() {
    startTime = 0;
    dueTime = 0;
    show_hint = m_fileShowHint;
    is_conditional = m_fileIsConditional;
}

CQuestGroupedStorage::~CQuestGroupedStorage() = default;

CQuest* CQuestGroupedStorage::CreateQuest() { return new CQuest(); }

// The quest's scene must be set before this call, since it picks the group. A quest of the same
// uid under another scene is removed first, or the uid would stand in two groups and GetAny could
// still find the old one.
void CQuestGroupedStorage::AddQuest(void*, const GuidT<GUID_QUEST>& key, CQuest* quest) {
    CQuest* old = nullptr;
    if (GetAny(key, old) && old && old->scene != quest->scene) {
        if (TGroup* group = GetGroup(old->scene, false, false))
            group->Remove(key);
    }
    Set(quest->scene, key, quest);
}

void CQuestGroupedStorage::RestoreFileStates() {
    for (auto& kv : GetAll())
        if (kv.second)
            kv.second->RestoreFileState();
}

void LoadQuests(const std::string& locationPath) {
    CGameData* data = Data();
    IResourcePack* pack = GetApplicationPack();
    std::set<std::string> names;
    const TPathTemplate folder = TPathTemplate(locationPath) / "quests";
    if (pack)
        pack->ListFiles(folder, names);

    // The last part of the path names the location: data/locations/KESTRA gives KESTRA. Without a
    // slash, or with one at the very end, the whole path is kept.
    std::string location = locationPath;
    const size_t slash = locationPath.find_last_of('/');
    if (slash != std::string::npos && slash + 1 < locationPath.size())
        location = locationPath.substr(slash + 1);

    // A set of uids, so two files with the same uid count once in the closing log line.
    std::set<GuidT<GUID_QUEST>> stored;
    for (const std::string& name : names) {
        CXmlReader reader(folder / name, "Quest");
        const pugi::xml_node root = reader.GetRoot();
        if (!root || reader.HasParseError()) {
            GetAppLog().BeginError() << "Bad quest file " << name;
            GetAppLog();
            continue;
        }
        if (!data)
            continue;
        CQuest* quest = data->m_quests.CreateQuest();
        // Until AddQuest the quest belongs to this loop, so both early exits below, a failed Read
        // and a null scene, have to delete it.
        try {
            quest->Read(root);
        } catch (const XXmlError& e) {
            delete quest;
            GetQuestLog() << name << " loading error:\n" << e.what();
            continue;
        }
        quest->location = location;
        quest->fileName = name;
        // A quest without a scene has no group to go into, so it is dropped and not counted.
        if (quest->scene.IsNull()) {
            delete quest;
            continue;
        }
        CQuest* old = nullptr;
        // The later file wins. The message is written before AddQuest, while the earlier quest is
        // still the stored one.
        if (data->m_quests.GetAny(quest->uid, old) && old) {
            GetQuestLog().BeginError() << "Quest " << GuidToString(quest->uid) << " of " << name
                                       << " replaces the one of " << old->fileName;
            GetQuestLog();
        }
        data->m_quests.AddQuest(nullptr, quest->uid, quest);
        stored.insert(quest->uid);
    }
    GetQuestLog().SetColor(10) << "Loaded quests for " << locationPath << ": " << static_cast<int>(stored.size());
}

CQuestGroupedStorage* GetQuestStore() {
    CGameData* data = Data();
    return data ? &data->m_quests : nullptr;
}

CQuest* FindQuest(const GuidT<GUID_QUEST>& uid) {
    CQuestGroupedStorage* store = GetQuestStore();
    CQuest* quest = nullptr;
    if (!store || !store->GetAny(uid, quest))
        return nullptr;
    return quest;
}

std::vector<CQuest*> GetSceneQuests(const GuidT<GUID_SCENE>& scene) {
    std::vector<CQuest*> out;
    CQuestGroupedStorage* store = GetQuestStore();
    if (!store)
        return out;
    // One test covers both scene fields, so a quest that starts and ends in this scene is listed
    // once.
    for (const auto& kv : store->GetAll())
        if (kv.second && (kv.second->scene == scene || kv.second->endsceneuid == scene))
            out.push_back(kv.second);
    // The sort is stable, so quests with equal deporder keep the store's order: A, B, C with 2, 1,
    // 2 become B, A, C.
    std::stable_sort(out.begin(), out.end(),
                     [](const CQuest* x, const CQuest* y) { return x->deporder < y->deporder; });
    return out;
}

} // namespace Quest
} // namespace Orv
