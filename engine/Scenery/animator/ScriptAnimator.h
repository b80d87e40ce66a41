#pragma once
// The animator kind "script": carries a text from its "ScriptEffect" child
// and ends at its first update, so a named one makes its widget report the
// name to the scene at once. Nothing runs the text.
#include <string>

#include "Scenery/animator/AnimatorBase.h"

namespace Orv {

class CScriptAnimator : public CAnimatorBase {
public:
    CScriptAnimator() = default;
    CScriptAnimator(const CScriptAnimator&) = default;

    // The record, then the text of the child "ScriptEffect" (empty when missing).
    void Read(const pugi::xml_node& element) override;
    // Touches neither the widget nor the start time.
    void SetWidget(IWidget* widget) override {}
    bool Update(uint64_t now) override { return false; }
    // A full copy, so a stored script animator can be attached like the
    // other kinds.
    IWidgetAnimator* Clone() override { return new CScriptAnimator(*this); }
    // Reserved; nothing calls it.
    virtual int Reserved0() { return 0; }

    const std::string& GetScript() const { return m_script; }

private:
    std::string m_script;
};

} // namespace Orv
