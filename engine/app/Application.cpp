#include "app/Application.h"

#include <algorithm>

#include <boost/make_shared.hpp>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <sys/stat.h>
#include <unistd.h>

#include "scripting/MessageBox.h"

#include "Scenery/scene/BaseScene.h"
#include "Scenery/scene/SceneHost.h"
#include "Scenery/widget/Widget.h"
#include "app/Random.h"
#include "app/SceneKinds.h"
#include "platform/Log.h"
#include "platform/OS.h"
#include "resources/BitmapFont.h"
#include "resources/ResourcePack.h"
#include "resources/Sprite.h"
#include "resources/TextureAtlas.h"
#include "resources/TextureInfo.h"
#include "Scenery/animator/WidgetAnimator.h"
#include "Scenery/particles/Group.h"
#include "Scenery/scene/SceneInfoFiles.h"
#include "scripting/ScriptEngine.h"
#include "platform/Text.h"

namespace Orv {

namespace {

bool FolderExists(const std::string& folder) {
    struct stat st;
    return !folder.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ValidLayer(int layer) { return layer >= 0 && layer < LAYER_COUNT; }

bool IsPlayLayer(int layer) { return layer == SCENE || layer == POCKET || layer == SUBPOCKET; }

// The fonts every text of the game is drawn with.
const char* const kFonts[] = {"serif_28_euro", "arial16_en",  "campanile36_en", "script",
                              "franklin36_euro", "arial20_en", "campanile50_en", "campanile32_en",
                              "morris36_en",   "campanile26_en", "morris32_en", "designosaur_32"};

// A message window for script import failures only when a player sits at
// the game: never with ORV_NO_MESSAGEBOX set, and only with a terminal on
// standard input (tests and CI run without one).
bool WantsMessageBoxes() {
    return std::getenv("ORV_NO_MESSAGEBOX") == nullptr && ::isatty(0);
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and destruction

CApplication::CApplication(const std::wstring& windowTitle, const std::string& productId,
                           const std::string& companyName, const char* commandLine)
    : m_productId(productId), m_companyName(companyName), m_windowTitle(windowTitle) {
    g_Application = this;
    m_particleAtlas.reset(new CTextureAtlasSet("$PARTICLES", 1024, 512, 0));
    // (the pending scene names start as ten empty entries)
    m_stateHolder.reset(new Internal::CStateHolder(this));
    SetSceneHost(&m_sceneHost);

    const std::string cmd = commandLine ? commandLine : "";
    if (cmd.find("--console") != std::string::npos) {
        m_console = true;
        SetLogConsole(true);
    }
    m_pendingDestroy.fill(false);
    InitRandom();

    OS::SetProductNames(companyName, productId);
    std::string folder;
    try {
        folder = OS::GetUserDataFolder();
    } catch (const std::exception& e) {
        GetAppLog().BeginError() << "Cannot create the user data folder: " << e.what();
    }
    if (!folder.empty())
        CreateLogFiles(folder, "AppLog.html", "QuestLog.html");

    m_inputBlockTime = m_scheduler.GetClock();
    ResetHoverRefs();
}

CApplication::~CApplication() {
    // The sounds stop first; then everything that may hold script objects
    // goes before the interpreter: the scenes (their unload handlers are
    // skipped once the quit flag is set), the delayed calls of the game
    // clock, the fade states and the global animators.
    m_sound.Shutdown();
    m_quit = true;
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        try {
            DestroyLayer(layer);
        } catch (const std::exception& e) {
            GetAppLog().BeginError() << "Scene unload failed: " << e.what();
        }
    }
    m_layers.Clear();
    m_scheduler.Clear();
    m_drawAfterUi.clear();
    m_stateHolder.reset(new Internal::CStateHolder(this));
    m_gameData.m_globalAnimators.Clear();
    if (m_scriptEngine) {
        m_scriptEngine->Finalize();
        m_scriptEngine.reset();
    }
    // [strategy guide] chapter list emptied here.

    // Textures go before the device that made them.
    CFontManager::Clear();
    m_particleAtlas.reset();
    if (m_device)
        ReleaseAllTextures();
    SetSceneHost(nullptr);
    m_sound.SetHost(nullptr);

    if (m_device) {
        m_device->closeDevice();
        m_device.reset();
        m_driver = nullptr;
    }
    // The members follow in reverse order: the settings (saved by their
    // destructor), the saved game, the resource pack, the game data.
}

void CApplication::CreateDevice(int32_t wideWidth, int32_t wideHeight, int32_t normalWidth,
                                int32_t normalHeight, int32_t unused) {
    m_geometry.normalWidth = normalWidth;
    m_geometry.normalHeight = normalHeight;
    m_geometry.logicalWidth = wideWidth;
    m_geometry.logicalHeight = wideHeight;
    std::pair<int, int> desktop = OS::GetDesktopSize();
    if (desktop.first <= 0 || desktop.second <= 0) {
        // Some X servers report no size (or no modes); the current display
        // mode stands in, and when that is unknown too the configured screen
        // mode is kept.
        const std::pair<unsigned, unsigned> mode = OS::GetCurrentDisplayMode();
        desktop = {static_cast<int>(mode.first), static_cast<int>(mode.second)};
        if (desktop.first <= 0 || desktop.second <= 0)
            desktop = {0, 0};
        GetAppLog() << "Desktop size unknown, using " << desktop.first << "x" << desktop.second;
    }
    m_geometry.desktopWidth = desktop.first;
    m_geometry.desktopHeight = desktop.second;
    OS::LogSupportedResolutions();

    m_questCheck.callback = [this] { CheckQuestsTimer(); };
    m_keepAwakeCheck.callback = [] { OS::KeepDisplayOn(); };

    try {
        m_config.SetFilePath(JoinPath(GetUserDataFolder(), m_productId + ".ini"));
    } catch (const std::exception& e) {
        GetAppLog().BeginError() << "Cannot create the user data folder: " << e.what();
    }
    if (m_config.Load())
        m_configError = true;

    SetScreenSize(wideWidth, wideHeight);

    irr::SIrrlichtCreationParameters p;
    p.DeviceType = irr::EIDT_BEST;
    p.DriverType = irr::video::EDT_OPENGL;
    p.WindowSize = irr::core::dimension2d<irr::u32>(m_geometry.deviceWidth, m_geometry.deviceHeight);
    p.Bits = 32;
    p.ZBufferBits = 0;
    p.Fullscreen = m_config.fullscreen;
    p.Stencilbuffer = false;
    p.Vsync = true;
    p.AntiAlias = 0;
    p.WithAlphaChannel = false;
    p.Doublebuffer = true;
    p.IgnoreInput = false;
    p.Stereobuffer = false;
    p.HighPrecisionFPU = false;
    p.EventReceiver = &m_inputReceiver;
    p.LoggingLevel = irr::ELL_NONE;
    m_device.reset(CDevice::Create(p, &m_inputReceiver));
    if (!m_device)
        throw XInitError();

    GetAppLog() << "Created OpenGL device";
    m_device->setResizable(false);
    m_driver = m_device->GetIrrDevice()->getVideoDriver();
    if (!m_driver)
        GetAppLog() << "Can't get videodriver!";
    else {
        m_driver->setTextureCreationFlag(irr::video::ETCF_OPTIMIZED_FOR_QUALITY, true);
        m_driver->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, false);
        m_driver->setTextureCreationFlag(irr::video::ETCF_ALWAYS_16_BIT, false);
        m_driver->setTextureCreationFlag(irr::video::ETCF_ALWAYS_32_BIT, true);
        m_driver->setTextureCreationFlag(irr::video::ETCF_ALLOW_NON_POWER_2, false);
    }
    OS::SetWindowTitle(m_windowTitle);
    OS::SetupWindowStyle();
    OS::SetCustomCursor(m_config.customcursor);
    if (m_config.customcursor)
        OS::SetCursorShape("");
    m_sound.SetHost(&m_soundHost);
    SetSoundRandomSource(&RandomUInt, &RandomFloat);
    m_sound.Init();
    CSpriteBase::InitStatics(m_driver);
    Particles::SetRandomSource(&RandomFloat);
    Particles::SetClampStep(true, 0.15f);
    Particles::SetAdaptiveStep(0.01f, 0.1f);
    m_fadeQuad.SetSize(std::max(m_geometry.deviceWidth, m_geometry.logicalWidth),
                       std::max(m_geometry.deviceHeight, m_geometry.logicalHeight));
}

void CApplication::ShutdownDevice() {
    m_sound.Shutdown();
    if (m_driver) {
        for (irr::u32 i = m_driver->getTextureCount(); i > 0; --i) {
            if (irr::video::ITexture* t = m_driver->getTextureByIndex(i - 1))
                m_driver->removeTexture(t);
        }
    }
    if (m_device)
        m_device->closeDevice();
}

void CApplication::UpdateSound() {
    if (CApplication* app = dynamic_cast<CApplication*>(g_Application))
        app->m_sound.Update();
}

void CApplication::CreateDwmThumbnail() {
    // X11 has no taskbar previews: the window step does nothing, the device
    // keeps the picture.
    if (!m_device || !m_driver)
        return;
    TTextureInfoPtr info;
    if (!m_gameData.m_sceneTextures.Get(StringToGuid<GUID_TEXTURE>("2b4f08d7-d2fe-4933-ac68-3970718dd7d7"), info) ||
        !info)
        return;
    boost::shared_ptr<ISprite> sprite = info->CreateStandalone();
    irr::video::ITexture* texture = sprite ? sprite->GetTexture() : nullptr;
    if (!texture)
        return;
    irr::video::IImage* image = nullptr;
    if (void* pixels = texture->lock(irr::video::ETLM_READ_ONLY)) {
        image = m_driver->createImageFromData(texture->getColorFormat(), texture->getSize(), pixels, false, false);
        texture->unlock();
    }
    if (!image) {
        GetAppLog() << "DWM thumbnail creation from texture " << info->GetPath().GetString() << " failed!";
        return;
    }
    GetAppLog() << "DWM thumbnail created from texture " << info->GetPath().GetString();
    m_device->setThumbnailSource(image);
    image->drop();
}

void CApplication::SetBaseDirectory(const std::string& folder) {
    GetAppLog() << "Set base directory: " << folder;
    if (!FolderExists(folder)) {
        GetAppLog().BeginError() << "Base directory: " << folder << " does not exist. HALTING.";
        GetAppLog();  // ends the error entry
        std::exit(1);
    }
    // Resource pack over the archive below the current folder.
    m_resourcePack.reset();
    m_resourcePack = CreateResourcePack(JoinPath(GetCurrentDir(), "data/resources.bin"));
    // The game data's load runs three steps that belong to others: the global
    // animators (the animator factory), the quests (the game's hook) and the
    // thumbnail picture.
    CGameData::SetAnimatorFileLoader([](TGlobalAnimatorStorage& store, const TPathTemplate& folder) {
        LoadAnimatorFile<IWidgetAnimator>(store, folder, [](const std::string& type) {
            return boost::shared_ptr<IWidgetAnimator>(CreateAnimator(type));
        });
    });
    CGameData::SetQuestLoader([this] { LoadQuests(); });
    CGameData::SetThumbnailCreator([this] { CreateDwmThumbnail(); });
    m_gameData.Load();
    CGameData::SetQuestLoader(nullptr);
    CGameData::SetThumbnailCreator(nullptr);
    m_sound.LoadSoundTables();
    // [item drop] the three message lists are built here.
    if (!m_scriptEngine) {
        if (WantsMessageBoxes())
            CScriptEngine::SetMessageBoxHandler(
                [](const std::string& text, const std::string& caption) { Scripting::ShowMessageBox(text, caption); });
        try {
            m_scriptEngine.reset(new CScriptEngine());
        } catch (const std::exception& e) {
            // The interpreter runs once per process; a second start is refused.
            GetAppLog().BeginError() << "Script host not started: " << e.what();
        }
    }
    // [saved game] LoadOrCreate(m_config.last_player) here, replacing the old one.
    // [inventories] SyncItemWidgets, MergeGroupItems, magic SyncItemWidgets here.
    LoadFonts();
}

void CApplication::LoadFonts() {
    for (const char* name : kFonts)
        CFontManager::LoadFont(name);
}

// ---------------------------------------------------------------------------
// Simple accessors

CGameData* CApplication::GetGameData() { return &m_gameData; }

std::string CApplication::GetUserDataFolder() { return OS::GetUserDataFolder(); }

irr::gui::IGUIEnvironment* CApplication::GetGUIEnvironment() {
    return m_device ? m_device->GetIrrDevice()->getGUIEnvironment() : nullptr;
}

std::string CApplication::GetCurrentDir() { return OS::GetCurrentFolder(); }

IResourcePack* CApplication::GetResourcePack() { return m_resourcePack.get(); }

irr::IrrlichtDevice* CApplication::GetDevice() {
    return m_device ? m_device->GetIrrDevice() : nullptr;
}

CSavedGame* CApplication::GetSavedGame() { return nullptr; /* [saved game] */ }

IWidget* CApplication::CreateWidget(IScene* scene, IWidget* parent, const std::string& subclass) {
    // [widgets] "Inventory", "MagicInventory", "text", "tooltip", "tasklist",
    // "strategyguide", "line" and "character" get their own classes here as
    // they come; every other subclass is a plain widget.
    return new CWidget(scene, parent, subclass);
}

bool CApplication::IsInputBusy() {
    if (m_draggedItem)
        return true;
    for (int layer = LAYER_COUNT - 1; layer >= 0; --layer) {
        CBaseScene* s = AsBaseScene(GetScene(layer));
        if (s && s->GetDraggedWidget())
            return true;
    }
    return false;
}

void CApplication::CallClickEffects(bool processed) {
    for (int layer = LAYER_COUNT - 1; layer >= 0; --layer) {
        if (layer == COMMON_ANIM)
            continue;
        CBaseScene* s = AsBaseScene(GetScene(layer));
        if (!s)
            continue;
        if (processed)
            s->CallClickProcessedEffect();
        else
            s->CallClickNotProcessedEffect();
    }
}

void CApplication::OnInput(const TInputEvent& event) {
    if (GetTime() < m_inputBlockTime || !IsUpdateAllowed() || IsFadeRunning())
        return;
    if (event.type == KEY_DOWN)
        OnKeyDown(event);
    if (event.type == MOUSE_MOVE) {
        m_mouse[0] = event.x;
        m_mouse[1] = event.y;
    }
    if (event.type == LMOUSE_UP)
        m_busy = IsInputBusy();

    const bool press = event.type == LMOUSE_DOWN;
    bool handled = false;
    bool stop = false;
    for (int layer = LAYER_COUNT - 1; layer >= 0 && !stop; --layer) {
        if (layer == COMMON_ANIM)
            continue;
        // Held for the call: the scene may ask for its own replacement.
        boost::shared_ptr<IScene> scene;
        if (!m_layers.Get(layer, scene) || !scene)
            continue;
        const bool play = IsPlayLayer(layer);
        if (press && !m_draggedItem && play && TryBeginItemDrag(scene.get())) {
            stop = true;
            break;
        }
        try {
            handled = scene->OnInputEvent(event);
        } catch (const XAbstractMethodCall&) {
            handled = false;  // a scene without input handling of its own
        }
        if (m_draggedItem && play) {
            if (press) {
                if (!ClickKeepsItemDragged() && DropDraggedItem(scene.get(), true)) {
                    stop = true;
                    break;
                }
            } else if (event.type == RMOUSE_DOWN) {
                CancelDrag(true);
            }
        } else if (press && !handled && play) {
            SoundEvent("mouse_misclick");
            CallClickEffects(false);
        }
        if (handled) {
            if (!press)
                return;
            CallClickEffects(true);
            break;
        }
        // Popups, dialogs and close-ups are modal.
        if (layer == POPUPS || layer == DIALOG || layer == POCKET || layer == SUBPOCKET)
            break;
    }
    if (press)
        m_busy = IsInputBusy();
}

bool CApplication::IsItemUseExpected(const GuidT<GUID_INVENTORY_ITEM>& item,
                                     const GuidT<GUID_SCENE>& scene) {
    return false;  // [quests] the active quests of the saved game
}

bool CApplication::IsGameSceneFree() {
    if (GetScene(POPUPS) || GetScene(DIALOG))
        return false;
    IScene* s = GetScene(SCENE);
    if (!s)
        return true;
    switch (s->scenetype) {
    case Generated::SceneType_none:
    case Generated::SceneType_comics:
    case Generated::SceneType_mg:
    case Generated::SceneType_ho:
    case Generated::SceneType_pair_ho:
    case Generated::SceneType_cardinal_ho:
        return true;
    default:
        return false;
    }
}

irr::core::dimension2d<int> CApplication::GetScreenSize() {
    return {m_geometry.logicalWidth, m_geometry.logicalHeight};
}
irr::core::dimension2d<float> CApplication::GetScreenSizeF() {
    return {static_cast<float>(m_geometry.logicalWidth), static_cast<float>(m_geometry.logicalHeight)};
}
irr::core::dimension2d<int> CApplication::GetBackBufferSize() {
    return {m_geometry.backBufferWidth, m_geometry.backBufferHeight};
}

// ---------------------------------------------------------------------------
// Scene layers

IScene* CApplication::GetScene(int layer) {
    if (!ValidLayer(layer))
        return nullptr;
    boost::shared_ptr<IScene> s;
    m_layers.Get(layer, s);
    return s.get();
}

IScene* CApplication::FindSceneByGuid(const GuidT<GUID_SCENE>& uid) {
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        IScene* s = GetScene(layer);
        if (s && s->uid == uid)
            return s;
    }
    return nullptr;
}

void CApplication::ResetHoverRefs() {
    m_hovered.Reset();
    m_prevHovered.Reset();
    m_tooltipOwner.Reset();
}

void CApplication::ChangeScene(int layer, const std::string& name) {
    if (!ValidLayer(layer))
        return;
    const std::string folded = AsciiLower(name);
    if (folded.empty() || folded == m_pendingNames[layer])
        return;
    // Once the interface overlay exists it is never replaced by a request.
    if (layer == UI && IsUiScene(GetScene(UI)))
        return;
    m_pendingNames[layer] = folded;
    IScene* current = GetScene(layer);
    if (current)
        GetAppLog().SetColor(114) << "Change scene " << current->GetName() << " -> " << folded
                                  << " requested";
    else
        GetAppLog().SetColor(114) << "Change scene " << folded << " requested";
    if (layer == SCENE)
        m_stateHolder->ChangeState(new Internal::CCrossfadeState_FADEOUT());
}

void CApplication::ChangeSceneByGuid(int layer, const GuidT<GUID_SCENE>& uid) {
    boost::shared_ptr<TSceneInfoCacheItem> info;
    if (!m_gameData.m_sceneInfoCache.Get(uid, info) || !info) {
        GetAppLog().BeginError() << "ChangeSceneByGuid: Scene not found -- " << GuidToString(uid);
        GetAppLog();
        return;
    }
    if (m_draggedItem && info->scenetype != Generated::SceneType_pocket)
        return;
    // [UI] the draw-time animators of "hint_widget1", "hint_widget2",
    // "hint_drop1" and "hint_drop2" are cleared here.
    // [navigation] the pass sound of the last clicked widget's link plays here.
    ChangeScene(layer, info->path);
}

void CApplication::DestroyScene(int layer) {
    if (!ValidLayer(layer))
        return;
    m_pendingDestroy[layer] = true;
    // [UI] the hint widgets' draw-time animators are cleared here.
}

void CApplication::DestroyLayer(int layer) {
    if (!ValidLayer(layer) || layer == UI)
        return;
    boost::shared_ptr<IScene> s;
    if (!m_layers.Get(layer, s) || !s)
        return;
    ResetHoverRefs();
    s->OnSceneUnLoad();
    m_layers.Remove(layer);
    // [quests] POCKET / SUBPOCKET: RefreshQuestScenes here.
    if (layer == SCENE) {
        // Close-ups go with the main scene, in the same draw step.
        if (IsPocketScene(GetScene(POCKET)))
            DestroyScene(POCKET);
        if (IsPocketScene(GetScene(SUBPOCKET)))
            DestroyScene(SUBPOCKET);
    }
}

bool CApplication::SceneFolderExists(const std::string& name) {
    if (!m_resourcePack || name.find('*') != std::string::npos)
        return true;
    return m_resourcePack->DirectoryExists(TPathTemplate("data/locations") / name);
}

bool CApplication::ChangeSceneNow(int layer, const std::string& name) {
    if (!ValidLayer(layer))
        return false;
    ResetHoverRefs();
    IScene* old = GetScene(layer);
    const bool keepUi = layer == UI && old && old->GetName() == name;
    // A scene without its folder never becomes the live scene; the layer
    // keeps what it holds.
    if (!keepUi && !SceneFolderExists(name)) {
        GetAppLog().BeginError() << "Change scene " << name << ": scene folder not found, request dropped";
        GetAppLog();
        return false;
    }
    std::string oldName;
    bool hadOld = false;
    if (old) {
        hadOld = true;
        oldName = old->GetName();
        DestroyLayer(layer);
    }
    if (!keepUi) {
        boost::shared_ptr<IScene> s = CreateScene(name, layer);
        if (s)
            m_layers.Set(layer, s);
        else
            m_layers.Remove(layer);
    }
    IScene* now = GetScene(layer);
    if (now)
        now->OnSceneLoad();
    if (layer == POPUPS)
        return true;
    const std::string newName = now ? now->GetName() : std::string();
    if (hadOld)
        GetAppLog().SetColor(114) << "Change scene " << oldName << " -> " << newName;
    else
        GetAppLog().SetColor(114) << "Change scene " << newName;
    return true;
}

void CApplication::FinishMainSceneChange() {
    if (m_pendingDestroy[SCENE]) {
        DestroyLayer(SCENE);
        m_pendingDestroy[SCENE] = false;
    }
    std::string name = m_pendingNames[SCENE];
    if (name.empty())
        return;
    m_pendingNames[SCENE].clear();
    if (!ChangeSceneNow(SCENE, name)) {
        // The request was dropped: the scene that stays comes back into view.
        if (GetScene(SCENE) && m_fadeValue > 0.1f)
            m_stateHolder->ChangeState(new Internal::CCrossfadeState_FADEIN());
        return;
    }
    // [saved game] SetLastVisitedScene(name) here.

    // The loading scene asked for the next main scene at once (a logo or a
    // cut-scene that passes on): bring the interface along unless that scene
    // is one of the menus, interface scenes or comics, and close the popups.
    // Stored names are lower case, so the tests are too.
    const std::string next = m_pendingNames[SCENE];
    if (next.empty())
        return;
    const bool menu = StartsWith(next, "misc/") && next != "misc/map";
    if (!IsUiScene(GetScene(UI)) && !menu && !StartsWith(next, "ui/") &&
        next.find("/comics_") == std::string::npos)
        ChangeScene(UI, "UI/INV");
    DestroyScene(POPUPS);
}

void CApplication::StartFirstScene(const std::string& defaultName) {
    if (!m_config._restartscene.empty()) {
        ChangeScene(UI, "UI/INV");
        ChangeScene(SCENE, m_config._restartscene);
        m_config._restartscene.clear();
        m_config.Save();
    } else {
        ChangeScene(SCENE, defaultName);
    }
}

boost::shared_ptr<TSceneInfoCacheItem> CApplication::FindSceneInfoByName(const std::string& name) {
    for (const auto& entry : m_gameData.m_sceneInfoCache.GetItems()) {
        if (entry.second && entry.second->path == name)
            return entry.second;
    }
    return {};
}

int32_t CApplication::GetSceneTypeByName(const std::string& name) {
    boost::shared_ptr<TSceneInfoCacheItem> info = FindSceneInfoByName(name);
    return info ? info->scenetype : 0;
}

boost::shared_ptr<IScene> CApplication::CreateScene(const std::string& name, int layer) {
    switch (layer) {
    case TUTORIAL:
        if (EndsWith(name, "tutorial_msg_box"))
            return CreateGameScene(name, layer);
        return {};
    case POPUPS:
        // [message boxes] "msgbox", "item_msg_box", "yes_no_box" and
        // "tutorial_msg_box" get their message-box classes here; until then
        // such a popup is a plain scene.
        if (EndsWith(name, "msgbox") || EndsWith(name, "item_msg_box") || EndsWith(name, "yes_no_box") ||
            EndsWith(name, "tutorial_msg_box"))
            return InitScene(boost::make_shared<CBaseScene>(), name, layer);
        return {};
    case SCENE:
    case COMMON_ANIM:
    case POCKET:
    case SUBPOCKET:
    case CHARACTER_DIALOG:
    case UI:
    case DIALOG:
    case CURSOR:
        return CreateGameScene(name, layer);
    default:
        return InitScene(boost::make_shared<CBaseScene>(), name, layer);
    }
}

boost::shared_ptr<IScene> CApplication::InitScene(const boost::shared_ptr<CBaseScene>& scene,
                                                  const std::string& name, int layer) {
    scene->Init(name, static_cast<EApplicationSceneLayer>(layer));
    return scene;
}

boost::shared_ptr<IScene> CApplication::CreateGameScene(const std::string& name, int layer) {
    // The scene class by the scene type. The classes of the game-scene
    // family, close-ups, the interface, dialogs and message boxes come with
    // their own code; until then every type is an engine scene.
    switch (GetSceneTypeByName(name)) {
    default:
        return InitScene(boost::make_shared<CBaseScene>(), name, layer);
    }
}

// ---------------------------------------------------------------------------
// Frame loop

void CApplication::SetWindowStates(bool active, bool focused, bool minimized, bool foreground) {
    m_active = active;
    m_focused = focused;
    m_minimized = minimized;
    m_foreground = foreground;
}

bool CApplication::IsUpdateAllowed() const {
    return m_foreground && (m_active || m_focused || IsFadeRunning());
}

void CApplication::Run() {
    if (m_device && m_device->run()) {
        uint64_t prevTick = 0;
        while (!m_quit) {
            const bool wasMinimized = m_minimized;
            m_minimized = m_device->isWindowMinimized();
            m_active = m_device->isWindowActive();
            m_focused = m_device->isWindowFocused();
            m_foreground = m_device->isWindowForeground();
            m_sound.SetWindowFocused(m_focused);
            if (wasMinimized && !m_minimized)
                prevTick = OS::GetTicks() - 1;

            ++m_frameCounter;
            const uint64_t now = OS::GetTicks();
            uint64_t step = now - prevTick;
            prevTick = now;

            try {
                FrameStep(step);
            } catch (const std::exception& e) {
                GetAppLog().BeginError() << "Frame failed: " << e.what();
            }
            OS::Sleep(5);
            if (!m_device->run())
                break;
        }
    }
    // [saved game] Save here.
}

void CApplication::FrameStep(uint64_t step) {
    if (!m_minimized) {
        if ((step >> 32) != 0 || step > kMaxStep)
            step = kMaxStep;
        if (step != 0 && IsUpdateAllowed())
            Update(step);
    }
    if (!m_config.fullscreen || (m_active && m_focused && m_foreground && !m_minimized))
        Render();
}

IScene* CApplication::SceneForUpdate(int layer) {
    IScene* s = GetScene(layer);
    if (!s || s->IsPaused())
        return nullptr;
    return s;
}

void CApplication::Update(uint64_t step) {
    m_scheduler.Advance(step);
    m_sound.Update();
    for (int layer = LAYER_COUNT - 1; layer >= 0; --layer) {
        IScene* s = SceneForUpdate(layer);
        if (!s)
            continue;
        bool goOn = true;
        try {
            goOn = s->Update(step);
        } catch (const XAbstractMethodCall&) {
            continue;  // a scene without an update of its own is skipped
        }
        if (!goOn)
            break;
    }
    RunPeriodicChecks();
}

void CApplication::RunPeriodicChecks() {
    const uint64_t t = GetTime();
    // The first run only remembers the time; later runs call back once the
    // period has passed since the last call.
    auto run = [t](TPeriodicCheck& check, uint64_t period) {
        if (check.last == 0)
            check.last = t;
        else if (t - check.last >= period && check.callback) {
            check.last = t;
            check.callback();
        }
    };
    run(m_questCheck, kQuestCheckPeriod);
    run(m_keepAwakeCheck, kKeepAwakePeriod);
}

void CApplication::CheckQuestsTimer() {
    // [quests] the quest engine of the current saved game: CheckQuests().
}

void CApplication::Render() {
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        if (m_pendingDestroy[layer]) {
            DestroyLayer(layer);
            m_pendingDestroy[layer] = false;
        }
    }
    for (int layer = LAYER_COUNT - 1; layer >= 1; --layer) {
        if (!m_pendingNames[layer].empty()) {
            std::string name = m_pendingNames[layer];
            ChangeSceneNow(layer, name);
            m_pendingNames[layer].clear();
        }
    }
    DrawFrame();
}

