// The character dialog on a real scene folder with a real scene script,
// talking to the real quest engine: its frame, the lines its talk quests
// show, the clicks that reach their objectives, and how it closes.
#include <gtest/gtest.h>

#include <boost/python.hpp>

#include "QuestTestSupport.h"
#include "Scenery/animator/EnvelopeAnimator.h"
#include "Scenery/scene/CharacterDialogScene.h"
#include "Scenery/core/SceneHost.h"
#include "Scenery/widget/TextWidget.h"
#include "Scenery/widget/WidgetSet.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ScriptTestUtil.h"

namespace bp = boost::python;
using namespace QuestTest;
using Orv::Quest::OBJ_CLICK;
using Orv::Quest::OBJ_SCRIPT;

namespace {

const std::string kHall = "5c000000-0000-0000-0000-000000000001";
const std::string kTalk = "5c000000-0000-0000-0000-000000000002";
const std::string kFirst = "0b010000-0000-0000-0000-000000000000";
const std::string kSecond = "0b020000-0000-0000-0000-000000000000";
const std::string kThird = "0b030000-0000-0000-0000-000000000000";
const std::string kSilent = "0b000000-0000-0000-0000-000000000000";  // first in order, no TOOLTIP, a click quest
const std::string kMissing = "0b0f0000-0000-0000-0000-000000000000";  // never stored

using TDialog = Orv::CCharacterDialogScene;

// The scenes' view of the quest engine, as the application gives it.
class CEngineSceneHost : public Orv::ISceneHost {
public:
    explicit CEngineSceneHost(Orv::Quest::CQuestEngine& e) : engine(e) { Orv::SetSceneHost(this); }
    ~CEngineSceneHost() override { Orv::SetSceneHost(nullptr); }

    static Orv::TSceneQuest View(const CQuest& q) {
        Orv::TSceneQuest out;
        out.uid = q.uid;
        out.scene = q.scene;
        out.objective = q.obj;
        out.objparam = q.objparam;
        out.finishAfter = q.FinishAfter;
        out.characterName = q.character_name;
        return out;
    }
    std::vector<Orv::TSceneQuest> GetSceneQuests(const GuidT<Orv::GUID_SCENE>& s) override {
        std::vector<Orv::TSceneQuest> out;
        for (const CQuest* q : Orv::Quest::GetSceneQuests(s))
            out.push_back(View(*q));
        return out;
    }
    bool GetQuest(const GuidT<Orv::GUID_QUEST>& uid, Orv::TSceneQuest& out) override {
        const CQuest* q = Orv::Quest::FindQuest(uid);
        if (q)
            out = View(*q);
        return q != nullptr;
    }
    bool IsQuestCompleted(const GuidT<Orv::GUID_QUEST>& q) override { return engine.IsQuestCompleted(q); }
    bool IsQuestActive(const GuidT<Orv::GUID_QUEST>& q) override { return engine.IsQuestActive(q); }
    bool IsQuestStarted(const GuidT<Orv::GUID_QUEST>& q) override { return engine.IsQuestStarted(q); }
    bool AreFinishQuestsCompleted(const GuidT<Orv::GUID_QUEST>& q) override {
        return engine.AreFinishQuestsCompleted(q);
    }
    void OnSceneVisited(const GuidT<Orv::GUID_SCENE>& s) override { engine.OnSceneVisited(s); }
    void CheckQuests() override { engine.CheckQuests(); }
    void OnScriptObjectiveReached(const std::string& objective) override {
        reached.push_back(objective);
        engine.OnScriptObjectiveReached(objective);
    }

