// Animator lists, video and script events of the base widget.
#include <algorithm>
#include <vector>

#include <boost/python.hpp>

#include "Scenery/core/IWidgetAnimator.h"
#include "Scenery/core/IScene.h"
#include "Scenery/widget/Widget.h"
#include "Scenery/core/WidgetHost.h"
#include "data/GameData.h"
#include "platform/Log.h"
#include "platform/PathTemplate.h"
#include "scripting/ScriptEngine.h"

namespace Orv {

namespace {

// Runs a widget's animators and its click, enter and leave scripts. The widget keeps two lists,
// ordinary and render animators, each with a pending list that takes what is attached while an
// update walk runs; the next walk splices it in. Each walk goes over a copy of its list and asks
// this helper whether an entry is still attached, so scripts run from a finish report may change
// the lists freely. Script handlers must be bound by BindScripts before their events can run a
// body, and the events go through CallSceneScript.
bool Listed(const CWidget::TAnimatorList& list, const TAnimatorPtr& a) {
    return std::find(list.begin(), list.end(), a) != list.end();
}

} // namespace

// ------------------------------------------------------------------ attaching

void CWidget::AddAnimator(const TAnimatorPtr& animator) {
    // A null animator is ignored, so the lists hold no empty pointers and the walks can call each
    // entry unchecked.
    if (!animator)
        return;
    // The animator gets its widget before it is listed; if SetWidget throws, neither list has
    // changed.
    animator->SetWidget(this);
    (m_updatingAnimators ? m_pendingAnimators : m_animators).push_back(animator);
}

// The same flag guards both kinds, so a render animator attached during an ordinary update also
// waits in its pending list.
void CWidget::AddRenderAnimator(const TAnimatorPtr& animator) {
    if (!animator)
        return;
    animator->SetWidget(this);
    (m_updatingAnimators ? m_pendingRenderAnimators : m_renderAnimators).push_back(animator);
}

void CWidget::AddLocalAnimator(const GuidT<GUID_ANIMATOR>& uidToFind) {
    TAnimatorPtr a;
    IWidgetHost* host = GetHost();
    if (!host || !host->GetAnimatorStorage().Get(uidToFind, a) || !a) {
        GetAppLog().BeginError() << "Local animator not found: " << GuidToString(uidToFind);
        return;
    }
    // The stored animator serves as a pattern. The widget attaches its own clone, so several
    // widgets can use one uid without sharing playing state.
    AddAnimator(TAnimatorPtr(a->Clone()));
}

void CWidget::AddGlobalAnimator(const GuidT<GUID_ANIMATOR>& uidToFind) {
    TAnimatorPtr a;
    CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
    // The checks run left to right: no application or no game data counts as not found, and so
    // does a stored null pointer.
    if (!data || !data->m_globalAnimators.Get(uidToFind, a) || !a) {
        GetAppLog().BeginError() << "Global animator not found: " << GuidToString(uidToFind);
        return;
    }
    AddAnimator(TAnimatorPtr(a->Clone()));
}

void CWidget::AddAnimatorById(const std::string& name) {
    IWidgetHost* host = GetHost();
    IWidgetAnimator* a = host ? FindNamedAnimator(host->GetAnimatorStorage(), name) : nullptr;
    if (!a) {
        GetAppLog().BeginError() << "AnimatorById(" << name << ") not found!";
        return;
    }
    AddAnimator(TAnimatorPtr(a->Clone()));
}

void CWidget::AddCustomAnimator(IWidgetAnimator* animator) {
    if (animator)
        AddAnimator(TAnimatorPtr(animator->Clone()));
}

// --------------------------------------------------------- removing, querying

void CWidget::ClearAnimators() {
    // The pending list goes too; otherwise an animator attached earlier in the same walk would
    // come back at the next splice.
    m_pendingAnimators.clear();
    m_animators.clear();
}

void CWidget::ClearRenderAnimators() {
    m_pendingRenderAnimators.clear();
    m_renderAnimators.clear();
}

void CWidget::ClearAnimatorsById(const std::string& name) {
    m_animators.remove_if([&](const TAnimatorPtr& a) { return a->GetName() == name; });
}

bool CWidget::HasAnimatorNamed(const std::string& name) const {
    auto named = [&](const TAnimatorPtr& a) { return a->GetName() == name; };
    return std::any_of(m_animators.begin(), m_animators.end(), named) ||
           std::any_of(m_pendingAnimators.begin(), m_pendingAnimators.end(), named);
}

void CWidget::ClearAnimatorsByAnimatedField(int field) {
    auto match = [&](const TAnimatorPtr& a) { return int(a->animatorfield) == field; };
    m_pendingAnimators.remove_if(match);
    m_animators.remove_if(match);
}

// Only sets flags to true, never to false, so the caller must start them at false. Animators still
// pending are not counted.
void CWidget::GetAnimatedFields(bool& moves, bool& rotates, bool& scales, bool& fades) {
    for (const auto& a : m_animators) {
        if (moves && rotates && scales && fades)
            return;
        switch (a->GetAnimatedField()) {
        case 1:
        case 2:
            moves = true;
            break;
        case 3:
            rotates = true;
            break;
        case 6:
        case 7:
        case 8:
            scales = true;
            break;
        case 9:
            fades = true;
            break;
        default:
            break;
        }
    }
}

bool CWidget::IsAnimated() {
    bool moves = false, rotates = false, scales = false, fades = false;
    GetAnimatedFields(moves, rotates, scales, fades);
    // Fading alone does not count: a widget whose one animator has field 9 is reported as not
    // animated unless an ancestor moves, rotates or scales.
    if (moves || rotates || scales)
        return true;
    // An ancestor's motion carries its children along, so the question climbs until a parent is
    // null or not a CWidget.
    if (CWidget* p = dynamic_cast<CWidget*>(m_parent))
        return p->IsAnimated();
    return false;
}

// ------------------------------------------------------------------- updating

void CWidget::FinishAnimator(const TAnimatorPtr& animator, TAnimatorList& list) {
    // Unlinked before the report: the scene's script may clear the lists or
    // remove this widget; the walk holds its own references.
    auto it = std::find(list.begin(), list.end(), animator);
    // The animator may already be gone from the list, for instance when its own Update led to a
    // clear; the report below is still made.
    if (it != list.end())
        list.erase(it);
    const std::string name = animator->GetName();
    if (name.empty())
        return;
    GetAppLog() << "stop anim with name " << name;
    // The last step of the report; a scene that its script detached runs
    // no further report (CallScript refuses them).
    if (IWidgetHost* host = GetHost())
        (void)host->MethodFinishAnimation(name);
}

void CWidget::UpdateAnimators(uint64_t now) {
    TWalkGuard walk;
    m_updatingAnimators = true;
    // Splicing moves the waiting animators behind the present ones and leaves the pending list
    // empty.
    m_animators.splice(m_animators.end(), m_pendingAnimators);

    // The shared pointers in the copy keep each animator alive after it is unlinked. Example: A, B
    // and C are listed, A finishes and its script clears the list; B and C then fail the Listed
    // test and are skipped.
    const std::vector<TAnimatorPtr> walkList(m_animators.begin(), m_animators.end());
    for (const TAnimatorPtr& a : walkList) {
        if (!Listed(m_animators, a))
            continue;  // cleared by an earlier report's script
        // Update returns true while the animator still has work to do; false ends it.
        if (a->Update(now))
            continue;
        FinishAnimator(a, m_animators);
        // Tested only after an animator finishes, so a widget without animators does not trigger
        // the hook each frame. Animators waiting in the pending list do not hold it back.
        if (m_animators.empty())
            OnAnimationsFinished();
    }

    // The flag is still up here, so an animator that a child's script attaches to this widget also
    // waits for the next update.
    WalkListed(m_children, m_childRemovals, [now](IWidget* c) { c->UpdateAnimators(now); });
    m_updatingAnimators = false;
}

void CWidget::UpdateRenderAnimators(uint64_t now, bool before) {
    TWalkGuard walk;
    m_updatingAnimators = true;
    m_renderAnimators.splice(m_renderAnimators.end(), m_pendingRenderAnimators);

    const std::vector<TAnimatorPtr> walkList(m_renderAnimators.begin(), m_renderAnimators.end());
    for (const TAnimatorPtr& a : walkList) {
        // One call updates only the animators whose IsRenderBefore equals before; the others stay
        // listed, untouched, for a call with the opposite value.
        if (!Listed(m_renderAnimators, a) || a->IsRenderBefore() != before)
            continue;
        if (a->Update(now))
            continue;
        FinishAnimator(a, m_renderAnimators);
        GetAppLog() << "Particle animator deleted";
    }
    m_updatingAnimators = false;
}

// ---------------------------------------------------------------------- video

void CWidget::PlayVideo(const std::string& name) { PlayVideoEx(std::string(), name); }

void CWidget::PlayVideoEx(const std::string& animatorName, const std::string& name) {
    // The name comes without extension: "intro" gives the file intro.ogv under data/video.
    const TPathTemplate path = TPathTemplate("data/video") / (name + ".ogv");
    IWidgetHost* host = GetHost();
    const TAnimatorPtr player = host ? host->CreateVideoPlayer(animatorName, path, 1) : TAnimatorPtr();
    if (!player) {
        GetAppLog().BeginError() << "Video playback not available: " << path.GetString();
        return;
    }
    // A clip with broken headers throws out of SetWidget: nothing is kept.
    AddRenderAnimator(player);
}

// -------------------------------------------------------------- script events

void CWidget::BindScripts() {
    IWidgetHost* host = GetHost();
    // Without a host or a running script engine nothing is bound, and the events later skip their
    // bodies because IsBound is tested first.
    if (!host || !CScriptEngine::IsRunning())
        return;
    const boost::python::object cls = host->GetScriptClass();
    // An empty script text leaves its handler as it was. The method name is built from the
    // widget's uid and a prefix for each event.
    if (!s_click.empty())
        m_clickHandler.Bind(cls, MakeMethodName(uid, "WIDGETCLICK_"), s_click);
    if (!s_enter.empty())
        m_enterHandler.Bind(cls, MakeMethodName(uid, "WIDGETENTER_"), s_enter);
    if (!s_leave.empty())
        m_leaveHandler.Bind(cls, MakeMethodName(uid, "WIDGETLEAVE_"), s_leave);
}

bool CWidget::OnMouseClick() {
    // A click expression or body may remove this very widget: it stays
    // alive until the event is over. Each runs through the scene's one
    // call path: one that detached the scene (a player change) ends the
    // click, and nothing after it runs.
    TWalkGuard walk;
    bool handled = false;
    // Every expression is evaluated even after one gave true, since each may have effects of its
    // own. Results false, true, false leave handled true, and a body returning None does not
    // change that.
    for (const std::string& expr : m_clickExpressions) {
        bool value = false;
        if (!CallSceneScript(m_scene, "Widget.ClickExpression", [&] { value = EvalBool(expr); }))
            return handled || value;
        handled = value || handled;
    }
    IWidgetHost* host = GetHost();
    if (host && m_clickHandler.IsBound() && CScriptEngine::IsRunning()) {
        bool truth = false;
        (void)CallSceneScript(m_scene, "Widget.Click", [&](const TScriptCallPass& pass) {
            const boost::python::object result = m_clickHandler.Call(pass, host->GetScriptInstance());
            // PyObject_IsTrue gives 1, 0 or, when the truth test itself raises, -1 with the Python
            // error set. The throw passes that error on as a C++ exception, leaving truth false.
            const int t = PyObject_IsTrue(result.ptr());
            if (t < 0)
                boost::python::throw_error_already_set();
            truth = t > 0;
        });
        // The body is the click's last step: the scene asks itself whether
        // it is still attached before it goes on.
        handled = handled || truth;
    }
    return handled;
}

namespace {

// The enter or leave body through the scene's one call path; nothing of
// the widget follows but its log line.
void RunEvent(IScene* scene, IWidgetHost* host, CScriptHandler& handler, const char* context) {
    if (!host || !handler.IsBound() || !CScriptEngine::IsRunning())
        return;
    (void)CallSceneScript(scene, context,
                          [&](const TScriptCallPass& pass) { handler.Invoke(pass, host->GetScriptInstance()); });
}

} // namespace

void CWidget::OnMouseEnter() {
    // The guard must outlive the log line too, which still reads m_scene and id after the script
    // has run.
    TWalkGuard walk;  // the script may remove this widget
    RunEvent(m_scene, GetHost(), m_enterHandler, "Widget.Enter");
    GetAppLog() << (m_scene ? m_scene->_title : std::string()) << "." << id << ".OnMouseEnter";
}

void CWidget::OnMouseLeave() {
    TWalkGuard walk;  // the script may remove this widget
    RunEvent(m_scene, GetHost(), m_leaveHandler, "Widget.Leave");
    GetAppLog() << (m_scene ? m_scene->_title : std::string()) << "." << id << ".OnMouseLeave";
}

} // namespace Orv
