#pragma once
// The inventory's test bench: a real items.xml with its item textures in a
// temporary data tree, a real game data object and saved game over it, an
// interface-scene stand-in that holds both strips inside their frames, and
// a host whose game clock the test advances by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "Scenery/scene/BaseScene.h"
#include "Scenery/scene/Scheduler.h"
#include "Scenery/core/SceneHost.h"
#include "Scenery/widget/WidgetSet.h"
#include "data/GameData.h"
#include "gameplay/Inventory.h"
#include "gameplay/InventoryHost.h"
#include "gameplay/InventoryItemWidget.h"
#include "gameplay/InventoryWidget.h"
#include "platform/IApplication.h"
#include "quest/SavedGame.h"
#include "resources/Sprite.h"
#include "scripting/ScriptTestUtil.h"
#include "support/GameDataApplication.h"
#include "support/TestDevice.h"

namespace InvTest {

using Orv::GuidT;

// Item uids of the fixture: "1" .. "f" in the last word.
inline GuidT<Orv::GUID_INVENTORY_ITEM> I(unsigned n) { return GuidT<Orv::GUID_INVENTORY_ITEM>(0x17e40000u, 0, 0, n); }
inline std::string IText(unsigned n) { return Orv::GuidToString(I(n)); }

enum : unsigned {
    OILCAN = 1,
    COINS = 2,  // group of COIN1..COIN3
    COIN1 = 3,
    COIN2 = 4,
    COIN3 = 5,
    MAP = 6,  // drop-composite of MAP_L, MAP_R
    MAP_L = 7,
    MAP_R = 8,
    VASE = 9,  // composite of VASE_A, VASE_B
    VASE_A = 10,
    VASE_B = 11,
    RING = 12,  // magic, slot 3
    KEY = 13,
    CHART = 14,  // a second drop-composite of CHART_A, CHART_B
    CHART_A = 15,
    CHART_B = 16,
    DEEP = 17,  // below CHART_B: three levels deep
};

// The key's pictures for an award message box (scene textures) and their shadows.
inline GuidT<Orv::GUID_TEXTURE> AwardTexture(unsigned n) { return GuidT<Orv::GUID_TEXTURE>(0x7e17a000u, 0, 0, n); }

// The fixture's items.xml: every kind of item, a nesting three levels deep;
// the key has pictures for an award message box.
inline std::string ItemsXml() {
    auto item = [](unsigned n, const std::string& id, const std::string& attrs, const std::string& inner = "") {
        return "<Item uid=\"" + IText(n) + "\" Id=\"" + id + "\" tex=\"" + Orv::GuidToString(GuidT<Orv::GUID_TEXTURE>(0x7e170000u, 0, 0, n)) +
               "\" " + attrs + (inner.empty() ? "/>" : ">" + inner + "</Item>");
    };
    return "<Items>" + item(OILCAN, "oilcan", "consume=\"True\"") +
           item(COINS, "coins", "type=\"group\"",
                item(COIN1, "coin1", "") + item(COIN2, "coin2", "") + item(COIN3, "coin3", "")) +
           item(MAP, "map", "type=\"compo_drop\"", item(MAP_L, "map_left", "") + item(MAP_R, "map_right", "")) +
           item(VASE, "vase", "type=\"compo\"", item(VASE_A, "vase_a", "") + item(VASE_B, "vase_b", "")) +
           item(RING, "ring", "type=\"magic\" magic_slot=\"3\"") +
           item(KEY, "key",
                "consume=\"False\" msg_tex=\"" + Orv::GuidToString(AwardTexture(0)) + "\" msg_sh_tex=\"" +
                    Orv::GuidToString(AwardTexture(1)) + "\" msg_tex_xy=\"12;-4\" msg_sh_tex_xy=\"15;-1\"") +
           item(CHART, "chart", "type=\"compo_drop\"",
                item(CHART_A, "chart_a", "") + item(CHART_B, "chart_b", "", item(DEEP, "deep", ""))) +
           "</Items>";
}

// The item texture list: one 40x40 picture per item, a "_sh" shadow for the oil can only.
inline std::string ItemTexturesXml() {
    std::string s = "<ItemTextures>";
    for (unsigned n = 1; n <= 17; ++n)
        s += "<Texture uid=\"" + Orv::GuidToString(GuidT<Orv::GUID_TEXTURE>(0x7e170000u, 0, 0, n)) + "\" file=\"item" +
             std::to_string(n) + "\" rawsz=\"40;40\" format=\"png\"/>";
    s += "<Texture uid=\"" + Orv::GuidToString(GuidT<Orv::GUID_TEXTURE>(0x7e170000u, 0, 1, 1)) +
         "\" file=\"item1_sh\" rawsz=\"40;40\" format=\"png\"/>";
    return s + "</ItemTextures>";
}

// The interface scene's tooltip requests, recorded.
class CRecordingTooltips : public Orv::IUiSceneServices {
public:
    void OnGameSceneLoad(Orv::CBaseScene*) override {}
    bool DoRestoreActiveScripts(const GuidT<Orv::GUID_SCENE>&, Orv::IScene*) override { return true; }
    void HideTooltip(const std::string& id, uint64_t delay) override {
        calls.push_back("hide " + id + " " + std::to_string(delay));
    }
    void ShowTooltip(const std::string& id, bool, bool, const std::string& text) override {
        calls.push_back("show " + id + " " + text);
    }
    void ClearTooltip(const std::string& id) override { calls.push_back("clear " + id); }
    void FlyItem(Orv::IWidget* item, const Orv::TVec2f& from, const Orv::TVec2f& to, uint64_t delay) override {
        calls.push_back("fly " + item->id + " to " + std::to_string(int(to.X)) + "," + std::to_string(int(to.Y)));
    }
    void CombineCompoDropItem(const std::string& id) override { calls.push_back("combine " + id); }
    void AnimCompoDropItem(const std::string& id) override { calls.push_back("anim " + id); }
    void ClearCompoDropItem(const std::string& id) override { calls.push_back("unanim " + id); }

