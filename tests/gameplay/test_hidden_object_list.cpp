// The list panel of the hidden-object game over an interface scene with the
// twelve rows: byte order of names, counted rows, titles, colours by
// accessibility, the found effect, the row queries and the clearing at unload.
#include <gtest/gtest.h>

#include <memory>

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
    CUi() {
        for (int i = 1; i <= 12; ++i) {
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

} // namespace

TEST(HiddenObjectList, RowsColoursCountsFoundEffectAndQueries) {
    TTempFolder base;
    TObject candle1, candle2, book, plug;
    candle1.n = 1;
    candle1.name = "candle";
    candle2.n = 2;
    candle2.name = "candle";
    book.n = 3;
    book.name = "book";
    plug.n = 4;
    plug.name = "Plug";  // upper case sorts first
    plug.type = "drag";
    plug.accessible = false;
    plug.key = 20;
    plug.lock = 21;
    WriteHoScene(base, "LOC/HO", kScene, {candle1, candle2, book, plug});
    ASSERT_EQ(0, RunSceneChild(base.Path(), true, [&](CTestApplication& app, CTestHost&) {
        CHoHost host;
        Orv::TIntlText title;
        title.text = "Candle";
        for (unsigned n : {1u, 2u})
            app.Data().m_strings.SetText(Orv::GuidT<Orv::GUID_STRING>(H(n).a, H(n).b, H(n).c, H(n).d), "TITLE", title);
        const auto sceneUid = Orv::StringToGuid<Orv::GUID_SCENE>(kScene);
        std::list<Orv::CHiddenObjectIngame> list;
        for (unsigned n = 1; n <= 4; ++n) {
            Orv::CHiddenObjectIngame s;
            s.uid = H(n);
            s.accessible = n != 4;
            list.push_back(s);
        }
        *host.GetHiddenStates(sceneUid, true) = list;
        CUi ui;
        app.layers[Orv::UI] = &ui;
        std::unique_ptr<Orv::CHiddenScene> scene(new Orv::CHiddenScene());
        app.layers[Orv::SCENE] = scene.get();
        ASSERT_TRUE(scene->Init("LOC/HO", Orv::SCENE));
        scene->OnSceneLoad();
        scene->Update(1200);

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