    Orv::Quest::CQuestEngine& engine;
    std::vector<std::string> reached;
};

// The quest host that shows and closes the real dialog.
class CDialogQuestHost : public CRecordingHost {
public:
    void ReshowDialog(Orv::IScene* s) override {
        CRecordingHost::ReshowDialog(s);
        if (auto* d = dynamic_cast<TDialog*>(s))
            d->ShowDialog();
    }
    void CloseCharacterDialog(Orv::IScene* s) override {
        CRecordingHost::CloseCharacterDialog(s);
        if (auto* d = dynamic_cast<TDialog*>(s))
            d->CloseLater();
    }
};

// The dialog's folder: a character, its script, and the frame's textures
// (all four, or all but the one named).
void WriteDialog(const OrvTest::TTempFolder& base, const char* without = nullptr) {
    base.Write("scripts/pystartup.py", "import orv\n");
    base.Write("data/locations/LOC/HALL/scene.xml", "<Scene uid=\"" + kHall + "\" scenetype=\"none\"/>");
    base.Write("data/locations/LOC/TALK/scene.xml", "<Scene uid=\"" + kTalk + "\" scenetype=\"character_dialog\"/>");
    base.Write("data/locations/LOC/TALK/widgets.xml",
               "<Scene><Widget uid=\"3c000000-0000-0000-0000-000000000001\" id=\"keeper\" xy=\"500;100\""
               " size=\"200;400\" rgba=\"255;255;255;255\" vis=\"True\"/></Scene>");
    std::string textures = "<Scene>";
    const std::pair<const char*, const char*> frame[] = {{TDialog::kShadowTexture, "1366;768"},
                                                         {TDialog::kWindowTexture, "1086;200"},
                                                         {TDialog::kSkipTexture, "280;200"},
                                                         {TDialog::kSkipRollTexture, "280;200"}};
    for (const auto& t : frame)
        if (!without || std::string(without) != t.first)
            textures += std::string("<Texture uid=\"") + t.first + "\" file=\"f.png\" rawsz=\"" + t.second +
                        "\" format=\"png\"/>";
    base.Write("data/locations/LOC/TALK/tex/textures.xml", textures + "</Scene>");
    base.Write("scripts/LOC_TALK.py",
               "NAMES = []\n"
               "class LOC_TALK:\n"
               "    def __init__(self, layer):\n"
               "        self.layer = layer\n"
               "    def INIT_CHARACTER_DIALOG_TEXT(self, name):\n"
               "        NAMES.append(name)\n");
}

// The speaker the script heard last.
std::string LastName(TDialog& dialog) {
    bp::object names = dialog.GetScriptModule().attr("NAMES");
    return bp::len(names) ? bp::extract<std::string>(names[-1])() : std::string("(none)");
}

Orv::CWidget* ById(TDialog& dialog, const std::string& id) {
    std::list<Orv::CWidget*> found;
    dialog.FindWidgetsById(id, found);
    return found.empty() ? nullptr : found.front();
}

std::string Text(TDialog& dialog) {
    auto* text = dynamic_cast<Orv::CTextWidget*>(ById(dialog, "dialog_text1"));
    return text ? text->GetText() : "(no text widget)";
}

void Click(TDialog& dialog, const std::string& id) { dialog.OnWidgetClick(ById(dialog, id)); }

struct TBench {
    OrvTest::CGameDataApplication& app;
    CDialogQuestHost& host;
    Orv::Quest::CQuestEngine& engine;
    CEngineSceneHost& scenes;
    TDialog& dialog;

