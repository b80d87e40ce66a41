// The pair and counted-set searches on real scene folders: selection and
// blink, the counter texts of the interface, "completed_hiddens" read and
// written, skip, completion, and the import of what a previous set found.
#include <gtest/gtest.h>

#include <memory>

#include "HiddenTestSupport.h"
#include "Scenery/widget/TextWidget.h"
#include "Scenery/widget/Widget.h"
#include "gameplay/CardinalHiddenScene.h"
#include "gameplay/PairHiddenScene.h"
#include "resources/IntlString.h"

using namespace OrvTest;
using namespace SceneTest;
using namespace HoTest;

namespace {

const char* const kUi = "0000b000-0000-0000-0000-000000000009";
const char* const kPairs = "0000b000-0000-0000-0000-000000000001";
const char* const kJars = "0000b000-0000-0000-0000-000000000002";
const char* const kJars2 = "0000b000-0000-0000-0000-000000000003";

std::string P(unsigned n) { return Orv::GuidToString(GuidT<Orv::GUID_PAIR_HIDDEN>(0x50000000u, 0, 0, n)); }
std::string C(unsigned n) { return Orv::GuidToString(GuidT<Orv::GUID_CARDINAL_HIDDEN>(0x60000000u, 0, 0, n)); }

// The interface scene with the counter.
class CUi : public Orv::CBaseScene {
public:
    CUi() {
        uid = Orv::StringToGuid<Orv::GUID_SCENE>(kUi);
        counter = new Orv::CTextWidget(this, nullptr, "text");
        counter->id = "pair_ho_msg";
        counter->uid = W(900);
        GetWidgets().GetDrawList().push_back(counter);
        GetWidgets().Add(counter);
    }
    Orv::CTextWidget* counter;
};

void WriteSetScene(const TTempFolder& base, const std::string& folder, const std::string& uid, const char* type,
                   const std::string& file, const std::string& records, unsigned firstWidget, unsigned widgets,
                   const std::string& attrs = "") {
    WriteSceneFile(base, folder, uid, std::string("scenetype=\"") + type + "\" " + attrs);
    std::string xml = "<Scene>";
    for (unsigned n = firstWidget; n < firstWidget + widgets; ++n)
        xml += WidgetXml(n, 10.f + 30.f * (n - firstWidget), 100.f);
    base.Write("data/locations/" + folder + "/widgets.xml", xml + "</Scene>");
    base.Write("data/locations/" + folder + "/" + file, records);
}

Orv::GuidT<Orv::GUID_STRING> S(const char* uid) { return Orv::StringToGuid<Orv::GUID_STRING>(uid); }

void SetString(Orv::CGameData& data, const char* uid, const std::string& code, const std::string& text) {
    Orv::TIntlText entry;
    entry.text = text;
    data.m_strings.SetText(S(uid), code, entry);
}

template <class TScene>
std::unique_ptr<TScene> Load(CTestApplication& app, const std::string& folder) {
    std::unique_ptr<TScene> scene(new TScene());
    app.layers[Orv::SCENE] = scene.get();
    EXPECT_TRUE(scene->Init(folder, Orv::SCENE));
    scene->OnSceneLoad();
    return scene;
}

} // namespace

TEST(HiddenSets, CompletedTextPieces) {
    EXPECT_EQ(std::vector<std::string>({P(1), P(2)}),
              Orv::CBaseHiddenScene::SplitCompleted(P(1) + ";;" + P(2) + ";not-a-guid;"));
    EXPECT_TRUE(Orv::CBaseHiddenScene::SplitCompleted("").empty());
    EXPECT_TRUE(Orv::CBaseHiddenScene::SplitCompleted("00000000-0000-0000-0000-000000000000").empty());
}

