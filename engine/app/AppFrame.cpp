// The frame: the loop, the update of the layers, the draw and the hover
// changes of the frame.
#include "app/Application.h"

#include <boost/python/errors.hpp>

#include "Scenery/core/IWidget.h"
#include "Scenery/core/SceneHost.h"
#include "Scenery/scene/BaseScene.h"
#include "Scenery/scene/SceneKinds.h"
#include "platform/Log.h"
#include "platform/OS.h"
#include "scripting/ScriptEngine.h"

namespace Orv {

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

            FrameStep(step);
            OS::Sleep(5);
            if (!m_device->run())
                break;
        }
    }
    // The shut-down starts: the final save, the teardown (scenes go without
    // their unload scripts) and the logs' ends are the game's own work, which
    // no close signal cuts from here on. Only a script's code that runs in it
    // (an object's __del__ as its scene goes) is bounded by the signals'
    // grace; meanwhile the logs keep their ends written, so that a close
    // ended there still leaves both of them closed.
    OS::HoldCloseSignals();
    KeepLogEnds();
    CScriptEngine::WatchScriptCodeInClose();
    m_session.Save();
}

void CApplication::FrameStep(uint64_t step) {
    // No exception leaves a frame: the game goes on with the next one.
    try {
        // A player changed by the last frame's input (or by a frame that was
        // not drawn) leaves scenes built from the old game: they go before
        // any of them can act on the new one.
        if (!m_deviceClosed)
            m_session.RunSafePoint();
        ReleaseCursorClipWhenDue();
        if (!m_minimized) {
            if ((step >> 32) != 0 || step > kMaxStep)
                step = kMaxStep;
            if (step != 0 && IsUpdateAllowed())
                Update(step);
        }
        // A failed restart closed the device during the update: nothing is drawn.
        if (m_deviceClosed)
            return;
        if (!m_config.fullscreen || (m_active && m_focused && m_foreground && !m_minimized))
            Render();
    } catch (const boost::python::error_already_set&) {
        if (!CScriptEngine::ReportError("CApplication.FrameStep"))
            GetAppLog().BeginError() << "Script error in CApplication.FrameStep";
    } catch (const std::exception& e) {
        GetAppLog().BeginError() << "Frame failed: " << e.what();
    }
}

void CApplication::ClipCursor() {
    OS::ClipCursorToWindow();
    m_cursorClipped = true;
}

void CApplication::ReleaseCursorClip() {
    if (!m_cursorClipped)
        return;
    OS::ReleaseCursorClip();
    m_cursorClipped = false;
}

void CApplication::ReleaseCursorClipWhenDue() {
    // The scene that clipped the pointer releases it from its own delayed
    // call, which does not run while scene updates are held (a dialog, a
    // pause, an inactive window): the pointer is freed here as well.
    if (m_cursorClipped && (!m_focused || GetTime() >= m_inputBlockTime))
        ReleaseCursorClip();
}

IScene* CApplication::SceneForUpdate(int layer) {
    IScene* s = GetScene(layer);
    if (!s || s->IsPaused() || s->IsDetached())
        return nullptr;
    return s;
}