    // A talk quest of the dialog with its line (when given) and speaker.
    CQuest& Talk(const std::string& uid, const std::string& objective, const std::string& line,
                 const std::string& speaker = "Keeper") {
        CQuest* q = app.Data().m_quests.CreateQuest();
        q->uid = Q(uid);
        q->id = objective;
        q->scene = S(kTalk);
        q->obj = OBJ_SCRIPT;
        q->objparam = objective;
        q->character_name = speaker;
        app.Data().m_quests.AddQuest(nullptr, q->uid, q);
        if (!line.empty()) {
            Orv::TIntlText entry;
            entry.text = line;
            entry.uid = Orv::GuidFromString(uid);
            entry.type = "TOOLTIP";
            app.Data().m_strings.SetText(entry.uid, "TOOLTIP", entry);
        }
        return *q;
    }
    // The dialog placed on its layer and loaded, as the application does it.
    void Open() {
        app.Data().m_sceneTextures.LoadStorage(Orv::TPathTemplate());
        app.layers[Orv::CHARACTER_DIALOG] = &dialog;
        host.layers[Orv::CHARACTER_DIALOG] = &dialog;
        ASSERT_TRUE(dialog.Init("LOC/TALK", Orv::CHARACTER_DIALOG));
        dialog.OnSceneLoad();
    }
};

// Runs body in a child with the interpreter over base, the hall on layer
// SCENE, the real quest engine and the dialog (not yet loaded).
int WithDialog(const OrvTest::TTempFolder& base, const std::function<void(TBench&)>& body) {
    return OrvTest::RunInChild([&] {
        OrvTest::WithEngine(base.Path(), [&] {
            OrvTest::CGameDataApplication app(base.Path());
            app.widgetFactory = [](Orv::IScene* scene, Orv::IWidget* parent,
                                   const std::string& subclass) -> Orv::IWidget* {
                return new Orv::CWidget(scene, parent, subclass);
            };
            CStandInScene hall(kHall, Generated::SceneType_none);
            CDialogQuestHost host;
            host.layers[Orv::SCENE] = &hall;
            app.layers[Orv::SCENE] = &hall;
            Orv::Quest::CQuestEngine engine;
            CEngineSceneHost scenes(engine);
            {
                TDialog dialog;
                TBench bench{app, host, engine, scenes, dialog};
                body(bench);
                app.layers[Orv::CHARACTER_DIALOG] = nullptr;
            }
        });
    });
}

std::vector<OrvTest::TLogLine> AppLog(const OrvTest::TTempFolder& base) { return OrvTest::ReadAppLog(base.Path()); }

} // namespace

// The frame: shadow behind everything at the screen's corner, the window and
// the skip button below the screen, the text on the window, each sized by
// its texture, clickable, with the hand cursor and a uid of its own.
TEST(CharacterDialog, BuildsItsFrameFromTheFourTextures) {
    OrvTest::TTempFolder base;
    WriteDialog(base);
    ASSERT_EQ(0, WithDialog(base, [](TBench& b) {
        b.dialog.SetSceneOffset(Orv::TVec2f(20.f, 10.f));
        b.Open();
        const auto& top = b.dialog.GetWidgets().GetDrawList();
        std::vector<std::string> order;
        for (Orv::CWidget* w : top)
            order.push_back(w->id);
        EXPECT_EQ(std::vector<std::string>({"bg_shadow_dialog", "keeper", "dialog_text_window", "dialog_text1",
                                            "skip_dialog"}),
                  order);
        struct TRow {
            const char* id;
            float x, y, w, h;
        };
        for (const TRow& r : {TRow{"bg_shadow_dialog", -20.f, -11.f, 1366.f, 768.f},
                              TRow{"dialog_text_window", 0.f, 768.f, 1086.f, 200.f},
                              TRow{"dialog_text1", 0.f, 0.f, 0.f, 0.f},
                              TRow{"skip_dialog", 1086.f, 768.f, 280.f, 200.f}}) {
            Orv::CWidget* w = ById(b.dialog, r.id);
            ASSERT_NE(nullptr, w) << r.id;
            EXPECT_EQ(Orv::TVec2f(r.x, r.y), w->GetPosition()) << r.id;
            EXPECT_EQ(r.w, w->GetWidth()) << r.id;
            EXPECT_EQ(r.h, w->GetHeight()) << r.id;
            EXPECT_TRUE(w->GetClickable()) << r.id;
            EXPECT_EQ("hand", w->cursor) << r.id;
            EXPECT_EQ(w, b.dialog.GetWidgets().Find(w->uid)) << r.id;
        }
        EXPECT_EQ(5u, b.dialog.GetWidgets().GetUidMap().size());
        auto* text = dynamic_cast<Orv::CTextWidget*>(ById(b.dialog, "dialog_text1"));
        ASSERT_NE(nullptr, text);
        Orv::CWidget* window = ById(b.dialog, "dialog_text_window");
        EXPECT_EQ(window, text->GetParent());
        EXPECT_TRUE(window->GetChildren().empty());
        EXPECT_TRUE(text->GetShade());
        EXPECT_EQ(0, text->GetColor().Red);
        EXPECT_EQ(255, text->GetColor().Alpha);
        EXPECT_EQ(Orv::StringToGuid<Orv::GUID_TEXTURE>(TDialog::kSkipRollTexture), ById(b.dialog, "skip_dialog")->rollimg);
        EXPECT_FALSE(b.dialog.IsClosing());
        // Scripts see the dialog as its own class, a game scene.
        bp::object ns = b.dialog.GetScriptModule().attr("__dict__");
        bp::exec("import orv, scenery\n"
                 "dialog = orv.GetScene(orv.SCENELAYER.CHARACTER_DIALOG)\n"
                 "seen = (type(dialog).__name__, isinstance(dialog, scenery.CBaseGameScene))\n",
                 ns);
        EXPECT_EQ("CCharacterDialogScene", bp::extract<std::string>(ns["seen"][0])());
        EXPECT_TRUE(bp::extract<bool>(ns["seen"][1])());

        // The text stays on its window when the window slides up.
        EXPECT_EQ(Orv::TVec2f(20.f, 778.f), text->GetScreenPos());
        window->SetPositionXY(0.f, 568.f);
        b.dialog.Render();
        EXPECT_EQ(Orv::TVec2f(20.f, 578.f), text->GetScreenPos());
    }));
}

