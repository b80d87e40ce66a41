// The list panel of the hidden-object game over an interface scene with the
// twelve rows: byte order of names, counted rows, titles, colours by
// accessibility, the found effect, the row queries and the clearing at unload;
// the scene's hints, misclicks, skip and the flight without a row.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <set>

#include "HiddenTestSupport.h"
#include "Scenery/widget/TextWidget.h"
#include "Scenery/widget/Widget.h"
#include "data/GameData.h"
#include "resources/IntlString.h"

using namespace OrvTest;
using namespace SceneTest;
using namespace HoTest;

namespace {

const char* const kScene = "0000d000-0000-0000-0000-000000000001";

// The interface scene with its rows and markers.
class CUi : public Orv::CBaseScene {
public:
    explicit CUi(int rowCount = 12) {
        for (int i = 1; i <= rowCount; ++i) {
            Orv::CTextWidget* text = new Orv::CTextWidget(this, nullptr, "text");
            text->id = "hidden_" + std::to_string(i);
            text->uid = W(500 + i);
            text->SetWidth(200.f);
            text->SetHeight(20.f);
            text->SetPositionXY(10.f + 210.f * ((i - 1) % 6), 600.f + 30.f * ((i - 1) / 6));
            Orv::CWidget* marker = new Orv::CWidget(this, nullptr, "");
            marker->id = "marker_" + std::to_string(i);
            marker->uid = W(600 + i);
            marker->SetScaleXY(0.f, 1.f);
            for (Orv::CWidget* w : {static_cast<Orv::CWidget*>(text), marker}) {
                GetWidgets().GetDrawList().push_back(w);
                GetWidgets().Add(w);
            }
            rows.push_back(text);
            markers.push_back(marker);
        }
    }
    std::vector<Orv::CTextWidget*> rows;
    std::vector<Orv::CWidget*> markers;
};

// The scene LOC/HO with that saved list, on layer SCENE over ui on UI,
// loaded and its first list refresh done; null when it did not load.
std::unique_ptr<Orv::CHiddenScene> LoadOver(CTestApplication& app, CHoHost& host, CUi& ui,
                                            const Orv::IHiddenObjectHost::TStateList& list) {
    *host.GetHiddenStates(Orv::StringToGuid<Orv::GUID_SCENE>(kScene), true) = list;
    app.layers[Orv::UI] = &ui;
    std::unique_ptr<Orv::CHiddenScene> scene(new Orv::CHiddenScene());
    app.layers[Orv::SCENE] = scene.get();
    if (!scene->Init("LOC/HO", Orv::SCENE)) {
        app.layers[Orv::SCENE] = nullptr;
        return nullptr;
    }
    scene->OnSceneLoad();
    scene->Update(1200);
    return scene;
}

} // namespace

