// The list panel of the hidden-object game: up to twelve rows of the
// interface scene ("hidden_1".."hidden_12" text widgets, each with a
// "marker_1".."marker_12" widget), one per object name in byte order,
// coloured by whether the object can be taken now, with the count of a name
// that several objects share and the marker effect once a name is all found.
#include "gameplay/HiddenObjectGame.h"

#include <boost/shared_ptr.hpp>

#include "Scenery/scene/BaseScene.h"
#include "Scenery/core/SceneHost.h"
#include "Scenery/widget/TextWidget.h"
#include "Scenery/widget/WidgetSet.h"
#include "gameplay/HiddenFlight.h"
#include "gameplay/HiddenObjectHost.h"
#include "gameplay/HiddenScene.h"
#include "platform/IApplication.h"
#include "resources/IntlString.h"

namespace Orv {
namespace Internal {

namespace {

const TColor_t kAccessibleColour(195, 235, 255, 255);
const TColor_t kLockedColour(255, 105, 45, 255);
const char* const kRowFont = "script";

// Null both without an application and when the layer holds no CBaseScene, so callers need only
// one test before using the layer.
CBaseScene* Layer(int layer) {
    return g_Application ? dynamic_cast<CBaseScene*>(g_Application->GetScene(layer)) : nullptr;
}

CWidget* FirstById(CBaseScene* scene, const std::string& id) {
    std::list<CWidget*> found;
    scene->FindWidgetsById(id, found);
    return found.empty() ? nullptr : found.front();
}

CWidget* RowMarker(CBaseScene* ui, int i) { return FirstById(ui, "marker_" + std::to_string(i)); }

} // namespace

// Rows count from 1, not 0. Null covers a missing interface scene, a missing widget and a widget
// that is not a text widget.
CTextWidget* CHiddenObjectGame::GetRowText(CBaseScene* ui, int i) {
    return ui ? dynamic_cast<CTextWidget*>(FirstById(ui, "hidden_" + std::to_string(i))) : nullptr;
}

// RefreshList writes this string after a count and FlyToList searches the rows for it, so both
// must keep using the same fallback to _name.
std::string CHiddenObjectGame::GetShownTitle(const CHiddenObjectTemplate& t) {
    const TIntlText* title = t.GetTitle();
    return title && !title->text.empty() ? title->text : t._name;
}

// When several objects share a name, the first collected state with that name stands for all of
// them and decides the row's colour, even if it is already found. States without a template are
// passed over.
CHiddenObjectIngame* CHiddenObjectGame::FindStateByName(const TStates& states, const std::string& name) {
    for (CHiddenObjectIngame* state : states) {
        THiddenTemplatePtr t;
        GetTemplate(state->uid, t);
        if (t && t->_name == name)
            return state;
    }
    return nullptr;
}

void CHiddenObjectGame::RefreshList(uint32_t duration) {
    CBaseScene* scene = Layer(SCENE);
    CBaseScene* ui = Layer(UI);
    if (!scene || !ui)
        return;
    CBaseScene* pocket = Layer(POCKET);
    TStates current;
    scene->CollectRemainingHiddenObjects(current);
    int i = 1;
    for (const auto& entry : m_names) {
        if (i > kRowCount)
            break;
        CTextWidget* text = GetRowText(ui, i);
        CWidget* marker = RowMarker(ui, i);
        // The row number is not advanced here, so the next name tries the same row.
        // GetFirstComplexHO has to number its rows the same way.
        if (!text || !marker)
            continue;
        text->SetTextAlign(CENTER);
        // Both row colours carry alpha 255, so the current alpha is read first and put back after
        // SetColor; otherwise a refresh would undo the dimming of a found row. A duration of 1
        // asks for full alpha instead.
        const uint8_t alpha = duration == 1 ? 255 : text->GetAlpha();
        // If no state of this name is collected, the template of its first uid still supplies the
        // text, but the colour stays as it was.
        CHiddenObjectIngame* state = FindStateByName(current, entry.first);
        THiddenTemplatePtr t;
        if (state)
            GetTemplate(state->uid, t);
        else if (!entry.second.uids.empty())
            GetTemplate(entry.second.uids.front(), t);

        // A marker scale near 0 means the effect has not been shown yet. Once the marker has grown
        // to 1, later refreshes take the colour branch and do not start it again.
        if (state && state->found && entry.second.remaining < 1 && marker->GetScaleX() <= 0.001f) {
            AddFoundEffect(duration, text, marker);
        } else if (state && t) {
            bool accessible = state->accessible;
            // For an unfound pocket object the saved accessible flag is overruled: it counts as
            // accessible only while its own pocket scene lies on layer POCKET.
            if (t->type == Generated::HiddenObjectType_pocket && !state->found)
                accessible = pocket && pocket->uid == t->pocketscene;
            TColor_t colour = accessible ? kAccessibleColour : kLockedColour;
            text->SetColor(colour);
            text->SetAlpha(alpha);
            text->SetShade(true);
        }

        if (t) {
            const TIntlText* title = t->GetTitle();
            const bool titled = title && !title->text.empty();
            // Three left of an object titled Key read "3x Key"; with one or none left the count is
            // dropped.
            if (entry.second.remaining > 1)
                text->SetText(std::to_string(entry.second.remaining) + "x " + GetShownTitle(*t), kRowFont);
            else if (titled)
                text->SetTextFromString(title, kRowFont);
            else
                text->SetText(t->_name, kRowFont);
        }
        ++i;
    }
}

// The two envelopes run one after the other. With duration 1200 the marker grows from 0 to 1
// during 0 to 1200, then the text fades from 1 to 0.7 during 1200 to 2400.
void CHiddenObjectGame::AddFoundEffect(uint32_t duration, CWidget* text, CWidget* marker) {
    if (marker)
        marker->AddAnimator(
            MakeEnvelope(Generated::AnimatorField_scale_x, Generated::EnvelopeType_linear, 0.f, 1.f, 0, duration));
    if (text)
        text->AddAnimator(MakeEnvelope(Generated::AnimatorField_alpha, Generated::EnvelopeType_linear, 1.f, 0.7f,
                                       duration, duration));
}

void CHiddenObjectGame::ClearList() {
    CBaseScene* ui = Layer(UI);
    if (GetSceneAppHost().IsQuitting() || !ui)
        return;
    for (int i = 1; i <= kRowCount; ++i) {
        if (CTextWidget* text = GetRowText(ui, i))
            text->SetText(std::string(), kRowFont);
        if (CWidget* marker = RowMarker(ui, i)) {
            // The animators go first, since a running scale envelope could overwrite the 0 set
            // next. That 0 is also what lets RefreshList play the found effect again.
            marker->ClearAnimators();
            marker->SetScaleX(0.f);
        }
    }
}

CTextWidget* CHiddenObjectGame::GetFirstComplexHO() {
    CBaseScene* scene = Layer(SCENE);
    CBaseScene* ui = Layer(UI);
    IHiddenObjectHost::TStateList* list = scene ? GetHiddenObjectHost().GetHiddenStates(scene->uid, false) : nullptr;
    if (!list || !ui)
        return nullptr;
    CBaseScene* pocket = Layer(POCKET);
    // Rows are numbered as RefreshList fills them: a name without both row
    // widgets has no row, so the answer is the row that shows the name.
    int i = 1;
    for (const auto& entry : m_names) {
        if (i > kRowCount)
            break;
        if (!GetRowText(ui, i) || !RowMarker(ui, i))
            continue;
        for (const CHiddenObjectIngame& state : *list) {
            THiddenTemplatePtr t;
            GetTemplate(state.uid, t);
            if (!t || t->_name != entry.first)
                continue;
            // A pocket object is locked while it is unfound and its close-up is not open; a drag
            // object is locked while its accessible flag is unset. Other types never match.
            const bool lockedPocket = t->type == Generated::HiddenObjectType_pocket && !state.found &&
                                      (!pocket || pocket->uid != t->pocketscene);
            const bool lockedDrag = t->type == Generated::HiddenObjectType_drag && !state.accessible;
            if (lockedPocket || lockedDrag)
                return GetRowText(ui, i);
        }
        ++i;
    }
    return nullptr;
}

namespace {

// Walks the saved list in its stored order, not in row order, so its object need not be the one
// GetFirstComplexHO points at. The first locked drag object ends the search, whether or not its
// widget is in the scene.
CWidget* FirstLockedDragWidget(CHiddenObjectGame& game, bool key) {
    CBaseScene* scene = Layer(SCENE);
    CBaseScene* ui = Layer(UI);
    IHiddenObjectHost::TStateList* list = scene ? GetHiddenObjectHost().GetHiddenStates(scene->uid, false) : nullptr;
    if (!list || !ui)
        return nullptr;
    for (const CHiddenObjectIngame& state : *list) {
        THiddenTemplatePtr t;
        game.GetTemplate(state.uid, t);
        if (!t || state.found || state.accessible || t->type != Generated::HiddenObjectType_drag)
            continue;
        return scene->GetWidgets().Find(key ? t->keywidget : t->lockwidget);
    }
    return nullptr;
}

} // namespace

CWidget* CHiddenObjectGame::GetFirstComplexHOKeyWidget() { return FirstLockedDragWidget(*this, true); }

CWidget* CHiddenObjectGame::GetFirstComplexHOLockWidget() { return FirstLockedDragWidget(*this, false); }

// Counts objects, not names: a name shared by three objects, two of them found, adds 2. Only the
// scene's own saved list is read, without what an earlier scene carries over.
int32_t CHiddenObjectGame::GetCompletedHOCount() {
    CBaseScene* scene = Layer(SCENE);
    CBaseScene* ui = Layer(UI);
    IHiddenObjectHost::TStateList* list = scene ? GetHiddenObjectHost().GetHiddenStates(scene->uid, false) : nullptr;
    if (!list || !ui)
        return 0;
    int32_t count = 0;
    int i = 1;
    for (const auto& entry : m_names) {
        // Names beyond the last row are left out, as in RefreshList, but here a row counts even if
        // its widgets are missing.
        if (i++ > kRowCount)
            break;
        for (const CHiddenObjectIngame& state : *list) {
            THiddenTemplatePtr t;
            GetTemplate(state.uid, t);
            if (t && t->_name == entry.first && state.found)
                ++count;
        }
    }
    return count;
}

} // namespace Internal
} // namespace Orv