void CApplication::Update(uint64_t step) {
    m_scheduler.Advance(step);
    if (m_deviceClosed)
        return;
    m_sound.Update();
    for (int layer = LAYER_COUNT - 1; layer >= 0; --layer) {
        // A scene's script may have closed the device (a failed restart):
        // the scenes below are not updated any more.
        if (m_deviceClosed)
            return;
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
    // The quest check would refresh those scenes with the new game's
    // quests; it runs once they are replaced.
    if (!m_deviceClosed && !m_session.IsRebuildDue())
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
    if (CSavedGame* game = GetSavedGame())
        game->GetQuestEngine().CheckQuests();
}

void CApplication::Render() {
    // The frame's safe point: no script runs below here on the stack. What
    // the update asked to go goes there.
    m_session.RunSafePoint();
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
    // A frame the fade covers whole is black whatever lies under it (the
    // frame's clear is black): its layers and the fade are drawn as ever,
    // so everything a draw does happens in it (pictures made, animator
    // events, the rasteriser's programs built for what the frame draws), but
    // the rasteriser leaves its pixels out. The first two frames of the game
    // are such frames: the first, and the logo's first under the fade in; the
    // third shows the logo through it.
    // (Ended on every way out of the draw, a throw included.)
    struct TDiscard {
        CDevice* device = nullptr;
        void End() {
            if (device)
                device->setPixelsDiscarded(false);
            device = nullptr;
        }
        ~TDiscard() { End(); }
    } hidden;
    if (m_driver && m_device && m_fadeValue >= 1.f) {
        hidden.device = m_device.get();
        hidden.device->setPixelsDiscarded(true);
    }

    m_cursorName = "arrow";
    m_prevHovered = m_hovered;
    m_hovered.Reset();

    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        IScene* s = GetScene(layer);
        // A change of the player during this draw: the rest of it passes
        // the old game's scenes by (their draw runs animator events).
        if (!s || s->IsDetached())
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

    // Whether the fade leaves anything of the frame to see.
    const uint32_t alpha = m_fadeValue > 0.f ? static_cast<uint32_t>(m_fadeValue * 255.f) : 0;
    const bool covered = alpha >= 255;
    // A script of the layers may have ended the fade (a scene change): what
    // shows of this frame is then drawn (the layers' pixels are gone).
    if (!covered)
        hidden.End();
    if (m_fadeValue > 0.f) {
        m_fadeQuad.SetColor(alpha << 24);
        m_fadeQuad.Draw(m_driver);
    }
    hidden.End();
    // The first frame shows the window before the state machine carries out
    // anything: the screen starts black, so the fade of the first scene
    // change ends at once, and the scene it loads is drawn by the next frame,
    // which makes that scene's pictures.
    const bool firstFrame = m_driver && !m_firstFrameDrawn;
    if (!firstFrame)
        m_stateHolder->RunFrame();

    if (m_driver) {
        m_driver->endScene();
        m_screenInput.NoteFrameShown(covered);
        // Marks the end of start-up in the log, for whoever times it, the
        // first frame that holds a main scene (the logo; the fade in from
        // black still covers it whole), and the first frame in which that
        // scene shows through the fade, which is what a player waits for.
        if (!m_firstFrameDrawn) {
            m_firstFrameDrawn = true;
            GetAppLog() << "First frame drawn";
        }
        if (!m_firstSceneShown) {
            if (IScene* scene = GetScene(SCENE)) {
                if (!m_firstSceneDrawn) {
                    m_firstSceneDrawn = true;
                    GetAppLog() << "First scene drawn: " << scene->GetName();
                }
                if (!covered) {
                    m_firstSceneShown = true;
                    GetAppLog() << "First scene shown: " << scene->GetName();
                }
            }
        }
    }
    if (firstFrame)
        m_stateHolder->RunFrame();
    // What a program that drives the game waits for before it clicks.
    if (m_driver && m_device)
        m_device->publishInputState(m_screenInput.GetShownFrameCount(), m_screenInput.IsInputReady());
}

void CApplication::UpdateHover() {
    auto belongsTo = [](IWidget* w, IScene* scene) {
        try {
            return w->GetScene() == scene;
        } catch (const XAbstractMethodCall&) {
            return false;
        }
    };
    // A widget of a detached scene is neither left nor entered: its scripts
    // belong to a game no longer played (a hover script before it may have
    // changed the player).
    auto detached = [](IWidget* w) {
        try {
            IScene* scene = w->GetScene();
            return scene && scene->IsDetached();
        } catch (const XAbstractMethodCall&) {
            return false;
        }
    };
    // A box on the pop-up layer holds the pointer: nothing below it is a
    // hover candidate, so a widget entered before the box came up is left
    // now and entered again once the box is gone.
    // (Rollover: LayerBlocksRollover in WidgetDraw.cpp; clicks: OnInput.)
    if (IScene* popup = GetScene(POPUPS)) {
        IWidget* candidate = m_hovered.Resolve();
        if (candidate && !belongsTo(candidate, popup))
            m_hovered.Reset();
    }

    // While a dialog of the game-scene family is open, only its widgets take
    // part in hovering.
    IScene* dialog = GetScene(DIALOG);
    if (!IsGameScene(dialog))
        dialog = nullptr;
    auto inDialogRule = [dialog, &belongsTo](IWidget* w) { return !dialog || belongsTo(w, dialog); };

    IWidget* left = m_prevHovered.Resolve();
    if (left && m_prevHovered != m_hovered) {
        if (m_prevHovered == m_tooltipOwner) {
            if (IUiSceneServices* ui = dynamic_cast<IUiSceneServices*>(GetScene(UI)))
                ui->HideTooltip("tooltip", 0);
            m_tooltipOwner.Reset();
        }
        if (inDialogRule(left) && !detached(left)) {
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
        if (alpha >= 0.9999f && alpha <= 1.0001f && inDialogRule(entered) && !detached(entered)) {
            try {
                entered->OnMouseEnter();
            } catch (const XAbstractMethodCall&) {
            }
        }
    }
}

} // namespace Orv
