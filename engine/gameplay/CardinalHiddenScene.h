#pragma once
// Orv::CCardinalHiddenScene: a counted set. Every record names one widget;
// a click on it takes it, and the interface's counter tells how many remain.
#include <vector>

#include "gameplay/BaseHiddenScene.h"

namespace Orv {

class CCardinalHiddenScene : public CBaseHiddenScene {
public:
    void OnSceneLoad() override;
    void OnSceneUnLoad() override;
    bool OnWidgetClick(CWidget* widget) override;
    void PlayerClickSkip() override;
    void FindHint(irr::core::vector2df& from, irr::core::vector2df& to) override;
    bool IsCompleted() override;
    void UpdateCounterMessage() override;
    void MarkFound(const std::string& uid, bool animate) override;

    const std::vector<GuidT<GUID_CARDINAL_HIDDEN>>& GetFound() const { return m_found; }

private:
    bool IsFound(const GuidT<GUID_CARDINAL_HIDDEN>& uid) const;

    std::vector<GuidT<GUID_CARDINAL_HIDDEN>> m_found;
};

} // namespace Orv