void CApplication::DrawFrame() {
    if (m_driver) {
        if (!m_driver->checkDriverReset()) {
            SetupProjection();
            m_driver->setViewPort(irr::core::rect<irr::s32>(0, 0, m_geometry.backBufferWidth,
                                                             m_geometry.backBufferHeight));
        }
        if (!m_driver->beginScene(true, false, irr::video::SColor(0, 0, 0, 0)))
            return;
        SetupViewport();
    }

    m_cursorName = "arrow";
    m_prevHovered = m_hovered;
    m_hovered.Reset();

    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        IScene* s = GetScene(layer);
        if (!s)
            continue;
        if (layer == POCKET || layer == SUBPOCKET)
            m_cursorName = "arrow";
        if (layer == CURSOR)
            ApplyCursor();
        s->Render();
        if (layer == UI) {
            // The widgets that asked to be drawn after the interface; time 0
            // draws them for real. (Indexed: a widget may append while drawing.)
            for (size_t i = 0; i < m_drawAfterUi.size(); ++i) {
                const TWidgetRef ref = m_drawAfterUi[i];
                if (IWidget* w = ref.Resolve())
                    w->Draw(0);
            }
            m_drawAfterUi.clear();
        }
    }

    UpdateHover();

    if (m_fadeValue > 0.f) {
        const uint32_t alpha = static_cast<uint32_t>(m_fadeValue * 255.f);
        m_fadeQuad.SetColor(alpha << 24);
        m_fadeQuad.Draw(m_driver);
    }
    m_stateHolder->RunFrame();

    if (m_driver)
        m_driver->endScene();
}

