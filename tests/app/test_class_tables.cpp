// The class tables: rows the game adds decide the class of new scenes,
// widgets and animators; the engine's rows stay in force beside them.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "AppTestSupport.h"
#include "Scenery/animator/ScriptAnimator.h"
#include "Scenery/scene/BaseScene.h"
#include "Scenery/widget/TextWidget.h"
#include "quest/TasklistWidget.h"
#include "Scenery/scene/MessageBoxScene.h"
#include "Scenery/scene/UiScene.h"
#include "Scenery/scene/PocketScene.h"
#include "Scenery/scene/SceneKinds.h"

namespace {

using namespace Orv;

// These classes add nothing to their bases. They exist so that a dynamic_cast can tell which row
// made an object.
class CTypedScene : public CBaseScene {};
class CBoxScene : public CBaseScene {};
// Derives from the plain widget and not from the engine's tooltip, so the two rows for "tooltip"
// give results that can be told apart.
class CGameTooltip : public CWidget {
public:
    using CWidget::CWidget;
};

// The game's way in: rows added in its constructor.
class GameApp : public CApplication {
public:
    // The base constructor has finished when this body runs, so for a key that the engine also
    // uses, such as "tooltip", the game's row is the one that counts.
    GameApp() : CApplication(L"Test", "QuillmoorGame", "Brackwater", "") {
        GetSceneClasses().SetTypeClass(Generated::SceneType_ho, &MakeScene<CTypedScene>);
        // A name row belongs to one layer and is compared with the end of the scene's name, so
        // "x/yes_no_box" matches it on POPUPS.
        GetSceneClasses().SetNameClass(POPUPS, "yes_no_box", &MakeScene<CBoxScene>);
        GetWidgetClasses().Set("tooltip", [](IScene* scene, IWidget* parent, const std::string& subclass) {
            return new CGameTooltip(scene, parent, subclass);
        });
        // A scene is asked for by its path, so its type has to come from this cache. "loc/hall" is
        // entered as a ho scene, while "loc/other" is left out and gets the engine's default
        // class.
        auto hall = boost::make_shared<TSceneInfoCacheItem>();
        hall->path = "loc/hall";
        hall->scenetype = Generated::SceneType_ho;
        hall->uid = GuidT<GUID_SCENE>(1, 2, 3, 4);
        GetGameData()->m_sceneInfoCache.Set(hall->uid, hall);
    }
};

// The type row holds on both layers tried with "loc/hall". On the popup layer a name without a
// matching row gives no scene at all, while an unknown name on the SCENE layer still gives one.
TEST(ClassTables, GameRowsPickTheSceneClass) {
    apptest::TempHome home;
    GameApp app;
    struct Case {
        const char* name;
        int layer;
        bool typed, box, none;
    } cases[] = {
        {"loc/hall", SCENE, true, false, false},         // by its scene type
        {"loc/other", SCENE, false, false, false},       // a type without a row
        {"x/yes_no_box", POPUPS, false, true, false},    // by its name
        {"x/msgbox", POPUPS, false, false, false},       // the engine's row
        {"x/picture", POPUPS, false, false, true},       // not a popup name
        {"loc/hall", CHARACTER_DIALOG, true, false, false},
    };
    for (const Case& c : cases) {
        boost::shared_ptr<IScene> s = app.CreateScene(c.name, c.layer);
        SCOPED_TRACE(c.name);
        ASSERT_EQ(s == nullptr, c.none);
        if (c.none)
            continue;
        EXPECT_EQ(dynamic_cast<CTypedScene*>(s.get()) != nullptr, c.typed);
        EXPECT_EQ(dynamic_cast<CBoxScene*>(s.get()) != nullptr, c.box);
        // Holds for scenes from the engine's rows as well, so the game's rows have not pushed
        // those out.
        EXPECT_TRUE(dynamic_cast<CBaseScene*>(s.get()));
    }
}

// "x/item_msg_box" ends in both "box" and "msg_box". The longer ending, seven characters against
// three, wins and sends the choice to the scene type. "x/yes_no_box" ends only in "box" and gets
// that row's factory.
TEST(ClassTables, LongestNameSuffixWins) {
    CSceneClasses classes;
    classes.SetNameClass(POPUPS, "box", &MakeScene<CBoxScene>);
    classes.SetNameByType(POPUPS, "msg_box");
    CSceneClasses::TFactory f;
    EXPECT_EQ(classes.Choose(POPUPS, "x/item_msg_box", f), CSceneClasses::BY_TYPE);
    EXPECT_EQ(classes.Choose(POPUPS, "x/yes_no_box", f), CSceneClasses::BY_NAME);
    // The factory is called right after the BY_NAME answer that supplied it, before the next
    // Choose can change it. The scene lives only until the end of this statement.
    EXPECT_TRUE(dynamic_cast<CBoxScene*>(f().get()));
    // Both rows were added for POPUPS, so on another layer the same name falls back to the type.
    EXPECT_EQ(classes.Choose(SCENE, "x/yes_no_box", f), CSceneClasses::BY_TYPE);
}

TEST(ClassTables, GameRowsPickTheWidgetClass) {
    apptest::TempHome home;
    GameApp app;
    std::unique_ptr<IWidget> tip(app.CreateWidget(nullptr, nullptr, "tooltip"));
    // Keys are compared with their case: "Tooltip" matches no row and gives a plain widget.
    std::unique_ptr<IWidget> plain(app.CreateWidget(nullptr, nullptr, "Tooltip"));
    EXPECT_TRUE(dynamic_cast<CGameTooltip*>(tip.get()));
    EXPECT_FALSE(dynamic_cast<CGameTooltip*>(plain.get()));
    EXPECT_TRUE(dynamic_cast<CWidget*>(plain.get()));
}

TEST(ClassTables, EngineWidgetClassesBySubclass) {
    apptest::TempHome home;
    apptest::TestApp app;
    // The caller owns a new widget. Wrapped like this, each one is deleted at the end of the check
    // that made it, while the application still exists.
    auto make = [&](const char* subclass) { return std::unique_ptr<IWidget>(app.CreateWidget(nullptr, nullptr, subclass)); };
    EXPECT_TRUE(dynamic_cast<CTextWidget*>(make("text").get()));
    // The cast above would also accept a class derived from the text widget, so this rules out a
    // tooltip made for "text".
    EXPECT_FALSE(dynamic_cast<CTooltipWidget*>(make("text").get()));
    EXPECT_TRUE(dynamic_cast<CTooltipWidget*>(make("tooltip").get()));
    EXPECT_TRUE(dynamic_cast<CLineWidget*>(make("line").get()));
    EXPECT_TRUE(dynamic_cast<CCharacterWidget*>(make("character").get()));
    EXPECT_TRUE(dynamic_cast<CTasklistWidget*>(make("tasklist").get()));
    std::unique_ptr<IWidget> other = make("Text");
    EXPECT_FALSE(dynamic_cast<CTextWidget*>(other.get()));
    // A subclass without a row is no error: the widget is a plain one and keeps the text as it was
    // given.
    EXPECT_EQ(dynamic_cast<CWidget*>(other.get())->subclass, "Text");
}

// The engine's own table by scene type: close-ups, game scenes for every
// type of play and the unknown ones, the interface overlay and the message
// boxes of their own classes.
TEST(ClassTables, EngineSceneClassesByType) {
    apptest::TempHome home;
    // The plain application is needed because TestApp replaces CreateGameScene, called at the end
    // of this test, with one that makes fakes.
    CApplication app(L"Test", "QuillmoorGame", "Brackwater", "");
    struct Case {
        Generated::SceneType type;
        const char* kind;
    } cases[] = {
        {Generated::SceneType_pocket, "pocket"},    {Generated::SceneType_none, "game"},
        {Generated::SceneType_comics, "game"},      {Generated::SceneType_cursor, "game"},
        {Generated::SceneType_notype, "game"},      {Generated::SceneType_mg, "game"},
        {Generated::SceneType_ho, "game"},          {Generated::SceneType_character_dialog, "game"},
        {Generated::SceneType_interface, "ui"},     {Generated::SceneType_tutorial, "tutorial box"},
        {Generated::SceneType_msg, "message box"},  {Generated::SceneType_item_msg, "item box"},
        {Generated::SceneType_yes_no, "yes/no box"},
    };
    for (const Case& c : cases) {
        // Goes straight to the type rows, so neither a name nor a layer plays a part.
        boost::shared_ptr<CBaseScene> s = app.GetSceneClasses().CreateByType(c.type);
        SCOPED_TRACE(c.type);
        CBaseScene* p = s.get();
        // The first cast that fits names the kind, so a class derived from another one in this
        // chain has to be tested before its base. "plain" matches no row above and fails the
        // check.
        const std::string kind = dynamic_cast<CPocketScene*>(p)                ? "pocket"
                                 : dynamic_cast<CBaseGameScene*>(p)            ? "game"
                                 : dynamic_cast<CUIScene*>(p)                  ? "ui"
                                 : dynamic_cast<CTutorialMessageBoxScene*>(p)  ? "tutorial box"
                                 : dynamic_cast<CMessageBoxScene*>(p)          ? "message box"
                                 : dynamic_cast<CItemMessageBoxScene*>(p)      ? "item box"
                                 : dynamic_cast<CYesNoBoxScene*>(p)            ? "yes/no box"
                                                                               : "plain";
        EXPECT_EQ(c.kind, kind);
        EXPECT_EQ(std::string(c.kind) == "pocket", IsPocketScene(p));
        // A close-up counts as a game scene too: for "pocket" both IsPocketScene and IsGameScene
        // are true, while for "game" only the latter is.
        EXPECT_EQ(std::string(c.kind) == "pocket" || std::string(c.kind) == "game", IsGameScene(p));
        EXPECT_EQ(std::string(c.kind) == "ui", IsUiScene(p));
    }
    // The popup layer picks the box by the end of the name.
    const std::vector<std::pair<const char*, const char*>> popups = {
        {"ui/msgbox", "message box"},           {"ui/magic_msgbox", "message box"},
        {"ui/item_msg_box", "item box"},        {"ui/yes_no_box", "yes/no box"},
        {"ui/tutorial_msg_box", "tutorial box"},
    };
    for (const auto& c : popups) {
        CSceneClasses::TFactory f;
        // Stops the test on any other answer, because the factory is called on the next line and
        // only a choice by name is expected to fill it.
        ASSERT_EQ(CSceneClasses::BY_NAME, app.GetSceneClasses().Choose(POPUPS, c.first, f)) << c.first;
        boost::shared_ptr<CBaseScene> s = f();
        CBaseScene* p = s.get();
        const std::string kind = dynamic_cast<CTutorialMessageBoxScene*>(p) ? "tutorial box"
                                 : dynamic_cast<CMessageBoxScene*>(p)       ? "message box"
                                 : dynamic_cast<CItemMessageBoxScene*>(p)   ? "item box"
                                 : dynamic_cast<CYesNoBoxScene*>(p)         ? "yes/no box"
                                                                            : "plain";
        EXPECT_EQ(c.second, kind) << c.first;
    }
    // A name the scene-info cache does not know is a game scene.
    EXPECT_TRUE(dynamic_cast<CBaseGameScene*>(app.CreateGameScene("loc/unknown", SCENE).get()));
}

// The table of animator kinds is shared by the whole process and not held by an application, so
// the test has to take its own row out again.
TEST(ClassTables, AddedAnimatorKindJoinsTheEngineKinds) {
    // Derived from the script animator, so only the cast to CProbe shows that the new row was
    // used.
    class CProbe : public CScriptAnimator {};
    AnimatorKinds().Set("probe", [] { return new CProbe(); });
    std::unique_ptr<IWidgetAnimator> probe(CreateAnimator("probe"));
    std::unique_ptr<IWidgetAnimator> script(CreateAnimator("script"));
    // A null factory takes the kind out of the table. The two animators already made are held by
    // their pointers and can still be checked below.
    AnimatorKinds().Set("probe", nullptr);
    EXPECT_TRUE(dynamic_cast<CProbe*>(probe.get()));
    EXPECT_TRUE(dynamic_cast<CScriptAnimator*>(script.get()));
    // With its row gone the kind is unknown, and an unknown kind gives null, not a default
    // animator.
    EXPECT_EQ(CreateAnimator("probe"), nullptr);
}

} // namespace
