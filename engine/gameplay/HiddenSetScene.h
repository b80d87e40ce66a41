#pragma once
// Orv::THiddenSetScene: what the pair and the counted-set searches share.
// The scene's records come from its group in the game data's storage; the
// uids of the found ones are kept in finding order (each once) and written
// to the scene string "completed_hiddens" as each is found; every widget a found
// record names is hidden (animated or at once), the counter follows the
// records still to find, a skip marks them all, and a hint points at the
// widgets of one record still to find.
//
//   class CCardinalHiddenScene
//       : public THiddenSetScene<CCardinalHiddenStorage, &CGameData::m_cardinalHiddens> { ... };
#include <algorithm>
#include <string>
#include <vector>

#include "Scenery/widget/Widget.h"
#include "Scenery/widget/WidgetSet.h"
#include "data/GameData.h"
#include "data/HiddenSetStorage.h"
#include "gameplay/BaseHiddenScene.h"
#include "gameplay/HiddenScene.h"
#include "platform/Random.h"
#include "resources/IntlString.h"
#include "sound/SoundEngine.h"

namespace Orv {

// The widgets a record names, in order.
inline std::vector<GuidT<GUID_WIDGET>> GetRecordWidgets(const Generated::MPairHidden& r) {
    return {r.first, r.second};
}
inline std::vector<GuidT<GUID_WIDGET>> GetRecordWidgets(const Generated::MCardinalHidden& r) { return {r.widget}; }

// A record uid from its text (all zero when it is none).
template <class Tag>
void ReadRecordUid(const std::string& text, GuidT<Tag>& out) {
    out = StringToGuid<Tag>(text);
}

template <class TStorage, TStorage CGameData::*Records>
class THiddenSetScene : public CBaseHiddenScene {
public:
    typedef typename TStorage::KeyType TRecordUid;
    typedef typename TStorage::ValueType TRecord;
    typedef typename TStorage::TGroup TGroup;

    // The scene's records, the previous scene's finds hidden, this scene's
    // found list read back, the counter shown, the records' widgets made
    // clickable; then the base load.
    void OnSceneLoad() override {
        if (CGameData* data = GetApplication().GetGameData())
            (data->*Records).LoadGroup(uid);
        HidePreviouslyFoundObjects(prev_ho_scene_uid);
        LoadCompleted(uid);
        ShowCounterText(true);
        UpdateCounterMessage();
        if (TGroup* group = GetGroup())
            for (const auto& entry : *group)
                for (const GuidT<GUID_WIDGET>& w : GetRecordWidgets(entry.second))
                    PrepareObjectWidget(w);
        CBaseHiddenScene::OnSceneLoad();
    }

    // The counter hidden, then the base unload. The found list is in the
    // saved game already (see StoreFound): a close saves before the scenes
    // unload, and a scene left over from a player who has since been
    // replaced must not write its finds into the new player's game.
    void OnSceneUnLoad() override {
        ShowCounterText(false);
        CBaseHiddenScene::OnSceneUnLoad();
    }

    bool IsCompleted() override { return GetGroup() && GetRemaining() == 0; }

    // The interface's text of the counter code (with this scene's own part),
    // "$(HCNT)" standing for the records still to find.
    void UpdateCounterMessage() override {
        CBaseScene* ui = GetUi();
        CGameData* data = GetApplication().GetGameData();
        if (!GetCounter() || !ui || !data || !GetGroup())
            return;
        const TIntlText* head = data->m_strings.GetText(ToStringUid(ui->uid), GetCounterCode());
        if (!head)
            return;
        const int remaining = GetRemaining();
        ShowCount(head->text + GetCounterTail(remaining), remaining);
    }