TEST(HiddenObjectList, RowsColoursCountsFoundEffectAndQueries) {
    TTempFolder base;
    // "Plug": upper case sorts first.
    WriteHoScene(base, "LOC/HO", kScene,
                 {MakeObject(1, "candle"), MakeObject(2, "candle"), MakeObject(3, "book"),
                  MakeObject(4, "Plug", "drag", 20, 21)});
    ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost&) {
        CHoHost host;
        Orv::TIntlText title;
        title.text = "Candle";
        for (unsigned n : {1u, 2u})
            app.Data().m_strings.SetText(Orv::GuidT<Orv::GUID_STRING>(H(n).a, H(n).b, H(n).c, H(n).d), "TITLE", title);
        CUi ui;
        std::unique_ptr<Orv::CHiddenScene> scene = LoadOver(
            app, host, ui, MakeStates({1, 2, 3, 4}, [](unsigned) { return false; }, [](unsigned n) { return n != 4; }));
        ASSERT_TRUE(scene);

        // Byte order: "Plug", "book", "candle"; the title where there is one.
        EXPECT_EQ("Plug", ui.rows[0]->GetText());
        EXPECT_EQ("book", ui.rows[1]->GetText());
        EXPECT_EQ("2x Candle", ui.rows[2]->GetText());
        EXPECT_EQ("", ui.rows[3]->GetText());
        EXPECT_EQ(Orv::TColor_t(255, 105, 45, 255), ui.rows[0]->GetColor());
        EXPECT_EQ(Orv::TColor_t(195, 235, 255, 255), ui.rows[1]->GetColor());
        EXPECT_TRUE(ui.rows[1]->GetShade());
        EXPECT_EQ(ui.rows[0], scene->GetFirstComplexHO());
        EXPECT_EQ(W(20), scene->GetFirstComplexHOKeyWidget()->uid);
        EXPECT_EQ(W(21), scene->GetFirstComplexHOLockWidget()->uid);
        EXPECT_EQ(0, scene->GetCompletedHOCount());

        // The flight of a taken candle goes to its row.
        app.time = 5000;
        Orv::CWidget* first = scene->GetWidgets().Find(W(1));
        ASSERT_TRUE(scene->OnWidgetClick(first));
        EXPECT_EQ("Candle", ui.rows[2]->GetText());
        EXPECT_EQ(0u, ui.markers[2]->GetAnimatorCount());
        EXPECT_FALSE(first->GetClickable());
        scene->Update(1800);
        first->UpdateAnimators(scene->GetTime());  // what the next frame's draw does
        const Orv::TVec2f landed = first->GetPosition() + first->GetPivot();
        EXPECT_NEAR(10.f + 2 * 210.f + 100.f, landed.X, 0.5f);
        EXPECT_NEAR(600.f + 10.f, landed.Y, 0.5f);
        ASSERT_TRUE(scene->OnWidgetClick(scene->GetWidgets().Find(W(2))));
        // All candles found: the marker grows, then the row dims.
        EXPECT_EQ(1u, ui.markers[2]->GetAnimatorCount());
        EXPECT_EQ(1u, ui.rows[2]->GetAnimatorCount());
        EXPECT_EQ(2, scene->GetCompletedHOCount());

        scene->OnSceneUnLoad();
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ("", ui.rows[i]->GetText());
            EXPECT_EQ(0.f, ui.markers[i]->GetScaleX());
        }
        app.layers[Orv::SCENE] = nullptr;
        app.layers[Orv::UI] = nullptr;
    }));
}

// A host of the saved game's difficulty.
class CDifficultyHost : public CTestHost {
public:
    int GetDifficulty() override { return difficulty; }
    int difficulty = 0;
};

