#include "Scenery/scene/BaseScene.h"

#include "data/Quest.h"

#include <algorithm>

#include <boost/python.hpp>

#include "Scenery/animator/TextureSequencer.h"
#include "Scenery/core/SceneHost.h"
#include "Scenery/scene/SceneInfoFiles.h"
#include "Scenery/scene/SceneWidgetOps.h"
#include "Scenery/widget/WidgetSet.h"
#include "Scenery/widget/Widget.h"
#include "data/GameData.h"
#include "records/XmlError.h"
#include "platform/Log.h"
#include "resources/ResourcePack.h"
#include "resources/XmlReader.h"
#include "scripting/ScriptEngine.h"
#include "sound/SoundEngine.h"
#include "platform/Text.h"

namespace bp = boost::python;

namespace Orv {

namespace {

// The pieces of text split at "/" and "\", runs of separators counting as one.
std::vector<std::string> SplitPath(const std::string& text) {
    std::vector<std::string> pieces;
    std::string cur;
    for (char c : text) {
        if (c == '/' || c == '\\') {
            if (!cur.empty())
                pieces.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        pieces.push_back(cur);
    return pieces;
}

} // namespace

CBaseScene::CBaseScene()
    : m_particleLoader(new Pfx::CSparkLoader()), m_widgets(std::make_shared<CWidgetSet>()) {}

CBaseScene::~CBaseScene() {
    // Members go in reverse order of declaration; the widgets before the
    // scheduler, the holders before the script objects. A drag does not
    // outlive the widgets.
    m_dragged.Reset();
}

TLogStatement CBaseScene::Log() {
    TLogStatement s = GetAppLog();
    s.EndLine();
    s << "[SCN] ";
    return s;
}

CWidgetSet& CBaseScene::GetWidgets() {
    if (!m_widgets)
        throw XAbstractMethodCall();
    return *m_widgets;
}

IApplication& CBaseScene::GetApplication() {
    if (m_application)
        return *m_application;
    if (g_Application)
        return *g_Application;
    throw XAbstractMethodCall();
}

IWidget* CBaseScene::FindWidget(const GuidT<GUID_WIDGET>& uid) {
    return m_widgets->Find(uid);
}

// --- Init and Load ---------------------------------------------------------------

TSceneLoadResult CBaseScene::Init(const std::string& name, EApplicationSceneLayer layer) {
    m_name = name;
    m_layer = layer;
    m_application = g_Application;
    if (name.find('*') != std::string::npos) {
        const std::vector<std::string> pieces = SplitPath(name);
        m_path = TPathTemplate(pieces.size() > 1 ? pieces[1] : std::string());
    } else {
        m_path = SceneFolder(name);
    }
    m_name = AsciiLower(m_name);
    return Load(name);
}

TSceneLoadResult CBaseScene::Load(const std::string& name) {
    const TPathTemplate folder = SceneFolder(name);
    IResourcePack* pack = m_application ? m_application->GetResourcePack() : nullptr;
    // A folder without scene.xml goes on to the reading of scene.xml, which
    // says so.
    if (!pack || FindScene(*pack, name).cause == ESceneLoadCause::MISSING_FOLDER) {
        Log() << "Resource not found: " << folder.GetString();
        return ESceneLoadCause::MISSING_FOLDER;
    }

    Log() << "--- Load scene info";
    try {
        CXmlReader reader(folder / "scene.xml", "Scene");
        pugi::xml_node root = reader.GetRoot();
        if (!root) {
            Log().BeginError() << "Scene:Info loading error. No file, bad file or empty file.\n";
            return ESceneLoadCause::BAD_SCENE_INFO;
        }
        Read(root);
    } catch (const XXmlError& e) {
        Log().BeginError() << "Scene:Info loading error:\n" << e.Message();
        return ESceneLoadCause::BAD_SCENE_INFO;
    }

    Log() << "--- Load widgets";
    try {
        CXmlReader reader(folder / "widgets.xml", "Scene");
        pugi::xml_node root = reader.GetRoot();
        CWidget::TakeRefusedTooDeep();
        if (root)
            SceneWidgets::LoadTopLevel(this, m_widgets.get(), root);
        if (CWidget::TakeRefusedTooDeep())
            Log().BeginError() << (folder / "widgets.xml").GetString() << ": \"Widget\" elements nested deeper than "
                               << CWidget::kMaxReadDepth << " levels are left out";
    } catch (const XXmlError& e) {
        Log().BeginError() << "Scene:Widgets loading error:\n" << e.Message();
        return ESceneLoadCause::BAD_WIDGETS;
    }

    OnWidgetsLoaded();

    GetAppLog() << "Load animators/dragdrop/itemdrop from " << m_path.GetString();
    LoadAnimatorFile<IWidgetAnimator>(m_animators, m_path, [](const std::string& type) {
        return boost::shared_ptr<IWidgetAnimator>(CreateAnimator(type));
    });
    {
        Internal::CInfoStorage<CDragDropWidgetInfo> rules;
        rules.Load(m_path);
        m_dragDrops.insert(m_dragDrops.end(), rules.GetList().begin(), rules.GetList().end());
    }
    {
        Internal::CInfoStorage<CDragDropInventoryInfo> rules;
        rules.Load(m_path);
        m_itemDrops.insert(m_itemDrops.end(), rules.GetList().begin(), rules.GetList().end());
    }

    for (const TDragDropWidgetInfoPtr& rule : m_dragDrops)
        SceneWidgets::SetTopLevelCursor(m_widgets.get(), rule->draguid, "hand");

    ISceneHost& host = GetSceneHost();
    host.OnSceneVisited(uid);
    host.RestartSceneQuests(this);

    if (m_layer == SCENE && host.GetFadeValue() > 0.1f)
        host.StartFadeIn();

    Log() << "--- Load particles";
    LoadParticles();
    return ESceneLoadCause::OK;
}

void CBaseScene::Read(const pugi::xml_node& element) {
    if (!element) {
        Log().BeginError() << "Empty scene: " << m_name;
        return;
    }
    Generated::MScene::Read(element);
    m_widgets->GetDrawList().clear();
    m_widgets->NoteRemoval();
    Log() << "Loaded scene id=" << m_name;
}

void CBaseScene::LoadParticles() {
    const TPathTemplate file = m_path / "particles" / "particles.xml";
    IResourcePack* pack = m_application ? m_application->GetResourcePack() : nullptr;
    if (!pack || !pack->FileExists(file))
        return;
    m_particleLoader->LoadFromString(pack->GetResourceAsString(file), file.GetString());
}

// --- load and unload sequences ------------------------------------------------------

std::string CBaseScene::GetStoryline() const {
    const size_t slash = m_name.find('/');
    return slash == std::string::npos ? m_name : m_name.substr(0, slash);
}

IUiSceneServices* CBaseScene::GetUiServices() {
    IApplication* app = m_application ? m_application : g_Application;
    if (!app)
        return nullptr;
    return dynamic_cast<IUiSceneServices*>(app->GetScene(UI));
}

void CBaseScene::OnSceneLoad() {
    // Every step below that can reach a script (the module's import and the
    // instance, the quest check, the set-up, the interface's event, the
    // quest-state and scene-load scripts) may change the player: the scene
    // is then detached, and the rest of its load would show and run the new
    // game's quests in a scene built from the old one. It stops there.
    ISceneHost& host = GetSceneHost();
    host.LoadScenePaths(uid);
    host.UpdateSound();
    LoadScripts();
    if (IsDetached())
        return;
    host.UpdateSound();
    host.CheckQuests();
    if (IsDetached())
        return;
    host.UpdateSound();
    SetupNavLinkClicks();
    host.UpdateSound();
    UpdateWidgetsByQuestState();
    host.UpdateSound();
    LoadDependencies();
    host.UpdateSound();
    if (!CallEvent0(SE_SCENE_SETUP, "Scene.OnSceneLoad"))
        return;
    host.UpdateSound();
    NotifyUiGameSceneLoaded();
    if (IsDetached())
        return;
    host.UpdateSound();
    if (!ApplyQuestStates())
        return;
    SetupWidgetCursors();
    host.UpdateSound();
    if (!RunSceneLoadScripts())
        return;
    host.UpdateSound();
    UpdateNavLinkWidgets();
    UpdateQuestWidgets();
    UpdateNavLinkParticles();
    host.UpdateSound();
    StartSceneSounds(GuidT<GUID_SOUND>(uid.a, uid.b, uid.c, uid.d));
    host.UpdateSound();
    m_questStarted.Bind(m_scriptInstance, "ON_QUEST_STARTED");
    // The load's last step.
    (void)CallEvent0(SE_AFTER_SCENE_SETUP, "Scene.AFTER_SCENE_SETUP");
}

void CBaseScene::MakeShownPictures() {
    // Making a picture runs no script: the tree stays as it is meanwhile.
    std::vector<IWidget*> open(m_widgets->GetDrawList().rbegin(), m_widgets->GetDrawList().rend());
    while (!open.empty()) {
        IWidget* w = open.back();
        open.pop_back();
        // A hidden widget's children are not drawn either.
        if (!w || !w->GetVisible())
            continue;
        w->MakePictures();
        open.insert(open.end(), w->GetChildren().rbegin(), w->GetChildren().rend());
    }
    // Every flip-book of its texture list, whoever starts it and when (a
    // click's script): its first frames then make no picture.
    if (m_flipBookPictures.empty())
        m_flipBookPictures = MakeListedFlipBooks(m_path / "tex");
}

void CBaseScene::LoadDependencies() {
    Internal::CInfoStorage<CDependency> records;
    m_dependencies.clear();
    if (records.Load(m_path))
        m_dependencies.assign(records.GetList().begin(), records.GetList().end());
}

void CBaseScene::NotifyUiGameSceneLoaded() {
    IUiSceneServices* ui = GetUiServices();
    if (!ui) {
        GetAppLog().BeginError() << "Can't call ui_scene->OnGameSceneLoaded (this). ui_scene is null!";
        return;
    }
    if (m_layer == SCENE)
        ui->OnGameSceneLoad(this);
}

bool CBaseScene::RunSceneLoadScripts() {
    if (IsDetached())
        return false;
    CGameData* data = m_application ? m_application->GetGameData() : nullptr;
    if (data) {
        CSceneScriptStorage* storage = data->GetSceneScriptStorage(GetStoryline());
        if (storage) {
            auto* group = storage->GetGroup(uid, false, false);
            if (group) {
                // One that changes the player ends the walk.
                for (auto& entry : *group) {
                    if (!entry.second || !entry.second->active)
                        continue;
                    const std::string script = entry.second->script;
                    if (!CallScript("Scene.SceneLoadScript", [&] { CScriptEngine::ExecStartupScript(script); }))
                        return false;
                }
            }
        }
    }
    if (IsDetached())
        return false;
    if (IUiSceneServices* ui = GetUiServices())
        return ui->RestoreActiveScripts(uid, this);
    return !IsDetached();
}

void CBaseScene::OnSceneUnLoad() {
    ISceneHost& host = GetSceneHost();
    // A detached scene's game was saved when it was retired; the current
    // one is not this scene's to save or to write into.
    const bool detached = IsDetached();
    if (!detached && IsPlayLayer(m_layer))
        host.SaveGame();
    if (m_layer == SCENE)
        StopAllSceneSounds();
    else if (IsPlayLayer(m_layer))
        StopSceneSounds(GuidT<GUID_SOUND>(uid.a, uid.b, uid.c, uid.d));
    if (m_layer != COMMON_ANIM) {
        if (IUiSceneServices* ui = GetUiServices()) {
            ui->HideTooltip("tooltip", 0);
            ui->HideTooltip("upper_tooltip", 0);
        }
    }
    // The unload goes on whatever its script did: what follows is the
    // scene's own clean-up, no step in a game.
    if (!host.IsQuitting() && !detached)
        (void)CallEvent0(SE_SCENE_UNLOAD, "Scene.OnSceneUnLoad");
    IApplication* app = m_application ? m_application : g_Application;
    if (app && scenetype != Generated::SceneType_pocket && scenetype != Generated::SceneType_character_dialog &&
        scenetype != Generated::SceneType_tutorial) {
        app->DestroyScene(COMMON_ANIM);
        app->DestroyScene(TUTORIAL);
    }
    if (app && (scenetype == Generated::SceneType_ho || scenetype == Generated::SceneType_pair_ho ||
                scenetype == Generated::SceneType_cardinal_ho)) {
        if (host.HasOpenAwardMessageQuest(uid))
            app->DestroyScene(POPUPS);
    }
}

// --- frame ------------------------------------------------------------------------

bool CBaseScene::Update(uint64_t step) {
    // Calls due together run one after another until one of them detaches
    // the scene (a player change): the others belonged to the old game.
    m_scheduler.Advance(step, [this] { return !IsDetached(); });
    return m_layer != DIALOG;
}

void CBaseScene::Render() {
    SceneWidgets::UpdateAnimatorsAndDraw(m_widgets.get(), GetTime());
}

// --- flag store ---------------------------------------------------------------------

// Reads and writes go to the current saved game, detached or not: what a
// script asks of the scene after a player change acts on the game it goes
// on in (the scene's own code does nothing more once detached).
void CBaseScene::SetFlag(const std::string& name, bool on) { GetSceneGameHost().SetSceneFlag(uid, name, on); }

bool CBaseScene::GetFlag(const std::string& name) { return GetSceneGameHost().GetSceneFlag(uid, name); }

void CBaseScene::SetString(const std::string& name, const std::string& value) {
    GetSceneGameHost().SetSceneString(uid, name, value);
}

std::string CBaseScene::GetString(const std::string& name) { return GetSceneGameHost().GetSceneString(uid, name); }

bool CBaseScene::RefuseWhenDetached(const char* operation) {
    if (!IsDetached())
        return false;
    Log() << operation << " asked of the detached scene " << m_name << ": nothing done";
    return true;
}

// --- animators and widgets --------------------------------------------------------------

CAnimatorBase* CBaseScene::GetAnimatorById(const std::string& id) { return FindAnimatorByName(m_animators, id); }

CAnimatorBase* CBaseScene::CopyAnimatorById(const std::string& id) {
    CAnimatorBase* found = GetAnimatorById(id);
    if (!found)
        return nullptr;
    IWidgetAnimator* copy = found->Clone();
    CAnimatorBase* base = dynamic_cast<CAnimatorBase*>(copy);
    if (!base)
        delete copy;
    return base;
}

std::list<CWidget*>& CBaseScene::FindWidgetsById(const std::string& id, std::list<CWidget*>& out) {
    m_widgets->CollectById(id, out);
    return out;
}

void CBaseScene::FindWidgetUnderCursor(IWidget*& out, bool ignoreVisibility) {
    SceneWidgets::PickTopLevel(m_widgets.get(), out, ignoreVisibility);
}

CWidget* CBaseScene::GetWidgetUnderCursor(bool ignoreVisibility) {
    IWidget* found = nullptr;
    FindWidgetUnderCursor(found, ignoreVisibility);
    return dynamic_cast<CWidget*>(found);
}

void CBaseScene::OnQuestStarted(const Quest::CQuest& quest) {
    if (!quest.IsTaskVisible() || IsDetached())
        return;
    // The event names no quest, and the notices of quests started together
    // come due in the same pass of the delayed calls, all of them started
    // before it: the script's first call sees every one, and a scene that
    // starts thousands of quests would otherwise run its script (and
    // rebuild its task list) once for each.
    const uint64_t now = GetScheduler().GetClock();
    if (m_questStartedCalled && m_questStartedClock == now)
        return;
    m_questStartedCalled = true;
    m_questStartedClock = now;
    // Nothing follows the notice.
    (void)CallScript("GameScene.OnQuestStarted",
                     [&](const TScriptCallPass& pass) { m_questStarted.Call0(pass, m_scriptInstance); });
}

void CBaseScene::RefreshQuestState() {
    UpdateNavLinkWidgets();
    UpdateQuestWidgets();
    UpdateNavLinkParticles();
}

} // namespace Orv