    // The record's uid joins the found list (once), which goes into the
    // saved game at once; the widgets it names
    // in the record scene are hidden; the counter follows 1000 ms later.
    // Without a record scene nothing happens.
    void MarkFound(const std::string& uidText, bool animate) override {
        CBaseScene* owner = GetRecordScene();
        if (!owner)
            return;
        TRecordUid record;
        ReadRecordUid(uidText, record);
        TRecord r;
        if (TGroup* group = GetGroup())
            group->Get(record, r);
        if (!IsFound(record))
            m_found.push_back(record);
        StoreFound();
        for (const GuidT<GUID_WIDGET>& w : GetRecordWidgets(r))
            AnimateFoundWidget(owner->GetWidgets().Find(w), animate);
        m_scheduler.Schedule(kCounterDelay, [this] { UpdateCounterMessage(); });
    }

    // Every record marked found (not animated) in storage order; once
    // complete, the counter follows and the quest engine hears at once.
    void PlayerClickSkip() override {
        TGroup* group = GetGroup();
        if (!group)
            return;
        m_found.clear();
        for (const auto& entry : *group)
            MarkFound(GuidToString(entry.first), false);
        if (IsCompleted()) {
            UpdateCounterMessage();
            ReportSceneCompleted();
        }
    }

    // One record still to find whose widgets are all in this scene, chosen
    // with the random generator: from := its first widget's centre, to :=
    // its second's (when it names two). None: both points stay.
    void FindHint(irr::core::vector2df& from, irr::core::vector2df& to) override {
        TGroup* group = GetGroup();
        if (!group)
            return;
        std::vector<std::vector<CWidget*>> open;
        for (const auto& entry : *group) {
            if (IsFound(entry.first))
                continue;
            std::vector<CWidget*> widgets;
            for (const GuidT<GUID_WIDGET>& w : GetRecordWidgets(entry.second))
                widgets.push_back(m_widgets->Find(w));
            if (std::find(widgets.begin(), widgets.end(), nullptr) == widgets.end())
                open.push_back(widgets);
        }
        if (open.empty())
            return;
        const std::vector<CWidget*>& chosen = open[RandomUInt() % open.size()];
        const TVec2f a = chosen[0]->GetCenter();
        from.set(a.X, a.Y);
        if (chosen.size() > 1) {
            const TVec2f b = chosen[1]->GetCenter();
            to.set(b.X, b.Y);
        }
    }

    const std::vector<TRecordUid>& GetFound() const { return m_found; }

protected:
    // The found list as the scene string "completed_hiddens".
    void StoreFound() {
        std::string text;
        for (const TRecordUid& found : m_found)
            text += (text.empty() ? "" : ";") + GuidToString(found);
        SetString("completed_hiddens", text);
    }
    // The scene's record group, or null.
    TGroup* GetGroup() const {
        CGameData* data = g_Application ? g_Application->GetGameData() : nullptr;
        return data ? (data->*Records).GetGroup(uid, false, false) : nullptr;
    }
    bool IsFound(const TRecordUid& record) const {
        return std::find(m_found.begin(), m_found.end(), record) != m_found.end();
    }
    // The records of the group not in the found list.
    int GetRemaining() const {
        int remaining = 0;
        if (TGroup* group = GetGroup())
            for (const auto& entry : *group)
                remaining += IsFound(entry.first) ? 0 : 1;
        return remaining;
    }
    // A click the search used: the take sound, and 1000 ms later the quest
    // engine hears of the completed set when this click completed it.
    void OnClickTaken() {
        SoundEvent("find_clue");
        if (IsCompleted())
            m_scheduler.Schedule(kReportDelay, [this] { ReportSceneCompleted(); });
    }
    // The scene whose widgets the records name; null: MarkFound does nothing.
    virtual CBaseScene* GetRecordScene() { return this; }
    // The counter's text code under the interface scene's uid.
    virtual const char* GetCounterCode() const = 0;
    // What follows the interface's text for that many records to find.
    virtual std::string GetCounterTail(int remaining) { return std::string(); }

    static GuidT<GUID_STRING> ToStringUid(const GuidT<GUID_SCENE>& scene) {
        return GuidT<GUID_STRING>(scene.a, scene.b, scene.c, scene.d);
    }

    std::vector<TRecordUid> m_found;
};

} // namespace Orv