// A missing frame texture: a line naming its GUID, the widget without a
// picture; the dialog works on.
TEST(CharacterDialog, AMissingFrameTextureIsNamedAndTheDialogGoesOn) {
    OrvTest::TTempFolder base;
    WriteDialog(base, TDialog::kWindowTexture);
    ASSERT_EQ(0, WithDialog(base, [](TBench& b) {
        b.Talk(kFirst, "talk one", "Good evening.");
        b.Open();
        Orv::CWidget* window = ById(b.dialog, "dialog_text_window");
        ASSERT_NE(nullptr, window);
        EXPECT_TRUE(window->img.IsNull());
        EXPECT_EQ(0.f, window->GetWidth());
        EXPECT_EQ("Good evening.", Text(b.dialog));
        EXPECT_FALSE(ById(b.dialog, "skip_dialog")->img.IsNull());
    }));
    const auto log = AppLog(base);
    const int at = OrvTest::FindLine(log, std::string("Character dialog loc/talk: texture ") + TDialog::kWindowTexture +
                                             " of dialog_text_window not found");
    ASSERT_GE(at, 0) << OrvTest::DumpLog(log);
    EXPECT_TRUE(log[at].error);
}

// Two talk quests, the second finishing after the first: the first line
// shows (the silent quest before it has no text); a click reaches the
// first, the second line follows; a second click reaches the second and
// closes the dialog.
TEST(CharacterDialog, TwoChainedTalkQuestsTakeTwoClicks) {
    OrvTest::TTempFolder base;
    WriteDialog(base);
    ASSERT_EQ(0, WithDialog(base, [](TBench& b) {
        b.Talk(kSilent, "silent", "").obj = OBJ_CLICK;
        b.Talk(kFirst, "talk one", "Good evening.", "Keeper");
        b.Talk(kSecond, "talk two", "The lockbox is yours.", "Old keeper").FinishAfter = {Q(kFirst)};
        b.Open();
        EXPECT_TRUE(b.engine.IsQuestActive(Q(kFirst)));
        EXPECT_TRUE(b.engine.IsQuestActive(Q(kSecond)));
        EXPECT_EQ("Good evening.", Text(b.dialog));
        EXPECT_TRUE(b.engine.IsQuestActive(Q(kSilent)));
        EXPECT_EQ("Keeper", LastName(b.dialog));

        Click(b.dialog, "dialog_text_window");
        EXPECT_EQ(std::vector<std::string>({"talk one"}), b.scenes.reached);
        EXPECT_TRUE(b.engine.IsQuestCompleted(Q(kFirst)));
        EXPECT_EQ("The lockbox is yours.", Text(b.dialog));
        EXPECT_EQ("Old keeper", LastName(b.dialog));
        EXPECT_FALSE(b.dialog.IsClosing());
        EXPECT_TRUE(b.app.destroyed.empty());

        Click(b.dialog, "dialog_text1");
        EXPECT_TRUE(b.engine.IsQuestCompleted(Q(kSecond)));
        EXPECT_EQ("", Text(b.dialog));
        EXPECT_TRUE(b.dialog.IsClosing());
        EXPECT_EQ(std::vector<int>({Orv::CHARACTER_DIALOG}), b.app.destroyed);
    }));
    const auto log = AppLog(base);
    const int second = OrvTest::FindLine(log, "active dialog talk-quest " + kSecond);
    ASSERT_GE(second, 0) << OrvTest::DumpLog(log);
    EXPECT_GT(OrvTest::FindLine(log, "dialog ready to close", second), second);
}