// Pairs: the saved finds hidden at load, the selection and its blink, a
// click on another pair clears it, the partner completes the pair; skip
// finds every pair once and reports at once; each find is in the saved game
// as soon as it is made, before any unload.
TEST(HiddenSets, PairSelectionCounterAndSkip) {
    TTempFolder base;
    std::string records = "<PairHiddens>";
    for (unsigned n = 1; n <= 3; ++n)
        records += "<PairHidden uid=\"" + P(n) + "\" first=\"" + WText(2 * n - 1) + "\" second=\"" + WText(2 * n) + "\"/>";
    WriteSetScene(base, "LOC/PAIRS", kPairs, "pair_ho", "pair_hiddens.xml", records + "</PairHiddens>", 1, 6);
    base.Write("scripts/LOC_PAIRS.py", RecordingScript("LOC_PAIRS"));
    ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost& host) {
        CHoHost hoHost;
        app.Data().m_sceneInfoCache.LoadStorage(Orv::TPathTemplate("data/locations"));
        SetString(app.Data(), kUi, "PAIR_HO_MSG", "Pairs left: $(HCNT)");
        CUi ui;
        app.layers[Orv::UI] = &ui;
        const auto sceneUid = Orv::StringToGuid<Orv::GUID_SCENE>(kPairs);
        host.SetSceneString(sceneUid, "completed_hiddens", ";;" + P(3) + ";junk");

        auto scene = Load<Orv::CPairHiddenScene>(app, "LOC/PAIRS");
        EXPECT_EQ(std::vector<GuidT<Orv::GUID_PAIR_HIDDEN>>({GuidT<Orv::GUID_PAIR_HIDDEN>(0x50000000u, 0, 0, 3)}),
                  scene->GetFound());
        EXPECT_FALSE(scene->GetWidgets().Find(W(5))->GetVisible());
        EXPECT_TRUE(scene->GetWidgets().Find(W(1))->GetClickable());
        EXPECT_EQ("Pairs left: 2", ui.counter->GetText());
        EXPECT_TRUE(ui.counter->GetVisible());

        Orv::CWidget* w1 = scene->GetWidgets().Find(W(1));
        EXPECT_TRUE(scene->OnWidgetClick(w1));
        EXPECT_EQ(w1, scene->GetFirstSelected());
        EXPECT_EQ(1u, w1->GetAnimatorCount());
        EXPECT_TRUE(scene->OnWidgetClick(w1));  // the same widget again: still selected
        EXPECT_EQ(w1, scene->GetFirstSelected());
        scene->OnWidgetClick(scene->GetWidgets().Find(W(3)));  // another pair: cleared
        EXPECT_EQ(nullptr, scene->GetFirstSelected());
        EXPECT_EQ(0u, w1->GetAnimatorCount());

        EXPECT_TRUE(scene->OnWidgetClick(w1));
        EXPECT_TRUE(scene->OnWidgetClick(scene->GetWidgets().Find(W(2))));
        EXPECT_EQ(2u, scene->GetFound().size());
        EXPECT_EQ(P(3) + ";" + P(1), host.GetSceneString(sceneUid, "completed_hiddens"));
        EXPECT_FALSE(w1->GetClickable());
        EXPECT_TRUE(w1->GetVisible());
        scene->Update(1000);
        EXPECT_FALSE(w1->GetVisible());
        EXPECT_EQ("Pairs left: 1", ui.counter->GetText());
        EXPECT_TRUE(hoHost.completed.empty());

        scene->PlayerClickSkip();
        EXPECT_EQ(3u, scene->GetFound().size());
        EXPECT_EQ(1u, hoHost.completed.size());
        EXPECT_FALSE(ui.counter->GetVisible());
        scene->OnSceneUnLoad();
        EXPECT_EQ(P(1) + ";" + P(2) + ";" + P(3), host.GetSceneString(sceneUid, "completed_hiddens"));
        app.layers[Orv::SCENE] = nullptr;
        app.layers[Orv::UI] = nullptr;
    }));
}

// The first pick of a pair is removed from the scene before the second
// click (no script row removes a scene's widget today; the scene's own
// widget set does, as the engine's removals do): the selection forgets it,
// and the partner's click starts a new selection instead of completing a
// pair with a widget that is gone.
TEST(HiddenSets, PairFirstPickRemovedBeforeTheSecondClick) {
    TTempFolder base;
    const std::string records = "<PairHiddens><PairHidden uid=\"" + P(1) + "\" first=\"" + WText(1) + "\" second=\"" +
                                WText(2) + "\"/></PairHiddens>";
    WriteSetScene(base, "LOC/PAIRS", kPairs, "pair_ho", "pair_hiddens.xml", records, 1, 2);
    base.Write("scripts/LOC_PAIRS.py", RecordingScript("LOC_PAIRS"));
    ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost&) {
        CHoHost hoHost;
        app.Data().m_sceneInfoCache.LoadStorage(Orv::TPathTemplate("data/locations"));
        CUi ui;
        app.layers[Orv::UI] = &ui;
        auto scene = Load<Orv::CPairHiddenScene>(app, "LOC/PAIRS");
        Orv::CWidget* w1 = scene->GetWidgets().Find(W(1));
        Orv::CWidget* w2 = scene->GetWidgets().Find(W(2));
        ASSERT_TRUE(w1 && w2);
        EXPECT_TRUE(scene->OnWidgetClick(w1));
        ASSERT_EQ(w1, scene->GetFirstSelected());

        scene->GetWidgets().Remove(w1, true);
        EXPECT_EQ(nullptr, scene->GetFirstSelected());
        EXPECT_TRUE(scene->OnWidgetClick(w2));
        EXPECT_EQ(w2, scene->GetFirstSelected());
        EXPECT_TRUE(scene->GetFound().empty());
        EXPECT_EQ(1u, w2->GetAnimatorCount());  // it blinks

        // A click elsewhere clears the selection.
        scene->LMouseDown(irr::core::vector2df(1000.f, 600.f));
        EXPECT_EQ(nullptr, scene->GetFirstSelected());
        EXPECT_EQ(0u, w2->GetAnimatorCount());
        scene->OnSceneUnLoad();
        app.layers[Orv::SCENE] = nullptr;
        app.layers[Orv::UI] = nullptr;
    }));
}

