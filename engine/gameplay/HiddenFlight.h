#pragma once
// The animators of a found object's flight, shared by the list search (to
// its list row) and the pair and counted-set searches (to the inventory
// strip): the fly path here, the fades and turns with MakeEnvelope
// (EnvelopeAnimator.h).
//
//   widget->AddAnimator(MakeFlyPath(widget, from, to, 500, 1250));          // screen points
//   widget->AddAnimator(MakeEnvelope(Generated::AnimatorField_alpha,
//                                    Generated::EnvelopeType_linear, 1.f, 0.f, 1750, 250));
#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "Scenery/animator/EnvelopeAnimator.h"
#include "Scenery/animator/PathAnimator.h"
#include "Scenery/core/Geometry.h"

namespace Orv {

class IWidget;

// The fly path of the widget between two screen points, in the coordinates
// of the widget's parent when it has one (the screen as the path's bounds),
// starting `start` ms after attachment; the widget keeps its own angle.
boost::shared_ptr<CPathAnimator> MakeFlyPath(IWidget* widget, const TVec2f& from, const TVec2f& to, uint64_t start,
                                             uint64_t duration);

} // namespace Orv