// "skip_dialog" reaches every ready objective in one click and closes.
TEST(CharacterDialog, SkipReachesEveryReadyObjectiveAndCloses) {
    OrvTest::TTempFolder base;
    WriteDialog(base);
    ASSERT_EQ(0, WithDialog(base, [](TBench& b) {
        b.Talk(kFirst, "talk one", "One.");
        b.Talk(kSecond, "talk two", "Two.");
        b.Talk(kThird, "talk three", "Three.");
        b.Open();
        Click(b.dialog, "skip_dialog");
        EXPECT_EQ(std::vector<std::string>({"talk one", "talk two", "talk three"}), b.scenes.reached);
        for (const std::string& q : {kFirst, kSecond, kThird})
            EXPECT_TRUE(b.engine.IsQuestCompleted(Q(q))) << q;
        EXPECT_TRUE(b.dialog.IsClosing());
        EXPECT_EQ(std::vector<int>({Orv::CHARACTER_DIALOG}), b.app.destroyed);
    }));
}

// A click while no talk quest is ready closes the dialog, on any widget.
TEST(CharacterDialog, AClickWithoutAReadyTalkQuestCloses) {
    OrvTest::TTempFolder base;
    WriteDialog(base);
    ASSERT_EQ(0, WithDialog(base, [](TBench& b) {
        b.Talk(kFirst, "talk one", "One.").FinishAfter = {Q(kThird)};
        CQuest& other = b.Talk(kThird, "click", "");
        other.obj = OBJ_CLICK;
        b.Open();
        EXPECT_EQ("One.", Text(b.dialog));
        Click(b.dialog, "keeper");
        EXPECT_TRUE(b.scenes.reached.empty());
        EXPECT_TRUE(b.dialog.IsClosing());
        EXPECT_EQ(std::vector<int>({Orv::CHARACTER_DIALOG}), b.app.destroyed);
    }));
}

