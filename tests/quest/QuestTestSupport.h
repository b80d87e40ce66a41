/*
 * Lets a test drive the quest engine and read back what it did as text. A test derived from
 * QuestBench stores quests with Add, puts scenes into host.layers and calls the engine. The
 * engine's requests reach CRecordingHost, which registers itself as the global quest host, and end
 * up as lines in calls or as entries in later. Delayed calls do not run by themselves: the test
 * has to move the clock with Advance.
 */
#pragma once
// The quest engine's test bench: quests stored straight into a real game
// data object, stand-in scenes on the layers, and a host that records every
// effect and keeps the delayed calls until the test's clock reaches them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Scenery/core/IScene.h"
#include "data/GameData.h"
#include "data/Quest.h"
#include "quest/QuestEngine.h"
#include "quest/QuestHost.h"
#include "support/FolderTest.h"
#include "support/GameDataApplication.h"

namespace QuestTest {

using Orv::GuidT;
using Orv::Quest::CQuest;

inline GuidT<Orv::GUID_QUEST> Q(const std::string& t) { return Orv::StringToGuid<Orv::GUID_QUEST>(t); }
inline GuidT<Orv::GUID_SCENE> S(const std::string& t) { return Orv::StringToGuid<Orv::GUID_SCENE>(t); }
inline GuidT<Orv::GUID_WIDGET> W(const std::string& t) { return Orv::StringToGuid<Orv::GUID_WIDGET>(t); }
inline GuidT<Orv::GUID_INVENTORY_ITEM> I(const std::string& t) {
    return Orv::StringToGuid<Orv::GUID_INVENTORY_ITEM>(t);
}

// A scene that is only its record: uid and type.
class CStandInScene : public Orv::IScene {
public:
    CStandInScene(const std::string& id, Generated::SceneType type) {
        // Both fields are inherited, so they are set in the body; an initialiser list cannot name
        // them.
        uid = S(id);
        scenetype = type;
    }
};

class CRecordingHost : public Orv::Quest::IQuestHost {
public:
    // A call waiting for its time. The due value is a point on the host's clock, not a delay: a
    // delay of 300 asked for at clock 1000 gives 1300.
    struct TLater {
        uint64_t due;
        std::function<void()> call;
    };

    uint64_t clock = 0;
    // The scenes belong to the test, which must keep them alive while they are listed. Null means
    // that the layer is empty.
    Orv::IScene* layers[Orv::LAYER_COUNT] = {};
    bool gameSceneFree = true;
    bool uiScene = true;
    std::vector<std::string> calls;
    std::vector<TLater> later;
    // Runs in place of a script text when set.
    std::function<void(const std::string&)> scripts;

    // The destructor clears the registration whichever host is set, so two hosts must not live at
    // the same time.
    CRecordingHost() { Orv::Quest::SetQuestHost(this); }
    ~CRecordingHost() override { Orv::Quest::SetQuestHost(nullptr); }

    // Moves the clock on and runs the delayed calls that came due, in due order.
    void Advance(uint64_t ms) {
        // The clock jumps to its end value first, so the calls see that time and not their own due
        // time. From clock 0, with calls due at 100 and 300, Advance(300) runs both at clock 300.
        // If one of them schedules a call with delay 50, it is due at 350 and stays in the list;
        // one with delay 0 still runs in this Advance.
        clock += ms;
        for (;;) {
            // The search starts afresh each round because a call may have added entries. Of
            // several entries with the same due time min_element finds the first, so they run in
            // the order they were scheduled.
            auto due = std::min_element(later.begin(), later.end(),
                                        [](const TLater& a, const TLater& b) { return a.due < b.due; });
            if (due == later.end() || due->due > clock)
                return;
            // The call is copied out and its entry erased before it runs. It may schedule more,
            // which can move the vector's storage and make the iterator invalid, and an entry left
            // in place would be found again.
            auto call = due->call;
            later.erase(due);
            call();
        }
    }
    bool Called(const std::string& what) const { return std::find(calls.begin(), calls.end(), what) != calls.end(); }