// Counted sets: the counter's plural and singular texts, hidden at the end,
// completion 1000 ms after the last find; a later set hides what an earlier
// one found.
TEST(HiddenSets, CountedSetCounterCompletionAndImport) {
    TTempFolder base;
    std::string records = "<CardinalHiddens>";
    for (unsigned n = 1; n <= 5; ++n)
        records += "<CardinalHidden uid=\"" + C(n) + "\" widget=\"" + WText(10 + n) + "\"/>";
    records += "</CardinalHiddens>";
    WriteSetScene(base, "LOC/JARS", kJars, "cardinal_ho", "cardinal_hiddens.xml", records, 11, 5);
    WriteSetScene(base, "LOC/JARS2", kJars2, "cardinal_ho", "cardinal_hiddens.xml", "<CardinalHiddens/>", 11, 5,
                  std::string("prev_ho_scene_uid=\"") + kJars + "\"");
    base.Write("scripts/LOC_JARS.py", RecordingScript("LOC_JARS"));
    base.Write("scripts/LOC_JARS2.py", RecordingScript("LOC_JARS2"));
    ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost& host) {
        CHoHost hoHost;
        app.Data().m_sceneInfoCache.LoadStorage(Orv::TPathTemplate("data/locations"));
        SetString(app.Data(), kUi, "CARDINAL_HO_MSG", "Find ");
        SetString(app.Data(), kJars, "CARDINAL_HO_MSG", "$(HCNT) more jar");
        SetString(app.Data(), kJars, "PLURAL_CARDINAL_HO_MSG", "$(HCNT) more jars");
        CUi ui;
        app.layers[Orv::UI] = &ui;

        auto scene = Load<Orv::CCardinalHiddenScene>(app, "LOC/JARS");
        EXPECT_EQ("Find 5 more jars", ui.counter->GetText());
        struct TStep {
            unsigned widget;
            const char* counter;
        };
        const std::vector<TStep> steps = {{11, "Find 4 more jars"}, {12, "Find 3 more jars"},
                                          {13, "Find 2 more jars"}, {14, "Find 1 more jar"}};
        for (const TStep& s : steps) {
            EXPECT_TRUE(scene->OnWidgetClick(scene->GetWidgets().Find(W(s.widget))));
            scene->Update(1000);
            EXPECT_EQ(s.counter, ui.counter->GetText());
        }
        EXPECT_EQ(C(1) + ";" + C(2) + ";" + C(3) + ";" + C(4),
                  host.GetSceneString(Orv::StringToGuid<Orv::GUID_SCENE>(kJars), "completed_hiddens"));
        // A found record clicked again is not counted twice.
        EXPECT_TRUE(scene->OnWidgetClick(scene->GetWidgets().Find(W(14))));
        scene->Update(1000);
        EXPECT_EQ("Find 1 more jar", ui.counter->GetText());
        EXPECT_TRUE(scene->OnWidgetClick(scene->GetWidgets().Find(W(15))));
        scene->Update(999);
        EXPECT_TRUE(hoHost.completed.empty());
        scene->Update(1);
        EXPECT_EQ(1u, hoHost.completed.size());
        EXPECT_FALSE(ui.counter->GetVisible());
        scene->OnSceneUnLoad();
        app.layers[Orv::SCENE] = nullptr;
        scene.reset();

        // The next set: the widgets the first one found are hidden from the start.
        auto next = Load<Orv::CCardinalHiddenScene>(app, "LOC/JARS2");
        for (unsigned n = 11; n <= 15; ++n)
            EXPECT_FALSE(next->GetWidgets().Find(W(n))->GetVisible()) << n;
        next->OnSceneUnLoad();
        app.layers[Orv::SCENE] = nullptr;
        app.layers[Orv::UI] = nullptr;
    }));
}