// The dialog counts a talk quest ready exactly when the quest engine would
// complete it: a click on a ready one completes it and, nothing else being
// left, closes the dialog; one held back by its finish-after list (an open
// quest, a quest missing from the store) is not offered, and the click
// closes the dialog without reaching it.
TEST(CharacterDialog, ATalkQuestIsReadyExactlyWhenTheEngineWouldCompleteIt) {
    struct TCase {
        const char* name;
        int finishAfter;  // 0 nothing, 1 a completed quest, 2 an open quest, 3 a missing quest
        bool completes;
    };
    const TCase cases[] = {
        {"an empty finish-after list", 0, true},
        {"after a completed quest", 1, true},
        {"after an open quest", 2, false},
        {"after a missing quest", 3, false},
    };
    for (const TCase& c : cases) {
        OrvTest::TTempFolder base;
        WriteDialog(base);
        ASSERT_EQ(0, WithDialog(base, [&c](TBench& b) {
            CQuest& talk = b.Talk(kFirst, "talk one", "One.");
            CQuest& other = b.Talk(kThird, "click", "");
            other.obj = OBJ_CLICK;
            if (c.finishAfter == 1) {
                b.engine.CompleteQuest(other.uid);
                ASSERT_TRUE(b.engine.IsQuestCompleted(other.uid));
            }
            if (c.finishAfter == 1 || c.finishAfter == 2)
                talk.FinishAfter = {other.uid};
            else if (c.finishAfter == 3)
                talk.FinishAfter = {Q(kMissing)};
            b.Open();
            ASSERT_TRUE(b.engine.IsQuestActive(talk.uid));
            EXPECT_EQ("One.", Text(b.dialog));

            Click(b.dialog, "dialog_text_window");
            EXPECT_EQ(c.completes, b.engine.IsQuestCompleted(talk.uid));
            EXPECT_EQ(c.completes ? std::vector<std::string>({"talk one"}) : std::vector<std::string>(),
                      b.scenes.reached);
            EXPECT_TRUE(b.dialog.IsClosing());
            EXPECT_EQ(std::vector<int>({Orv::CHARACTER_DIALOG}), b.app.destroyed);
        })) << c.name;
        if (c.completes)
            EXPECT_GE(OrvTest::FindLine(AppLog(base), "dialog ready to close"), 0) << c.name;
    }
}

// Skip while the game scene is busy: the engine completes nothing, so the
// first ready quest stays ready once reached; the skip ends there and
// closes. With the scene free again, skip completes both.
TEST(CharacterDialog, SkipEndsWhenTheReachedQuestStaysReady) {
    OrvTest::TTempFolder base;
    WriteDialog(base);
    ASSERT_EQ(0, WithDialog(base, [](TBench& b) {
        b.Talk(kFirst, "talk one", "One.");
        b.Talk(kSecond, "talk two", "Two.");
        b.Open();
        b.host.gameSceneFree = false;
        Click(b.dialog, "skip_dialog");
        EXPECT_EQ(std::vector<std::string>({"talk one"}), b.scenes.reached);
        EXPECT_FALSE(b.engine.IsQuestCompleted(Q(kFirst)));
        EXPECT_FALSE(b.engine.IsQuestCompleted(Q(kSecond)));
        EXPECT_TRUE(b.dialog.IsClosing());
        EXPECT_EQ(std::vector<int>({Orv::CHARACTER_DIALOG}), b.app.destroyed);

        b.host.gameSceneFree = true;
        b.scenes.reached.clear();
        Click(b.dialog, "skip_dialog");
        EXPECT_TRUE(b.engine.IsQuestCompleted(Q(kFirst)));
        EXPECT_TRUE(b.engine.IsQuestCompleted(Q(kSecond)));
        EXPECT_EQ(std::vector<std::string>({"talk one", "talk two"}), b.scenes.reached);
    }));
}

// The quest engine's close: the widgets' render animators go at once, the
// closing flag is set at once, the layer is destroyed 500 ms later.
TEST(CharacterDialog, CloseLaterWaitsHalfASecond) {
    OrvTest::TTempFolder base;
    WriteDialog(base);
    ASSERT_EQ(0, WithDialog(base, [](TBench& b) {
        b.Open();
        Orv::CWidget* keeper = ById(b.dialog, "keeper");
        keeper->AddRenderAnimator(Orv::IWidget::TAnimatorPtr(new Orv::CEnvelopeAnimator()));
        ASSERT_EQ(1u, keeper->GetRenderAnimatorCount());
        b.engine.OnSceneCompleted(S(kHall));
        b.host.Advance(300);
        EXPECT_TRUE(b.host.Called("close dialog 5c000000"));
        EXPECT_EQ(0u, keeper->GetRenderAnimatorCount());
        EXPECT_TRUE(b.dialog.IsClosing());
        EXPECT_TRUE(b.app.destroyed.empty());
        b.dialog.Update(499);
        EXPECT_TRUE(b.app.destroyed.empty());
        b.dialog.Update(1);
        EXPECT_EQ(std::vector<int>({Orv::CHARACTER_DIALOG}), b.app.destroyed);
    }));
}
