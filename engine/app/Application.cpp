// The application's life cycle: construction, the device, the base folder
// and the data it loads, destruction.
#include "app/Application.h"
#include "gameplay/HiddenObjectCheck.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <sys/stat.h>
#include <unistd.h>

#include "Scenery/animator/AnimatorBase.h"
#include "Scenery/scene/MessageBoxScene.h"
#include "Scenery/scene/SceneInfoFiles.h"
#include "Scenery/core/SceneHost.h"
#include "Scenery/widget/StrategyGuide.h"
#include "Scenery/widget/Widget.h"
#include "platform/Halt.h"
#include "platform/Log.h"
#include "platform/OS.h"
#include "platform/Random.h"
#include "resources/BitmapFont.h"
#include "resources/ImageLoader.h"
#include "resources/ResourcePack.h"
#include "resources/Sprite.h"
#include "resources/TextureAtlas.h"
#include "resources/TextureInfo.h"
#include "Scenery/particles/Group.h"
#include "scripting/MessageBox.h"
#include "scripting/ScriptEngine.h"

namespace Orv {

namespace {

bool FolderExists(const std::string& folder) {
    struct stat st;
    return !folder.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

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

CApplication::CApplication(const std::wstring& windowTitle, const std::string& productId,
                           const std::string& companyName, const char* commandLine)
    : m_productId(productId), m_companyName(companyName), m_windowTitle(windowTitle) {
    // g_Application is this already: m_publication, the last member, set it.
    m_particleAtlas.reset(new CTextureAtlasSet("$PARTICLES", 1024, 512, 0));
    // (the pending scene names start as ten empty entries)
    m_stateHolder.reset(new Internal::CStateHolder(this));
    SetSceneHost(&m_sceneHost);
    Quest::SetQuestHost(&m_questHost);
    SetInventoryHost(&m_inventoryHost);
    SetHiddenObjectHost(&m_hiddenObjectHost);
    AddEngineClasses();

    const std::string cmd = commandLine ? commandLine : "";
    // The developer's layout check of the hidden-object scenes.
    if (cmd.find("--check-ho") != std::string::npos)
        SetHiddenObjectCheck(true);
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
    OS::NoteClosing();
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
    // The last drag's drop record holds the drop scripts of the scene it
    // came from.
    m_itemDrag.Reset();
    // The game saves itself while the clock and the hosts are still there.
    m_session.End();
    m_scheduler.Clear();
    m_drawAfterUi.clear();
    m_stateHolder.reset(new Internal::CStateHolder(this));
    m_gameData.m_globalAnimators.Clear();
    // The message boxes' pictures and script objects.
    ResetMessageBoxState();
    if (m_scriptEngine) {
        // The interpreter's finalisation can run a script's code at any
        // moment (atexit handlers, __del__ of what is left): after a close
        // signal the grace bounds it, and the logs keep their ends written,
        // so that an end there leaves them closed. What follows it runs no
        // script: the grace is over.
        KeepLogEnds();
        OS::NoteScriptShutDown();
        m_scriptEngine->Finalize();
        m_scriptEngine.reset();
        OS::NoteScriptShutDownDone();
    }
    // The strategy guide's chapters and page pictures go before the device.
    stratguide::ReleaseStrategyGuide();

    // Textures go before the device that made them.
    CFontManager::Clear();
    m_particleAtlas.reset();
    if (m_device)
        ReleaseAllTextures();
    SetSceneHost(nullptr);
    Quest::SetQuestHost(nullptr);
    SetInventoryHost(nullptr);
    SetHiddenObjectHost(nullptr);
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
        m_config.SetFilePath(JoinPath(GetUserDataFolder(), SettingsFileName()));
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
    Particles::SetClampStep(true, 0.15f);
    Particles::SetAdaptiveStep(0.01f, 0.1f);
    m_fadeQuad.SetSize(std::max(m_geometry.deviceWidth, m_geometry.logicalWidth),
                       std::max(m_geometry.deviceHeight, m_geometry.logicalHeight));
    m_fadeQuad.SetBilinearFilter(m_geometry.scaled);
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

CApplication* GetEngineApplication() { return dynamic_cast<CApplication*>(g_Application); }

CApplication& RequireApplication(const char* caller) {
    CApplication* app = GetEngineApplication();
    if (!app)
        throw XNoApplication(std::string(caller) + ": no application");
    return *app;
}

void CApplication::UpdateSound() {
    if (CApplication* app = GetEngineApplication())
        app->m_sound.Update();
}

void CApplication::CreateDwmThumbnail() {
    if (!m_device || !m_driver)
        return;
    TTextureInfoPtr info;
    if (!m_gameData.m_sceneTextures.Get(StringToGuid<GUID_TEXTURE>("2b4f08d7-d2fe-4933-ac68-3970718dd7d7"), info) ||
        !info)
        return;
    const TPathTemplate path = info->GetPath();
    if (!ImageExists(path))
        return;
    // The picture is decoded only when the desktop asks for a thumbnail (an
    // X11 desktop never does), so start-up does not pay for it and it takes
    // no memory. The device only reads the pixels a texture of the record
    // would hold: it keeps the decoded picture and makes that copy from it
    // when asked, so no texture is made and read back.
    GetAppLog() << "DWM thumbnail created from texture " << path.GetString();
    m_device->setThumbnailSource([path](irr::core::dimension2d<irr::u32>& standsFor) -> irr::video::IImage* {
        irr::video::IImage* picture = _LoadImage(path);
        standsFor = picture ? TexturePixelSize(picture) : irr::core::dimension2d<irr::u32>();
        if (standsFor.Width == 0 || standsFor.Height == 0) {
            if (picture)
                picture->drop();
            GetAppLog() << "DWM thumbnail creation from texture " << path.GetString() << " failed!";
            return nullptr;
        }
        return picture;
    });
}

void CApplication::SetBaseDirectory(const std::string& folder) {
    GetAppLog() << "Set base directory: " << folder;
    if (!FolderExists(folder))
        HaltAtStartup("Base directory: " + folder + " does not exist. HALTING.");
    // Resource pack over the archive below the current folder.
    m_resourcePack.reset();
    m_resourcePack = CreateResourcePack(JoinPath(GetCurrentDir(), "data/resources.bin"));
    // The game data's load runs three steps that belong to the application:
    // the global animators, the quests and the thumbnail picture.
    m_gameData.SetHost(&m_gameDataHost);
    m_gameData.Load();
    m_gameData.SetHost(nullptr);
    m_sound.LoadSoundTables();
    m_itemDrag.LoadDropHints(m_gameData.m_strings);
    if (!m_scriptEngine) {
        // Without its scripts the game would stay on its first picture for good.
        const std::string scripts = JoinPath(GetCurrentDir(), "scripts");
        if (!FolderExists(scripts))
            HaltAtStartup("Script directory: " + scripts + " does not exist. HALTING.");
        if (WantsMessageBoxes())
            CScriptEngine::SetMessageBoxHandler(
                [](const std::string& text, const std::string& caption) { Scripting::ShowMessageBox(text, caption); });
        try {
            m_scriptEngine.reset(new CScriptEngine(m_scriptModules));
        } catch (const XHalt&) {
            throw;
        } catch (const std::exception& e) {
            // The interpreter runs once per process; a second start is refused.
            GetAppLog().BeginError() << "Script host not started: " << e.what();
        }
        // The scenes' scripts and the data's expressions need the start-up
        // module: a folder without it (or with one that fails) would leave
        // the game on its first picture for good.
        if (m_scriptEngine && CScriptEngine::GetStartupModule().is_none())
            HaltAtStartup("Start-up module scripts.pystartup cannot be imported from " + scripts + ". HALTING.");
    }
    // The settings file is written through a temporary file as a save is.
    m_session.Start(m_config.last_player, {SettingsFileName()});
    SyncInventories();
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


IWidget* CApplication::CreateWidget(IScene* scene, IWidget* parent, const std::string& subclass) {
    if (IWidget* widget = m_widgetClasses.Create(subclass, scene, parent, subclass))
        return widget;
    return CreateBaseWidget(scene, parent, subclass);
}

} // namespace Orv