    // A call that begins with the text was made.
    bool Called(const std::string& prefix) const {
        for (const std::string& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0)
                return true;
        return false;
    }
    std::vector<std::string> calls;
};

// The interface scene as the inventory sees it: a frame 500 wide at
// (100, 680) holding the normal strip, a frame holding the magic strip,
// and a tooltip widget; it records what the inventory asks of it.
class CUiStandIn : public Orv::CBaseScene, public CRecordingTooltips {
public:
    explicit CUiStandIn(float stripWidth = 500.f) {
        scenetype = Generated::SceneType_interface;
        m_layer = Orv::UI;
        frame = Add(new Orv::CWidget(this, nullptr, ""), "frame", 1);
        frame->SetPositionXY(100.f, 680.f);
        frame->SetWidth(stripWidth);
        frame->SetHeight(60.f);
        strip = new Orv::CInventoryWidget(this, nullptr, "Inventory");
        Register(strip, "Inventory", 2);
        frame->AddChild(strip);
        strip->SetWidth(stripWidth);
        strip->SetHeight(60.f);
        magicFrame = Add(new Orv::CWidget(this, nullptr, ""), "magic_frame", 3);
        magicFrame->SetPositionXY(700.f, 600.f);
        magicFrame->SetWidth(400.f);
        magicFrame->SetHeight(90.f);
        magic = new Orv::CMagicInventoryWidget(this, nullptr, "MagicInventory");
        Register(magic, "MagicInventory", 4);
        magicFrame->AddChild(magic);
        magic->SetWidth(400.f);
        magic->SetHeight(90.f);
        tooltip = Add(new Orv::CWidget(this, nullptr, ""), "tooltip", 5);
        tooltip->SetWidth(200.f);
    }
    Orv::CWidget* Add(Orv::CWidget* w, const std::string& id, unsigned n) {
        GetWidgets().GetDrawList().push_back(w);
        return Register(w, id, n);
    }
    Orv::CWidget* Register(Orv::CWidget* w, const std::string& id, unsigned n) {
        w->id = id;
        w->uid = GuidT<Orv::GUID_WIDGET>(0xf00, 0, 0, n);
        w->SetColor(Orv::TColor_t(255, 255, 255, 255));
        w->SetVisible(true);
        if (!w->GetParent())
            GetWidgets().Add(w);
        return w;
    }