void CApplication::UpdateHover() {
    // While a dialog of the game-scene family is open, only its widgets take
    // part in hovering.
    IScene* dialog = GetScene(DIALOG);
    if (!IsGameScene(dialog))
        dialog = nullptr;
    auto inDialogRule = [dialog](IWidget* w) {
        if (!dialog)
            return true;
        try {
            return w->GetScene() == dialog;
        } catch (const XAbstractMethodCall&) {
            return false;
        }
    };

    IWidget* left = m_prevHovered.Resolve();
    if (left && m_prevHovered != m_hovered) {
        if (m_prevHovered == m_tooltipOwner) {
            if (IUiSceneServices* ui = dynamic_cast<IUiSceneServices*>(GetScene(UI)))
                ui->HideTooltip("tooltip", 0);
            m_tooltipOwner.Reset();
        }
        if (inDialogRule(left)) {
            try {
                left->OnMouseLeave();
            } catch (const XAbstractMethodCall&) {
            }
        }
    }

    IWidget* entered = m_hovered.Resolve();
    if (entered && m_hovered != m_prevHovered) {
        float alpha = 0.f;
        try {
            alpha = entered->GetAlphaF();
        } catch (const XAbstractMethodCall&) {
        }
        if (alpha >= 0.9999f && alpha <= 1.0001f && inDialogRule(entered)) {
            try {
                entered->OnMouseEnter();
            } catch (const XAbstractMethodCall&) {
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Screen geometry

void CApplication::SetScreenSize(int32_t width, int32_t height) {
    m_geometry.logicalWidth = width;
    m_geometry.logicalHeight = height;
    CanUseFullScreen();
    UpdateBackBufferSize();
    int w = width, h = height;
    OS::FindBestResolution(width, height, w, h);
    if (!m_config.fullscreen) {
        w = width;
        h = height;
    } else {
        if (w <= 0 || h <= 0) {
            // No display mode to choose from: the back buffer's size (the
            // current mode or the desktop), else the logical size.
            w = m_geometry.backBufferWidth;
            h = m_geometry.backBufferHeight;
            if (w <= 0 || h <= 0) {
                w = width;
                h = height;
            }
            GetAppLog() << "No display mode found, using " << w << "x" << h;
        }
    }
    m_geometry.deviceWidth = w;
    m_geometry.deviceHeight = h;
    m_geometry.portrait = OS::IsPortraitDisplay();
    if (m_geometry.portrait)
        m_config.widescreen = true;
    m_aspect = height ? static_cast<float>(width) / height : 0.f;
    m_invAspect = m_aspect != 0.f ? 1.f / m_aspect : 0.f;
    m_normalAspect = m_geometry.normalHeight
                         ? static_cast<float>(m_geometry.normalWidth) / m_geometry.normalHeight
                         : 0.f;
    GetWideScreenMargin();
}

bool CApplication::CanUseFullScreen() {
    return m_geometry.CanUseFullScreen(m_config.fullscreen, m_windowImpossible);
}

void CApplication::UpdateBackBufferSize() {
    std::pair<unsigned, unsigned> mode(0, 0);
    if (m_config.fullscreen) {
        mode = OS::GetCurrentDisplayMode();
        if (mode.first == 0 || mode.second == 0) {
            // The current mode is unknown: the desktop's size, else the
            // logical size.
            if (m_geometry.desktopWidth > 0 && m_geometry.desktopHeight > 0)
                mode = {static_cast<unsigned>(m_geometry.desktopWidth),
                        static_cast<unsigned>(m_geometry.desktopHeight)};
            else
                mode = {static_cast<unsigned>(std::max(m_geometry.logicalWidth, 1)),
                        static_cast<unsigned>(std::max(m_geometry.logicalHeight, 1))};
            GetAppLog() << "Current display mode unknown, using " << mode.first << "x" << mode.second;
        }
    }
    m_geometry.UpdateBackBufferSize(m_config.fullscreen, mode);
}

void CApplication::GetWideScreenMargin() {
    if (m_geometry.ComputeMargins(m_config.fullscreen))
        GetAppLog() << "WidescreenMargin = " << m_geometry.marginH << ";" << m_geometry.marginV;
}

irr::core::vector2df CApplication::ScreenToLogical(float x, float y) const {
    std::pair<float, float> p = m_geometry.ScreenToLogical(m_config.fullscreen, x, y);
    return {p.first, p.second};
}

void CApplication::SetupViewport() {
    if (m_driver)
        m_driver->setViewPort(
            irr::core::rect<irr::s32>(0, 0, m_geometry.deviceWidth, m_geometry.deviceHeight));
    if (m_frameCounter < 10)
        GetAppLog() << "viewport size: " << m_geometry.deviceWidth << "; " << m_geometry.deviceHeight;
}

void CApplication::SetupProjection() {
    if (!m_driver)
        return;
    m_driver->setTransform(irr::video::ETS_WORLD, irr::core::IdentityMatrix);
    std::pair<float, float> t = m_geometry.ViewTranslation(m_config.fullscreen);
    irr::core::matrix4 view;
    view.setTranslation(irr::core::vector3df(t.first, t.second, 0.f));
    m_driver->setTransform(irr::video::ETS_VIEW, view);
    if (m_frameCounter < 10)
        GetAppLog() << "translate view by: " << t.first << "; " << t.second;
    std::pair<float, float> wh = m_geometry.ProjectionSize(m_config.fullscreen);
    irr::core::matrix4 proj;
    proj.buildProjectionMatrixOrthoLH(wh.first, wh.second, 0.1f, 1000.f);
    m_driver->setTransform(irr::video::ETS_PROJECTION, proj);
    if (m_frameCounter < 10)
        GetAppLog() << "set ortho projection: " << wh.first << "; " << wh.second;
}

// ---------------------------------------------------------------------------
// Services for scripts

void CApplication::ToggleFullScreen() {
    // [restart] settings and game saved, device shut down, new process with
    // "--restart", this one ends.
}

void CApplication::ShowResolutionMessage() {
    // [message boxes] the resolution message, shown once.
}

void CApplication::ApplyCursor() {
    // [cursor scene] the cursor shape of m_cursorName.
}

} // namespace Orv
