/*
 * Handles clicks and the counter wording of the counted-set search.
 */
#include "gameplay/CardinalHiddenScene.h"

namespace Orv {

std::string CCardinalHiddenScene::GetCounterTail(int remaining) {
    CGameData* data = GetApplication().GetGameData();
    // Singular text is used for exactly 1; other counts take the plural. Missing data or text
    // gives an empty string.
    const TIntlText* tail =
        data ? data->m_strings.GetText(ToStringUid(uid), remaining == 1 ? "CARDINAL_HO_MSG" : "PLURAL_CARDINAL_HO_MSG")
             : nullptr;
    return tail ? tail->text : std::string();
}

bool CCardinalHiddenScene::OnWidgetClick(CWidget* widget) {
    TGroup* group = GetGroup();
    if (widget && group) {
        for (const auto& entry : *group) {
            if (entry.second.widget != widget->uid)
                continue;
            MarkFound(GuidToString(entry.first), true);
            OnClickTaken();
            // Returning at the first match means one click marks one record at most.
            return true;
        }
    }
    return CBaseGameScene::OnWidgetClick(widget);
}

} // namespace Orv