    uint64_t GetGameTime() override { return clock; }
    // The layer is not checked, so it must lie from 0 to LAYER_COUNT - 1.
    Orv::IScene* GetScene(int layer) override { return layers[layer]; }
    bool IsGameSceneFree() override { return gameSceneFree; }
    // The scene is not remembered: both kinds of delayed call share one list, so this one runs
    // even if its scene has left the layer by then.
    void ScheduleOnScene(Orv::IScene* s, uint64_t delay, const std::function<void()>& call) override {
        later.push_back({clock + delay, call});
    }
    void ScheduleOnApplication(uint64_t delay, const std::function<void()>& call) override {
        later.push_back({clock + delay, call});
    }
    void RefreshQuestScene(Orv::IScene* s) override { calls.push_back("refresh " + Name(s)); }
    void NotifyQuestStarted(Orv::IScene* s, const CQuest& q) override {
        calls.push_back("started " + q.id + " to " + Name(s));
    }
    void NotifyQuestCompleted(Orv::IScene* s, const CQuest& q) override {
        calls.push_back("completed " + q.id + " to " + Name(s));
    }
    void ReshowDialog(Orv::IScene* s) override { calls.push_back("reshow " + Name(s)); }
    void NavigateBack(Orv::IScene* s) override { calls.push_back("back " + Name(s)); }
    void ClosePocket(Orv::IScene* s) override { calls.push_back("close pocket " + Name(s)); }
    void CloseCharacterDialog(Orv::IScene* s) override { calls.push_back("close dialog " + Name(s)); }
    void CloseDialogLayer() override { calls.push_back("close DIALOG"); }
    void SetMessageBoxQuest(const GuidT<Orv::GUID_QUEST>& q) override {
        calls.push_back("box quest " + Orv::GuidToString(q).substr(0, 8));
    }
    void ShowMessageBox(const Orv::TIntlText& t) override { calls.push_back("box " + t.text); }
    void ShowYesNoBox(const Orv::TIntlText& t) override { calls.push_back("yesno " + t.text); }
    void ShowItemMessageBox(const std::string& text, const GuidT<Orv::GUID_INVENTORY_ITEM>&) override {
        calls.push_back("item box " + text);
    }
    void RunScript(const std::string& statements, const std::string& context) override {
        if (statements.empty())
            return;
        calls.push_back("script " + statements);
        if (scripts)
            scripts(statements);
    }
    void AwardItem(const GuidT<Orv::GUID_INVENTORY_ITEM>& item, const GuidT<Orv::GUID_WIDGET>& from) override {
        calls.push_back("award " + Orv::GuidToString(item).substr(0, 8) +
                        (from.IsNull() ? "" : " from " + Orv::GuidToString(from).substr(0, 8)));
    }
    void OnItemPicked(const GuidT<Orv::GUID_INVENTORY_ITEM>& item, bool magic) override {
        calls.push_back(std::string(magic ? "magic picked " : "picked ") + Orv::GuidToString(item).substr(0, 8));
    }
    bool HasUiScene() override { return uiScene; }
    void PlaySound(const std::string& code) override { calls.push_back("sound " + code); }

private:
    // Only the first eight characters are kept, so scenes of one test must differ within them to
    // be told apart.
    static std::string Name(Orv::IScene* s) { return s ? Orv::GuidToString(s->uid).substr(0, 8) : "none"; }
};

// Each test in a folder of its own with the logs open, a game data object
// with the quests the test stores, and the recording host.
class QuestBench : public OrvTest::CFolderTest {
protected:
    QuestBench() : OrvTest::CFolderTest("orv-quest-engine") {}

    void SetUp() override {
        OrvTest::CFolderTest::SetUp();
        app.reset(new OrvTest::CGameDataApplication(m_dir.string()));
    }
    void TearDown() override {
        // The reverse of SetUp: the application goes before the folder it was given.
        app.reset();
        OrvTest::CFolderTest::TearDown();
    }

    // Stores a quest of the scene; the caller sets the rest on the answer.
    CQuest& Add(const std::string& uid, const std::string& id, const std::string& scene,
                Orv::Quest::EObjectiveType obj, const std::string& objparam = "") {
        CQuest* q = app->Data().m_quests.CreateQuest();
        q->uid = Q(uid);
        q->id = id;
        q->scene = S(scene);
        q->obj = obj;
        q->objparam = objparam;
        // One text fills both the plain parameter and the item GUID, so a test passes a single
        // argument for either kind of objective.
        q->objectiveItem = I(objparam);
        app->Data().m_quests.AddQuest(nullptr, q->uid, q);
        // This is the object handed to the store, so what the caller sets on it afterwards changes
        // the stored quest.
        return *q;
    }
    std::vector<std::string> QuestLog(bool errors = false) const {
        Orv::GetQuestLog();  // ends the open line
        return OrvTest::LogTexts(OrvTest::ReadLogEntries(m_dir / "log" / "QuestLog.html"), errors);
    }

    // The application exists only between SetUp and TearDown, while host and engine live as long
    // as the fixture. The host is declared before the engine, so it is registered before the
    // engine is built and outlives it.
    std::unique_ptr<OrvTest::CGameDataApplication> app;
    CRecordingHost host;
    Orv::Quest::CQuestEngine engine;
};

} // namespace QuestTest