    Orv::IWidget* GetInventoryStrip() override { return strip; }
    Orv::IWidget* GetMagicInventoryStrip() override { return magic; }
    void MoveDraggedItem(Orv::IWidget* item) override { ++moves; }

    Orv::CWidget* frame = nullptr;
    Orv::CInventoryWidget* strip = nullptr;
    Orv::CWidget* magicFrame = nullptr;
    Orv::CMagicInventoryWidget* magic = nullptr;
    Orv::CWidget* tooltip = nullptr;
    int moves = 0;
};

// The current saved game and a game clock (a real scheduler) moved by the test.
class CClockHost : public Orv::IInventoryHost {
public:
    CClockHost() { Orv::SetInventoryHost(this); }
    ~CClockHost() override { Orv::SetInventoryHost(nullptr); }

    Orv::CInventory* GetInventory() override { return game ? &game->GetInventory() : nullptr; }
    Orv::CInventory* GetMagicInventory() override { return game ? &game->GetMagicInventory() : nullptr; }
    void Schedule(uint64_t delay, const std::function<void()>& call) override { clock.Schedule(delay, call); }
    Orv::IWidget* GetDraggedItem() override { return dragged; }
    void StopDrag() override { ++stops; }

    void Advance(uint64_t ms) { clock.Advance(ms); }
    size_t Pending() const { return clock.GetPendingCount(); }

    Orv::CSavedGame* game = nullptr;
    Orv::IWidget* dragged = nullptr;
    Orv::CScheduler clock;
    int stops = 0;
};

// The colour of item n's picture: flat, so a drawn frame can be checked by pixel.
inline irr::video::SColor ItemColour(unsigned n) { return irr::video::SColor(255, 40 * (n % 6), 200, 255 - 12 * n); }

// A flat 40x40 PNG written by Irrlicht's own image writer.
inline void WritePng(irr::video::IVideoDriver* driver, const std::string& path, irr::video::SColor colour) {
    irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(40, 40));
    image->fill(colour);
    driver->writeImageToFile(image, path.c_str());
    image->drop();
}

// The data tree (items and their pictures, one location) in a temp folder.
// The pointer moves to (x, y); a press or release of that type follows
// there (none for a plain move).
inline void SendMouse(Orv::IApplication& app, Orv::EInputEventType type, float x, float y) {
    Orv::TInputEvent e;
    e.type = Orv::MOUSE_MOVE;
    e.x = x;
    e.y = y;
    app.OnInput(e);
    if (type != Orv::MOUSE_MOVE) {
        e.type = type;
        app.OnInput(e);
    }
}

// The interface scene UI/INV with both strips: the normal one in a frame
// along the bottom, the magic one in a frame above it on the right. Its
// script module (scripts/UI_INV.py) is the caller's.
inline void WriteInterfaceWithStrips(const OrvTest::TTempFolder& base) {
    base.Write("data/locations/UI/INV/scene.xml",
               "<Scene uid=\"5a3e0003-0000-4000-8000-000000000003\" scenetype=\"interface\"/>");
    base.Write("data/locations/UI/INV/widgets.xml",
               "<Scene>"
               "<Widget uid=\"3d000003-0000-4000-8000-000000000001\" id=\"frame\" xy=\"100;680\" size=\"500;60\" rgba=\"255;255;255;255\" vis=\"True\">"
               "<Widget uid=\"3d000003-0000-4000-8000-000000000002\" id=\"Inventory\" subclass=\"Inventory\" size=\"500;60\" rgba=\"255;255;255;255\" vis=\"True\"/>"
               "</Widget>"
               "<Widget uid=\"3d000003-0000-4000-8000-000000000003\" id=\"magic_frame\" xy=\"700;560\" size=\"400;90\" rgba=\"255;255;255;255\" vis=\"True\">"
               "<Widget uid=\"3d000003-0000-4000-8000-000000000004\" id=\"MagicInventory\" subclass=\"MagicInventory\" size=\"400;90\" rgba=\"255;255;255;255\" vis=\"True\"/>"
               "</Widget>"
               "</Scene>");
}