TEST(HiddenObjectList, HintsMisclicksSkipAndTheFlightWithoutARow) {
    TTempFolder base;
    WriteHoScene(base, "LOC/HO", kScene,
                 {MakeObject(1, "cup"), MakeObject(2, "plug", "drag", 20, 21), MakeObject(3, "drawer", "click", 0, 30),
                  MakeObject(4, "lamp")},
                 "",
                 "    def HIDDEN_FOUND(self, name):\n        EVENTS.append('found ' + name)\n");
    ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost&) {
        CHoHost ho;
        CDifficultyHost host;
        const auto sceneUid = Orv::StringToGuid<Orv::GUID_SCENE>(kScene);
        CUi ui;
        // The cup was found in an earlier visit.
        std::unique_ptr<Orv::CHiddenScene> scene =
            LoadOver(app, ho, ui,
                     MakeStates({1, 2, 3, 4}, [](unsigned n) { return n == 1; },
                                [](unsigned n) { return n == 1 || n == 4; }));
        ASSERT_TRUE(scene);
        app.time = 5000;
        const auto centre = [&](unsigned n) { return scene->GetWidgets().Find(W(n))->GetCenter(); };

        // Hints: the locked drag object points from its key to its lock, the
        // locked click object at its lock alone, a plain object at itself.
        std::set<unsigned> seen;
        for (unsigned seed = 1; seed <= 40 && seen.size() < 3; ++seed) {
            Orv::InitRandomWithSeed(seed);
            irr::core::vector2df from(-1.f, -1.f), to(-1.f, -1.f);
            scene->FindHint(from, to);
            const Orv::TVec2f f(from.X, from.Y), t(to.X, to.Y);
            if (f == centre(20)) {
                EXPECT_EQ(centre(21), t);
                seen.insert(2);
            } else if (f == centre(30)) {
                EXPECT_EQ(Orv::TVec2f(0.f, 0.f), t);
                seen.insert(3);
            } else {
                EXPECT_EQ(centre(4), f);
                EXPECT_EQ(Orv::TVec2f(0.f, 0.f), t);
                seen.insert(4);
            }
        }
        EXPECT_EQ(3u, seen.size());
        // A pending drag object is a complex row; with only click objects pending there is none.
        EXPECT_EQ(ui.rows[3], scene->GetFirstComplexHO());  // cup, drawer, lamp, plug
        EXPECT_TRUE(scene->GetGame()->Drop(scene->GetHiddenTemplate(H(2))));
        EXPECT_EQ(nullptr, scene->GetFirstComplexHO());

        // Misclicks: on NORMAL a press counts nothing; on EXTREME every press
        // counts one and a take gives two back.
        struct TPressCase {
            int difficulty;
            int pressesBefore;
            int expected;
        };
        for (const TPressCase& c : std::vector<TPressCase>{{0, 3, 0}, {1, 2, 2}, {2, 3, 3}}) {
            host.difficulty = c.difficulty;
            scene->SetMisclickCount(0, app.time);
            for (int i = 0; i < c.pressesBefore; ++i)
                scene->LMouseDown(irr::core::vector2df(600.f, 5.f));
            EXPECT_EQ(c.expected, scene->GetMisclickCount()) << c.difficulty;
        }
        // The press on the lamp counts, its take gives two back.
        scene->SetMisclickCount(2, app.time);
        scene->LMouseDown(irr::core::vector2df(600.f, 5.f));
        ASSERT_TRUE(scene->OnWidgetClick(scene->GetWidgets().Find(W(4))));
        EXPECT_EQ(1, scene->GetMisclickCount());
        host.difficulty = 0;

        // Skip replays the found cup and the lamp too: HIDDEN_FOUND for each,
        // the cup's count below zero reads as its name alone.
        scene->PlayerClickSkip();
        EXPECT_EQ("init 0,SCENE_SETUP,AFTER_SCENE_SETUP,found lamp,found cup,found plug,found drawer,found lamp",
                  Events(*scene));
        EXPECT_EQ(-1, scene->GetGame()->GetNameTable().at("cup").remaining);
        scene->Update(500);
        EXPECT_EQ("cup", ui.rows[0]->GetText());

        scene->OnSceneUnLoad();
        scene.reset();

        // Without a row of its name a taken object flies to (535, 730).
        CUi bare(0);
        app.layers[Orv::UI] = &bare;
        for (Orv::CHiddenObjectIngame& s : *ho.GetHiddenStates(sceneUid, false))
            s.found = s.uid != H(4);
        scene.reset(new Orv::CHiddenScene());
        app.layers[Orv::SCENE] = scene.get();
        ASSERT_TRUE(scene->Init("LOC/HO", Orv::SCENE));
        app.time = 0;
        scene->OnSceneLoad();
        app.time = 5000;
        Orv::CWidget* lampWidget = scene->GetWidgets().Find(W(4));
        ASSERT_TRUE(scene->OnWidgetClick(lampWidget));
        scene->Update(1750);
        lampWidget->UpdateAnimators(scene->GetTime());
        const Orv::TVec2f landed = lampWidget->GetPosition() + lampWidget->GetPivot();
        EXPECT_NEAR(535.f, landed.X, 0.5f);
        EXPECT_NEAR(730.f, landed.Y, 0.5f);
        scene->OnSceneUnLoad();
        scene.reset();
        app.layers[Orv::SCENE] = nullptr;
        app.layers[Orv::UI] = nullptr;
    }));
}
