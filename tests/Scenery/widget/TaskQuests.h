#pragma once
// For the task-list tests: an application with a saved game of its own,
// and active quests of a scene whose task texts are given.

#include <string>
#include <vector>

#include "WidgetTestSupport.h"
#include "data/Quest.h"
#include "quest/SavedGame.h"
#include "resources/IntlString.h"

namespace WidgetTest {

class CTaskApp : public CTestApp {
public:
    Orv::CSavedGame* GetSavedGame() override { return &game; }
    Orv::CSavedGame game;
};

// One visible quest per text, started in the saved game's quest engine,
// whose task list is then rebuilt.
inline void StartTaskQuests(CTestApp& app, Orv::CSavedGame& game, const Orv::GuidT<Orv::GUID_SCENE>& scene,
                            const std::vector<std::string>& texts) {
    for (size_t i = 0; i < texts.size(); ++i) {
        const Orv::GuidT<Orv::GUID_QUEST> uid(1, 0, 0, uint32_t(i + 1));
        const auto group = Orv::GuidT<Orv::GUID_STRING>(1, 0, 0, uint32_t(i + 1));
        Orv::TIntlText text;
        text.uid = group;
        text.type = "TASK";
        text.text = texts[i];
        app.gameData.m_strings.SetText(group, "TASK", text);
        Orv::Quest::CQuest* q = app.gameData.m_quests.CreateQuest();
        q->uid = uid;
        q->id = "task" + std::to_string(i);
        q->scene = scene;
        q->vis = true;
        q->taskText = app.gameData.m_strings.GetText(group, "TASK");
        app.gameData.m_quests.AddQuest(nullptr, uid, q);
        game.GetQuestEngine().StartQuest(uid);
    }
    game.GetQuestEngine().RefreshTaskList();
}

} // namespace WidgetTest