inline void WriteItemFixture(const OrvTest::TTempFolder& base) {
    base.Write("data/locations/KESTRA/items.xml", ItemsXml());
    base.Write("data/locations/KESTRA/items/tex/textures.xml", ItemTexturesXml());
    OrvTest::CTestDevice device(irr::video::EDT_NULL, 64, 64);
    const std::string folder = base.Path() + "/data/locations/KESTRA/items/tex/";
    for (unsigned n = 1; n <= 17; ++n)
        WritePng(device.Get()->getVideoDriver(), folder + "item" + std::to_string(n) + ".png", ItemColour(n));
    WritePng(device.Get()->getVideoDriver(), folder + "item1_sh.png", irr::video::SColor(255, 0, 0, 0));
    // The key's award pictures, in a scene folder's texture list.
    base.Write("data/locations/KESTRA/AWARD/scene.xml",
               "<Scene uid=\"5a3e0050-0000-4000-8000-000000000050\" scenetype=\"none\"/>");
    base.Write("data/locations/KESTRA/AWARD/tex/textures.xml",
               "<Scene><Texture uid=\"" + Orv::GuidToString(AwardTexture(0)) +
                   "\" file=\"key_award.png\" rawsz=\"40;40\" format=\"png\"/><Texture uid=\"" +
                   Orv::GuidToString(AwardTexture(1)) + "\" file=\"key_award_sh.png\" rawsz=\"36;30\" format=\"png\"/></Scene>");
    const std::string award = base.Path() + "/data/locations/KESTRA/AWARD/tex/";
    WritePng(device.Get()->getVideoDriver(), award + "key_award.png", ItemColour(KEY));
    WritePng(device.Get()->getVideoDriver(), award + "key_award_sh.png", irr::video::SColor(255, 0, 0, 0));
}

// Everything above together: application stand-in with a null-driver
// device, items loaded, the UI stand-in on layer UI, a saved game. Like the
// application, the bench hands its driver to the sprites when it starts and
// lets every texture go before its device closes, so benches made one after
// another in one process each start with working pictures.
struct TBench {
    explicit TBench(const std::string& base, float stripWidth = 500.f,
                    irr::video::E_DRIVER_TYPE driver = irr::video::EDT_NULL)
        : device(driver, 1366, 768), app(base), ui(stripWidth) {
        app.device = device.Get();
        if (device.Get())
            Orv::CSpriteBase::InitStatics(device.Get()->getVideoDriver());
        app.Data().m_items.Load("data/locations/KESTRA/items.xml");
        app.Data().m_itemTextures.LoadItemTextures();
        app.layers[Orv::UI] = &ui;
        host.game = &game;
    }
    ~TBench() {
        app.layers[Orv::UI] = nullptr;
        if (device.Get())
            Orv::ReleaseAllTextures();
    }

    Orv::CInventory& Inv() { return game.GetInventory(); }
    Orv::CInventoryItem& Item(unsigned n) { return *app.Data().m_items.Find(I(n))->GetValue(); }
    // A restored row of slots longer than the strip's frame: slot i holds
    // the i-th of items over and over; the widgets built as at a start.
    std::vector<Orv::CInventoryItemWidget*> HoldRow(const std::vector<unsigned>& items, int slots) {
        for (int i = 0; i < slots; ++i)
            Inv().RestoreSlot(I(items[size_t(i) % items.size()]));
        Inv().SyncItemWidgets();
        std::vector<Orv::CInventoryItemWidget*> cells;
        for (Orv::IWidget* w : ui.strip->GetChildren())
            cells.push_back(dynamic_cast<Orv::CInventoryItemWidget*>(w));
        return cells;
    }
    // The ids of the normal strip's item widgets, in child order.
    std::vector<std::string> StripIds(bool magic = false) {
        std::vector<std::string> ids;
        for (Orv::IWidget* w : (magic ? static_cast<Orv::CInventoryWidget*>(ui.magic) : ui.strip)->GetChildren())
            ids.push_back(w->id);
        return ids;
    }

    OrvTest::CTestDevice device;
    OrvTest::CGameDataApplication app;
    CUiStandIn ui;
    CClockHost host;
    Orv::CSavedGame game;
};

} // namespace InvTest
