#pragma once
// Orv::CCardinalHiddenScene: a counted set. Every record names one widget;
// a click on it takes it, and the interface's counter tells how many remain.
#include "gameplay/HiddenSetScene.h"

namespace Orv {

class CCardinalHiddenScene
    : public THiddenSetScene<CCardinalHiddenStorage, &CGameData::m_cardinalHiddens> {
public:
    bool OnWidgetClick(CWidget* widget) override;

protected:
    const char* GetCounterCode() const override { return "CARDINAL_HO_MSG"; }
    // This scene's own "CARDINAL_HO_MSG" for one, else its "PLURAL_CARDINAL_HO_MSG".
    std::string GetCounterTail(int remaining) override;
};

} // namespace Orv
