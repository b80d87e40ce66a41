#pragma once
// The layout check of a hidden-object scene, a developer's tool: every
// widget that takes part in the scene's objects (object, key, lock, zone,
// drag records) is tested against the interface's reserved area
// ("ui_bounds" of the interface scene) and against every other such widget;
// each overlap above 30 % of the smaller shape adds a report line. A scene
// is checked once, and each pair of widgets is tested once, until the
// process ends. The game runs it after each hidden-object scene load when
// started with "--check-ho"; the lines go to the application log.
//
//   Orv::SetHiddenObjectCheck(true);   // the application, from its command line
//   Orv::CheckHiddenObjects();         // the hidden-object scene, after its load
#include <string>
#include <vector>

#include "records/Guid.h"

namespace Orv {

// True: nothing reported by this call (or it did not apply); false: an
// overlap was reported now, or the pair was examined before.
bool CheckHoWidgetOverlap(const GuidT<GUID_WIDGET>& first, const GuidT<GUID_WIDGET>& second);
bool CheckHoUiBounds(const GuidT<GUID_WIDGET>& widget);
bool CheckHoObject(const GuidT<GUID_WIDGET>& widget);
bool CheckHoScene();
bool CheckHiddenObjects();

// The report lines so far, in the order found.
const std::vector<std::string>& GetHoCheckReport();
// The developer switch; off by default.
void SetHiddenObjectCheck(bool on);
bool IsHiddenObjectCheckOn();

} // namespace Orv
